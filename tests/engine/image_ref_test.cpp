// Image references (frames, timed animation, pixel tests) and the rotated
// geometry helpers the scene uses for dirty rectangles and hit tests.
#include "engine/image_ref.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

ObjectGeometry Geo(double x, double y, double w, double h, double angle = 0) {
  ObjectGeometry g;
  g.x = x;
  g.y = y;
  g.width = w;
  g.height = h;
  g.angle = angle;
  return g;
}

// A 32-bit record of 3 frames of 4 x 2 whose alpha is 0 only at (1, 0) of
// frame 1, with durations of 100 ms each.
struct Frames {
  std::vector<uint8_t> px = std::vector<uint8_t>(4 * 2 * 3 * 4, 0xFF);
  std::vector<uint32_t> durations{100, 100, 100};
  ImageRecord r;
  ImageRef ref;
  Frames() {
    px[((0 + 2 * 1) * 4 + 1) * 4 + 3] = 0;  // frame 1, x 1, y 0
    px[0] = 0x10;                           // frame 0 (0, 0): blue 0x10
    r.width = 4;
    r.height = 2;
    r.frameCount = 3;
    r.pixels = px.data();
    r.byteCount = static_cast<uint32_t>(px.size());
    r.flags = IMAGE_ALPHA | IMAGE_DURATIONS;
    r.durations = durations.data();
    r.serial = 5;
    ImageInfo info;
    info.record = &r;
    info.serial = 5;
    info.width = 4;
    info.height = 2;
    ref.SetImageInfo(&info);
  }
};

}  // namespace

TEST(Geometry, Bounds) {
  EXPECT_EQ(GetObjectBounds(Geo(5, 3, 10, 6)), (ViewRect{0, 0, 10, 6}));
  EXPECT_EQ(GetObjectBounds(Geo(5.5, 3, 10, 6)), (ViewRect{0, 0, 10, 6}));
  EXPECT_EQ(GetObjectBounds(Geo(5, 3, 10, 6, 30)), (ViewRect{0, -2, 10, 8}));
  EXPECT_EQ(GetObjectBounds(Geo(5, 3, 0, 6, 30)), (ViewRect{5, 3, 5, 3}));
}

TEST(Geometry, RotatePointAndSameGeometry) {
  EXPECT_EQ(RotatePoint(10, 0, 0, 0, 90, true), (ViewPoint{0, -10}));
  EXPECT_EQ(RotatePoint(0, -10, 0, 0, 90, false), (ViewPoint{10, 0}));
  EXPECT_EQ(RotatePoint(7, 3, 1, 1, 0, true), (ViewPoint{7, 3}));
  EXPECT_EQ(RotatePoint(10, 0, 0, 0, 180, true), (ViewPoint{-10, 0}));
  ObjectGeometry a = Geo(1, 2, 3, 4, 5), b = a;
  b.alpha = 0.5;
  b.z = 9;
  EXPECT_EQ(IsSameGeometry(&a, &b), 1);
  b.angle = 5.0000001;
  EXPECT_EQ(IsSameGeometry(&a, &b), 0);
}

TEST(Geometry, RectHitsObject) {
  const struct {
    ViewRect rect;
    ObjectGeometry g;
    int hit;
  } cases[] = {
      {{0, 0, 10, 10}, Geo(5, 5, 4, 4), 1},          // overlap
      {{20, 20, 30, 30}, Geo(5, 5, 4, 4), 0},        // apart
      {{7, 0, 10, 10}, Geo(5, 5, 4, 4), 0},          // touching edge only
      {{4, 4, 6, 6}, Geo(50, 50, 80, 80, 30), 0},    // outside the rotated square's reach
      {{45, 45, 55, 55}, Geo(50, 50, 80, 80, 30), 1},// wholly inside: the last step
      {{0, 48, 200, 52}, Geo(50, 50, 20, 20, 45), 1},// crossing edges
      {{40, 40, 60, 60}, Geo(50, 50, 4, 4, 10), 1},  // object inside the rectangle
  };
  for (const auto& c : cases)
    EXPECT_EQ(RectHitsObject(&c.rect, &c.g), c.hit)
        << c.rect.left << "," << c.rect.top << " angle " << c.g.angle;
}

TEST(ImageRef, EmptyReferenceAnswersZero) {
  ImageRef ref;
  EXPECT_EQ(ref.HitTestPixel(0, 0), 0);
  EXPECT_EQ(ref.IsCurrent(), 0);
  EXPECT_EQ(ref.GetImageColorKey(), 0xFF00FFu);
  EXPECT_EQ(ref.GetFrameCount(), 0);
  EXPECT_EQ(ref.SetFrame(2), 0u);
  EXPECT_EQ(ref.GetPixelColor(0, 0), 0u);
  ref.AdvanceByTime(100, 0);
  EXPECT_EQ(ref.GetFrame(), 0);
}

TEST(ImageRef, FramesAndAnimation) {
  Frames f;
  EXPECT_EQ(f.ref.IsCurrent(), 1);
  EXPECT_EQ(f.ref.SetFrame(7), 100u);
  EXPECT_EQ(f.ref.GetFrame(), 1);
  EXPECT_TRUE(f.r.flags & IMAGE_CHANGED);
  f.ref.ClearChanged();
  EXPECT_EQ(f.ref.SetFrame(-1), 100u);
  EXPECT_EQ(f.ref.GetFrame(), 2);
  EXPECT_EQ(f.ref.NextFrame(), 100u);
  EXPECT_EQ(f.ref.GetFrame(), 0);
  f.ref.AdvanceByTime(250, 0);
  EXPECT_EQ(f.ref.GetFrame(), 2);
  f.ref.AdvanceByTime(350, 0);
  EXPECT_EQ(f.ref.GetFrame(), 0);
  f.ref.AdvanceByTime(50, 2);
  EXPECT_EQ(f.ref.GetFrame(), 2);
  EXPECT_EQ(f.ref.GetTotalDuration(), 300u);
  f.r.serial = 6;  // the cache replaced the record
  EXPECT_EQ(f.ref.IsCurrent(), 0);

  f.r.frameCount = 1;
  EXPECT_EQ(f.ref.SetFrame(7), 0u);
  EXPECT_EQ(f.ref.GetFrame(), 2);
}

TEST(ImageRef, PixelQueries) {
  Frames f;
  f.ref.SetFrame(1);
  EXPECT_EQ(f.ref.HitTestPixel(1, 0), 0);
  EXPECT_EQ(f.ref.HitTestPixel(2, 0), 1);
  EXPECT_EQ(f.ref.HitTestPixel(-1, 0), 0);
  EXPECT_EQ(f.ref.HitTestPixel(4, 0), 0);
  EXPECT_EQ(f.ref.GetPixelAlpha(1, 0), 0);
  EXPECT_EQ(f.ref.GetPixelAlpha(0, 2), 0);  // outside the frame
  f.ref.SetFrame(0);
  EXPECT_EQ(f.ref.GetPixelColor(0, 0), 0x10FFFFu);  // COLORREF 0x00BBGGRR with blue 0x10
  // The descriptor's source position shifts hit tests only.
  ImageInfo info;
  f.ref.GetImageInfo(&info);
  info.sourceX = 1;
  info.width = 3;
  info.frame = 1;
  f.ref.SetImageInfo(&info);
  EXPECT_EQ(f.ref.HitTestPixel(0, 0), 0);
  EXPECT_EQ(f.ref.HitTestPixel(3, 0), 0);  // beyond the descriptor's width
}

TEST(ImageRef, IndexedPixels) {
  // 2 x 1 indexed with alpha: (index 3 = key, alpha 255), (index 1, alpha 0).
  std::vector<uint8_t> px{3, 255, 1, 0};
  std::vector<uint8_t> palette(4 * 3, 0);
  palette[3] = 0x11;  // entry 1: red 0x11, green 0x22, blue 0x33
  palette[4] = 0x22;
  palette[5] = 0x33;
  ImageRecord r;
  r.width = 2;
  r.height = 1;
  r.frameCount = 1;
  r.pixels = px.data();
  r.byteCount = 4;
  r.flags = IMAGE_PALETTE | IMAGE_ALPHA;
  r.palette = palette.data();
  r.paletteCount = 4;
  r.colorKey = 3;
  ImageInfo info;
  info.record = &r;
  info.width = 2;
  info.height = 1;
  ImageRef ref;
  ref.SetImageInfo(&info);
  EXPECT_EQ(ref.HitTestPixel(0, 0), 0);
  EXPECT_EQ(ref.HitTestPixel(1, 0), 0);
  px[3] = 9;
  EXPECT_EQ(ref.HitTestPixel(1, 0), 1);
  EXPECT_EQ(ref.GetPixelColor(1, 0), 0x332211u);
  EXPECT_EQ(ref.GetPixelAlpha(1, 0), 9);
  r.flags = IMAGE_PALETTE;  // one byte per pixel now: 3 (key), 255
  r.byteCount = 2;
  EXPECT_EQ(ref.GetPixelAlpha(0, 0), 0);
  EXPECT_EQ(ref.GetPixelAlpha(1, 0), 255);
}
