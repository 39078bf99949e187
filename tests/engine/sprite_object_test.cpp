// Sprites: the image descriptor they take, their size, and the frame timing
// they read from the picture's durations.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/sprite_object.h"

namespace {

// A 32-bit record of four stacked 2 x 2 frames lasting 10, 20, 30 and 40 ms.
struct Animation {
  Animation() {
    record.width = record.height = 2;
    record.frameCount = 4;
    record.byteCount = 2 * 2 * 4 * 4;
    record.pixels = static_cast<uint8_t*>(std::calloc(record.byteCount, 1));
    record.durations = static_cast<uint32_t*>(std::malloc(4 * sizeof(uint32_t)));
    for (uint32_t i = 0; i < 4; ++i) record.durations[i] = 10 * (i + 1);
    record.flags = IMAGE_DURATIONS;
    record.serial = 2;
    info.record = &record;
    info.serial = 2;
    info.width = 2;
    info.height = 2;
    info.colorKey = IMAGE_BLEND_KEY;
  }
  ~Animation() { FreeImageRecord(&record); }
  ImageRecord record;
  ImageInfo info;
};

TEST(SpriteObjectTest, TakesTheImageAndOptionallyItsSize) {
  Animation a;
  SpriteObject s;
  EXPECT_EQ(s.GetObjectType(), OBJECT_SPRITE);
  s.SetImage(&a.info, false);
  EXPECT_EQ(s.GetWidth(), 0);
  ASSERT_NE(s.GetImageRef(), nullptr);
  EXPECT_EQ(s.GetImageRef()->GetRecord(), &a.record);
  s.SetImage(&a.info, true);
  EXPECT_EQ(s.GetWidth(), 2);
  EXPECT_EQ(s.GetHeight(), 2);
  s.SetColorKey(0x00FF00);
  ImageInfo copy;
  EXPECT_EQ(s.GetImageInfo(&copy)->colorKey, 0x00FF00u);
  s.SetImage(nullptr, true);  // ignored
  EXPECT_EQ(s.GetImageRef()->GetRecord(), &a.record);
}

TEST(SpriteObjectTest, DurationsBetweenFramesWrapForward) {
  Animation a;
  SpriteObject s;
  s.SetImage(&a.info, true);
  struct Case {
    int from, to;
    uint32_t ms;
  };
  const Case cases[] = {
      {0, 0, 0},   {0, 1, 10},  {1, 3, 50},  {3, 1, 50},  // 40 + 10
      {2, 0, 70},  {0, 4, 100}, {0, 9, 210},              // two turns and one frame
      {-2000000, 2000000, 100000000},                     // whole turns counted at once
  };
  for (const Case& t : cases) EXPECT_EQ(s.GetDurationBetween(t.from, t.to), t.ms) << t.from << " -> " << t.to;
  EXPECT_EQ(s.SetFrame(0x10002), 30u);  // the low 16 bits name the frame
  EXPECT_EQ(s.GetFrame(), 2);
  EXPECT_EQ(s.NextFrame(), 40u);
  s.AdvanceByTime(35, 0);
  EXPECT_EQ(s.GetFrame(), 2);

  SpriteObject empty;
  EXPECT_EQ(empty.GetDurationBetween(0, 5), 0u);
}

}  // namespace
