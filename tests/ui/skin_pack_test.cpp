// The skin pack the build draws: every picture the controls use is there at
// its size and frame count, state frames differ visibly, labels are drawn,
// and three-piece pictures carry their cut points.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/image_record.h"
#include "ui/support/ui_scene.h"

namespace {

using ui_test::UiScene;

// The sum of colour differences between two frames of a picture.
long FrameDifference(const ImageRecord& r, int a, int b) {
  const size_t n = size_t{r.width} * r.height;
  const auto* p = reinterpret_cast<const uint32_t*>(r.pixels);
  long d = 0;
  for (size_t i = 0; i < n; ++i)
    for (int shift = 0; shift < 32; shift += 8)
      d += std::abs(int((p[a * n + i] >> shift) & 0xFF) - int((p[b * n + i] >> shift) & 0xFF));
  return d;
}

TEST(SkinPack, HoldsEveryPictureAtItsSizeAndFrames) {
  const struct {
    const char* name;
    int width, height, frames;
  } pictures[] = {
      {"btn_ok", 80, 30, 4},         {"btn_cancel", 80, 30, 4},     {"btn_start", 80, 30, 4},
      {"btn_blank", 80, 30, 4},      {"btn_small", 56, 22, 4},      {"btn_close", 20, 20, 4},
      {"check_box", 16, 16, 2},      {"scroll_up", 16, 16, 4},      {"scroll_down", 16, 16, 4},
      {"scroll_left", 16, 16, 4},    {"scroll_right", 16, 16, 4},   {"scroll_track_v", 16, 48, 1},
      {"scroll_track_h", 48, 16, 1}, {"scroll_thumb_v", 16, 32, 3}, {"scroll_thumb_h", 32, 16, 3},
      {"scroll_grip", 8, 8, 1},      {"hslider_bar", 200, 12, 1},   {"hslider_fill", 196, 8, 1},
      {"slider_thumb", 12, 18, 1},   {"digits_gold", 14, 20, 10},   {"digits_red", 10, 14, 10},
      {"menu_back", 120, 80, 1},     {"msgbox_back", 300, 160, 1},
  };
  UiScene scene;
  for (const auto& p : pictures) {
    const ImageInfo info = scene.Picture(p.name);
    ASSERT_NE(info.record, nullptr) << p.name;
    EXPECT_EQ(info.width, p.width) << p.name;
    EXPECT_EQ(info.height, p.height) << p.name;
    EXPECT_EQ(info.record->frameCount, p.frames) << p.name;
    // Every state frame of a strip is its own look.
    for (int a = 0; a < p.frames; ++a)
      for (int b = a + 1; b < p.frames; ++b)
        EXPECT_GT(FrameDifference(*info.record, a, b), 20 * 255) << p.name << " frames " << a << ", " << b;
  }
  // Labels and cut points.
  const ImageInfo ok = scene.Picture("btn_ok"), blank = scene.Picture("btn_blank");
  long label = 0;
  const auto* a = reinterpret_cast<const uint32_t*>(ok.record->pixels);
  const auto* b = reinterpret_cast<const uint32_t*>(blank.record->pixels);
  for (int i = 0; i < 80 * 30; ++i) label += a[i] != b[i];
  EXPECT_GT(label, 80) << "the OK button carries its label";
  EXPECT_EQ(scene.Picture("scroll_track_v").record->hotSpotY, 8 - 24);
  EXPECT_EQ(scene.Picture("scroll_thumb_h").record->hotSpotX, 7 - 16);
}

}  // namespace
