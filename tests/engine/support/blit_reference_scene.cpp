/*
 * Composes one small scene in two ways so that tests can compare the results. ComposeScene drives
 * the paint module through a fill, a direct blit and a packet of linked draw items; ReferenceScene
 * repeats those steps in the same order with ReferenceBlitImage on a plain pixel vector. Both take
 * pictures from the module, so it must be loaded first.
 */
#include "engine/support/blit_reference_scene.h"

#include <new>

#include "engine/block_pool.h"
#include "engine/image_ref.h"
#include "engine/support/blit_reference.h"


// Later items cover earlier ones. The list mixes upright and turned items, with and without
// OBJ_SMOOTH_ROTATE, at full and reduced opacity.
std::vector<SceneItem> SceneItems() {
  return {
      {"alpha", 10, 8, 12, 9, 0, 1.0, 0},
      {"still", 30, 10, 8, 6, 30, 1.0, 0},
      {"yellow", 24, 22, 10, 8, 45, 0.7, OBJ_SMOOTH_ROTATE},
      {"alpha", 38, 24, 9, 7, 0, 0.5, OBJ_SMOOTH_SCALE | OBJ_MASK_MODE},
      {"still", 6, 26, 4, 3, 0, 0.6, 0},
  };
}

namespace {

void Background(GdiPaintModule& paint) {
  paint.Fill(kSceneFill);
  ImageInfo red;
  paint.GetImageInfo(&red, "red", 0);
  paint.BlitImage(red, 2, 2, 8, 6, 0);
}

// References live as long as the test program: the paint module keeps
// nothing of them after a present, but they must outlive it.
std::vector<ImageRef>& Refs(size_t n) {
  static std::vector<ImageRef> refs;
  // Growing can move the elements, so PresentScene asks for the full count before it stores any
  // pointer to one.
  if (refs.size() < n) refs.resize(n);
  return refs;
}

}  // namespace

void PresentScene(GdiPaintModule& paint, const std::vector<SceneItem>& items,
                  const std::vector<ViewRect>& rects) {
  // Static because the packet and its items refer to the pool by address.
  static BlockPool pool(sizeof(DrawItem), 32);
  std::vector<ImageRef>& refs = Refs(items.size());
  auto* packet = new RenderPacket;
  packet->cameraX = kSceneWidth / 2;
  packet->cameraY = kSceneHeight / 2;
  packet->itemPool = &pool;
  packet->rectCount = static_cast<int32_t>(rects.size());
  packet->rects = new ViewRect[rects.size()];
  for (size_t i = 0; i < rects.size(); ++i) packet->rects[i] = rects[i];
  // tail points at the link to fill next, so items are appended in draw order and the first needs
  // no special case.
  DrawItem** tail = &packet->first;
  for (size_t i = 0; i < items.size(); ++i) {
    const SceneItem& s = items[i];
    ImageInfo info;
    paint.GetImageInfo(&info, s.picture, 0);
    refs[i].SetImageInfo(&info);
    auto* item = new (pool.Alloc(sizeof(DrawItem))) DrawItem;
    item->geometry.x = s.x, item->geometry.y = s.y;
    item->geometry.width = s.width, item->geometry.height = s.height;
    item->geometry.angle = s.angle, item->geometry.alpha = s.alpha;
    item->geometry.flags = s.flags;
    item->image = &refs[i];
    *tail = item;
    tail = &item->next;
  }
  // The packet is handed over here; this function frees neither it nor its rectangles and items.
  paint.Present(packet);
}

void ComposeScene(GdiPaintModule& paint, const std::vector<SceneItem>& items) {
  Background(paint);
  PresentScene(paint, items, {{0, 0, kSceneWidth, kSceneHeight}});
}

std::vector<uint32_t> ReferenceScene(GdiPaintModule& paint, const std::vector<SceneItem>& items) {
  // COLORREF keeps red in the low byte, so red and blue change places: 0x00604020 becomes
  // 0xFF204060.
  std::vector<uint32_t> px(static_cast<size_t>(kSceneWidth * kSceneHeight),
                           0xff000000u | (kSceneFill & 0xff) << 16 | (kSceneFill & 0xff00) | ((kSceneFill >> 16) & 0xff));
  SurfaceInfo s{px.data(), kSceneWidth, kSceneHeight, 4, IMAGE_BLEND_KEY};
  ImageInfo red;
  paint.GetImageInfo(&red, "red", 0);
  BlitParams bg;
  // The blitter subtracts (width + 1) / 2 from the centre, so adding the same amounts puts the top
  // left corner at (2, 2).
  bg.centreX = 2 + 9 / 2, bg.centreY = 2 + 7 / 2, bg.width = 8, bg.height = 6;
  ReferenceBlitImage(s, bg, *red.record, 0, 0, red.width, red.height, 1.0, red.colorKey);
  for (const SceneItem& it : items) {
    ImageInfo info;
    paint.GetImageInfo(&info, it.picture, 0);
    DrawItem item;
    item.geometry.x = it.x, item.geometry.y = it.y;
    item.geometry.width = it.width, item.geometry.height = it.height;
    item.geometry.angle = it.angle, item.geometry.flags = it.flags;
    // The module works out the geometry for both versions, so a comparison tests the composing
    // alone. Opacity is passed separately below.
    BlitParams p = paint.MakeBlitParams(item);
    ReferenceBlitImage(s, p, *info.record, info.sourceX, info.sourceY, info.width, info.height, it.alpha,
                       info.colorKey);
  }
  // Blending can leave an alpha below 255, which the screen does not show.
  for (uint32_t& p : px) p |= 0xff000000u;
  return px;
}
