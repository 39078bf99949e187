#include "mahjong/mahjong_sub_system.h"

#include "engine/image_record.h"

SideBarBoxes CMahjongSubSystem::LayoutBoxes(const SideBarMetrics& m, int left, int top, int width, int height) {
  ImageInfo divider;
  GetImageInfo(&divider, kSeparatorImage, kDividerFrame);
  return LayoutMahjongSideBar(m, left, top, width, height, divider.record ? divider.height : 0);
}
