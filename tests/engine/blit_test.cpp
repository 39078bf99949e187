// The blitter against the scalar model, and the composing rules by their numbers.
#include "engine/blit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/blit_plan.h"
#include "engine/support/blit_reference.h"

namespace {

// Nothing is masked, so each component must be 0 to 255; a larger one would spill into the channel
// above it.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// A record over test-owned buffers (never freed through the record).
struct TestImage {
  // The record holds raw pointers into these two vectors. Moving a TestImage keeps the heap
  // buffers and so the pointers, but a copy would still point at the original's buffers.
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette;
  ImageRecord record;

  static TestImage Make32(int w, int h, uint32_t flags, std::vector<uint32_t> px, int frames = 1) {
    TestImage t;
    t.pixels.resize(px.size() * 4);
    std::memcpy(t.pixels.data(), px.data(), t.pixels.size());
    t.Fill(w, h, flags, frames);
    return t;
  }
  // Palette entries are three bytes each; entry 3, for example, is red 55, green 223, blue 111.
  // With IMAGE_ALPHA a pixel takes two bytes in px, index then alpha. A key of 256 matches no
  // 8-bit index, so it stands for no transparent colour.
  static TestImage MakeIndexed(int w, int h, uint32_t flags, std::vector<uint8_t> px, int key,
                               int paletteCount = 16) {
    TestImage t;
    t.pixels = std::move(px);
    for (int i = 0; i < paletteCount; ++i) {
      t.palette.push_back(static_cast<uint8_t>(i * 16 + 7));   // red
      t.palette.push_back(static_cast<uint8_t>(250 - i * 9));  // green
      t.palette.push_back(static_cast<uint8_t>(i * 37));       // blue
    }
    t.Fill(w, h, flags | IMAGE_PALETTE, 1);
    t.record.palette = t.palette.data();
    t.record.paletteCount = static_cast<uint16_t>(paletteCount);
    t.record.colorKey = static_cast<uint32_t>(key);
    return t;
  }
  // Call it only once pixels has its final size, because it stores the buffer's address and byte
  // count. One frame per row means that further frames lie below the first.
  void Fill(int w, int h, uint32_t flags, int frames) {
    record.width = static_cast<uint16_t>(w);
    record.height = static_cast<uint16_t>(h);
    record.pixels = pixels.data();
    record.byteCount = static_cast<uint32_t>(pixels.size());
    record.frameCount = static_cast<uint16_t>(frames);
    record.flags = flags;
    record.framesPerRow = 1;
  }
};

// A surface over its own pixels, packed without gaps, so the vector ends at the last visible
// pixel. info.pixels points into px; resizing px would leave it dangling.
struct Surface {
  std::vector<uint32_t> px;
  SurfaceInfo info;
  Surface(int w, int h, uint32_t fill = 0) : px(static_cast<size_t>(w * h), fill) {
    info.pixels = px.data();
    info.width = w;
    info.height = h;
  }
  uint32_t& At(int x, int y) { return px[static_cast<size_t>(y * info.width + x)]; }
};

// Sets x and y to the centre, which makes the clip offset zero. A test that wants the clip
// rectangle shifted changes x or y afterwards.
BlitParams Place(int cx, int cy, int w, int h, double angle = 0, uint32_t flags = 0) {
  BlitParams p;
  p.centreX = cx, p.centreY = cy, p.x = cx, p.y = cy, p.width = w, p.height = h;
  p.angle = angle, p.flags = flags;
  return p;
}

TEST(BlitOperators, PartialAlphaWeightsWithAndWithoutPerPixelAlpha) {
  const uint32_t s = Argb(255, 200, 100, 50), d = Argb(255, 10, 20, 30);
  // The weights add up to 255 but the shift divides by 256, so a mix can come out one step low:
  // 200 over 200 gives (200 * 255) >> 8 = 199.
  auto mix = [](uint32_t sc, uint32_t dc, uint32_t k) { return (sc * k + dc * (255 - k)) >> 8; };
  // Without per-pixel alpha: v = 127 through Mix.
  {
    TestImage img = TestImage::Make32(1, 1, 0, {s});
    Surface dst(1, 1, d);
    BlitParams p = Place(1, 1, 1, 1);
    EXPECT_EQ(BlitImage(dst.info, p, img.record, 0, 0, 1, 1, 0.5, IMAGE_BLEND_KEY), BlitResult::Drawn);
    // An object alpha of 0.5 becomes 127. Red is (200 * 127 + 10 * 128) >> 8 = 26680 >> 8 = 104,
    // green 59 and blue 39. The second check spells out the same sums without the helper, so a
    // mistake in mix would show.
    EXPECT_EQ(dst.At(0, 0), Argb(255, mix(200, 10, 127), mix(100, 20, 127), mix(50, 30, 127)));
    EXPECT_EQ(dst.At(0, 0), Argb(255, (200 * 127 + 10 * 128) >> 8, (100 * 127 + 20 * 128) >> 8,
                                 (50 * 127 + 30 * 128) >> 8));
  }
  // With per-pixel alpha 255: k = (255 x 127) >> 8 = 126.
  {
    TestImage img = TestImage::Make32(1, 1, IMAGE_ALPHA, {s});
    Surface dst(1, 1, d);
    BlitParams p = Place(1, 1, 1, 1);
    BlitImage(dst.info, p, img.record, 0, 0, 1, 1, 0.5, IMAGE_BLEND_KEY);
    // Red tells the two paths apart: with weight 126 it is 26490 >> 8 = 103 instead of 104. Green
    // and blue round to 59 and 39 in both.
    EXPECT_EQ(dst.At(0, 0), Argb(255, mix(200, 10, 126), mix(100, 20, 126), mix(50, 30, 126)));
  }
}

TEST(BlitOperators, FullAlphaOntoClearAndOpaqueDestinations) {
  TestImage img = TestImage::Make32(2, 1, IMAGE_ALPHA, {Argb(255, 200, 100, 50), Argb(255, 200, 100, 50)});
  // The surface starts as all zero, so its left pixel has alpha 0 and its right one is made opaque
  // on the next line. The same source colour then meets both cases in one draw.
  Surface dst(2, 1);
  dst.At(1, 0) = Argb(255, 9, 9, 9);
  BlitParams p = Place(1, 1, 2, 1);  // top-left at centre - (size + 1) div 2
  BlitImage(dst.info, p, img.record, 0, 0, 2, 1, 1.0, IMAGE_BLEND_KEY);
  EXPECT_EQ(dst.At(0, 0), Argb(255, 200, 100, 50));  // alpha 0 below: colour copied
  EXPECT_EQ(dst.At(1, 0), Argb(255, 199, 99, 49));   // (S x 255) >> 8: one step darker
}

TEST(BlitOperators, MatteThresholdDiffersBetweenKinds) {
  const uint32_t key = 0x80000000u | 0x00102030u;  // T = 0x80, matte colour r 0x30 g 0x20 b 0x10
  // The two alphas lie on either side of the threshold: 0x80 equals T and 0x81 is one above it.
  TestImage img32 = TestImage::Make32(2, 1, IMAGE_ALPHA, {Argb(0x80, 1, 2, 3), Argb(0x81, 1, 2, 3)});
  Surface a(2, 1, 0x11111111);
  BlitParams p = Place(1, 1, 2, 1);
  BlitImage(a.info, p, img32.record, 0, 0, 2, 1, 1.0, key);
  EXPECT_EQ(a.At(0, 0), 0x11111111u);  // a == T skipped
  EXPECT_NE(a.At(1, 0), 0x11111111u);

  // Two pixels as index and alpha pairs: index 3 with alpha 0x80, index 4 with alpha 0x7f. Here
  // the threshold itself counts as visible, so the second alpha lies one below it instead of one
  // above.
  TestImage idx = TestImage::MakeIndexed(2, 1, IMAGE_ALPHA, {3, 0x80, 4, 0x7f}, 256);
  Surface b(2, 1, 0x11111111);
  BlitParams q = Place(1, 1, 2, 1);
  BlitImage(b.info, q, idx.record, 0, 0, 2, 1, 1.0, key);
  EXPECT_NE(b.At(0, 0), 0x11111111u);  // a == T drawn
  EXPECT_EQ(b.At(1, 0), 0x11111111u);
  // Palette entry 3 by MakeIndexed's formulas, 55, 223, 111. It is mixed with the matte colour,
  // not with the 0x11 already on the surface: red (55 * 128 + 48 * 127) >> 8 = 51, green 127, blue
  // 63.
  const uint32_t r = 3 * 16 + 7, g = 250 - 27, bl = 3 * 37;
  EXPECT_EQ(b.At(0, 0), Argb(255, (r * 0x80 + 0x30 * 127) >> 8, (g * 0x80 + 0x20 * 127) >> 8,
                             (bl * 0x80 + 0x10 * 127) >> 8));
}

TEST(BlitGeometry, PlacementAndRotationByTheNumbers) {
  // Width 5 at centre x 10 starts at column 7.
  BlitParams p = Place(10, 3, 5, 1);
  // Left is 10 - (5 + 1) / 2 = 7 and top is 3 - (1 + 1) / 2 = 2; right and bottom are exclusive.
  EXPECT_EQ(GetSpriteBounds(p), (BlitRect{7, 2, 12, 3}));
  // A rotated 6 x 8 object: R = (int) sqrt(16 + 9) = 5, stored back.
  BlitParams r = Place(20, 20, 6, 8, 30);
  EXPECT_EQ(GetSpriteBounds(r), (BlitRect{15, 15, 25, 25}));
  // GetSpriteBounds writes the radius into the params it is given, so a params object is changed
  // by asking for its bounds.
  EXPECT_EQ(r.radius, 5);
  // Clip rectangle moved by the object's offset from its centre.
  BlitParams c = Place(10, 10, 4, 4, 0, OBJ_CLIP);
  // The object lies 2 right of and 3 above its centre. The clip moves to left -3, top 1, right 32,
  // bottom 6 and is then cut to the 20 x 10 surface.
  c.x = 12, c.y = 7, c.clipLeft = -5, c.clipTop = 4, c.clipRight = 30, c.clipBottom = 9;
  SurfaceInfo s;
  s.width = 20, s.height = 10;
  EXPECT_EQ(GetBlitClipRect(c, s), (BlitRect{0, 1, 20, 6}));
  // Right becomes -3 + 2 = -1, left of the surface. An empty clip is returned as the zero
  // rectangle, not as one with crossed edges.
  c.clipRight = -3;
  EXPECT_EQ(GetBlitClipRect(c, s), (BlitRect{}));

  // 90 degrees: the pixel right of the centre shows the source pixel below it.
  std::vector<uint32_t> px(25);
  // Blue is the pixel's index plus one, so a drawn pixel names its source: row * 5 + column + 1.
  // None is 0, which is what the untouched surface holds.
  for (int i = 0; i < 25; ++i) px[static_cast<size_t>(i)] = Argb(255, 0, 0, static_cast<uint32_t>(i + 1));
  TestImage img = TestImage::Make32(5, 5, 0, px);
  Surface dst(20, 20);
  BlitParams q = Place(10, 10, 5, 5, 90);
  BlitImage(dst.info, q, img.record, 0, 0, 5, 5, 1.0, IMAGE_BLEND_KEY);
  // Source centre (F, G) = (3, 3) is drawn at the centre; (3, 4) lands right of it.
  EXPECT_EQ(dst.At(10, 10) & 0xff, 3u * 5 + 3 + 1);
  // Column 3, row 4 holds 24, while the centre above holds 19. A turn in the other direction would
  // fetch row 2 here and give 14.
  EXPECT_EQ(dst.At(11, 10) & 0xff, 4u * 5 + 3 + 1);
}

TEST(BlitOperators, SmoothRotationDarkensUnderClearPixels) {
  TestImage img = TestImage::Make32(4, 4, IMAGE_ALPHA, std::vector<uint32_t>(16, Argb(0, 255, 255, 255)));
  Surface dst(16, 16, Argb(100, 200, 200, 200));
  BlitParams p = Place(8, 8, 4, 4, 45, OBJ_SMOOTH_ROTATE);
  BlitImage(dst.info, p, img.record, 0, 0, 4, 4, 1.0, IMAGE_BLEND_KEY);
  // The source is fully clear, yet the smooth path still blends with weight 0: (200 * 255) >> 8 =
  // 199, and alpha goes from 100 to 255. A shortcut that skipped clear pixels would leave 200 and
  // fail here.
  EXPECT_EQ(dst.At(8, 8), Argb(255, 199, 199, 199));
  EXPECT_EQ(dst.At(0, 0), Argb(100, 200, 200, 200));  // outside the image
}

TEST(BlitFailures, IndexedWithoutPaletteIsLoggedAndDrawsNothing) {
  // Static because the lambda has no capture and can name only variables of static storage.
  static std::string logged;
  SetBlitErrorSink([](const char* text) { logged = text; });
  TestImage img = TestImage::MakeIndexed(2, 2, 0, {1, 2, 3, 4}, 256);
  // IMAGE_PALETTE stays set in the flags, so the record still claims to be indexed while the table
  // is gone.
  img.record.palette = nullptr;
  Surface dst(4, 4, 0x12345678);
  BlitParams p = Place(2, 2, 2, 2);
  EXPECT_EQ(BlitImage(dst.info, p, img.record, 0, 0, 2, 2, 1.0, IMAGE_BLEND_KEY), BlitResult::NoPalette);
  // The sink is removed before the checks, so draws in later tests do not write into logged.
  SetBlitErrorSink(nullptr);
  EXPECT_EQ(logged, "256color pic without rgbquad!");
  for (uint32_t v : dst.px) EXPECT_EQ(v, 0x12345678u);
}

TEST(BlitFailures, HostileSizesNeverReachOutside) {
  TestImage img = TestImage::Make32(4, 4, IMAGE_ALPHA, std::vector<uint32_t>(16, Argb(255, 1, 2, 3)));
  Surface dst(8, 8, 0);
  // A source rectangle, an object size and the result wanted. The object is centred on an 8 x 8
  // surface, and the stored image is 4 x 4.
  struct Case { int sx, sy, sw, sh, w, h; BlitResult want; };
  const Case cases[] = {
      {4, 0, 2, 2, 2, 2, BlitResult::Nothing},    // starts past the right edge
      {0, 0, 0, 4, 0, 4, BlitResult::Nothing},    // zero size
      {0, 0, 4, 4, 0, 8, BlitResult::Nothing},    // zero object width with resampling
      {0, 0, 4, 4, -3, 8, BlitResult::Nothing},   // negative object width
      {-2, -2, 4, 4, 4, 4, BlitResult::Drawn},    // negative origin cut off
      {0, 0, 4, 4, 2000000000, 2000000000, BlitResult::Drawn},  // huge: only the visible part
  };
  for (const Case& c : cases) {
    BlitParams p = Place(4, 4, c.w, c.h);
    // Only the result is compared, so the surface is not cleared between cases. A write beyond its
    // 64 pixels leaves the vector's buffer, where a sanitizer can report it.
    EXPECT_EQ(BlitImage(dst.info, p, img.record, c.sx, c.sy, c.sw, c.sh, 1.0, IMAGE_BLEND_KEY), c.want)
        << c.sx << "," << c.sy << " " << c.w << "x" << c.h;
  }
  // A record whose buffer is shorter than its frames claim draws only what exists.
  TestImage shortImg = TestImage::Make32(4, 4, IMAGE_ALPHA, std::vector<uint32_t>(8, Argb(255, 1, 2, 3)), 3);
  BlitParams p = Place(4, 4, 4, 4);
  // The buffer holds 8 pixels, rows 0 and 1, though three frames of four rows are claimed. The
  // second frame starts at row 4, past the end of the data, so nothing is left to draw.
  EXPECT_EQ(BlitImage(dst.info, p, shortImg.record, 0, 4, 4, 4, 1.0, IMAGE_BLEND_KEY), BlitResult::Nothing);
}

// Extreme placements, sizes, angles and alphas: every draw stays inside the
// surface (the sanitizers watch) and never allocates for what is not visible.
TEST(BlitFailures, ExtremeParamsStayInsideTheSurface) {
  std::vector<uint32_t> px(36);
  // The products stay below 2^24, so alpha is 0x80 throughout and only the colours vary.
  for (size_t i = 0; i < px.size(); ++i) px[i] = 0x80000000u | static_cast<uint32_t>(i * 0x010203);
  TestImage images[] = {TestImage::Make32(6, 6, IMAGE_ALPHA | IMAGE_TRANSPARENT, px),
                        TestImage::Make32(6, 6, 0, px)};
  const int32_t coords[] = {-2000000000, -70000, -6, 0, 3, 9, 70000, 2000000000};
  const int32_t sizes[] = {-5, 0, 1, 2, 7, 65535, 300000, 2000000000};
  // Values that do not survive a plain conversion to an integer or a sine: not-a-number, infinity,
  // a huge angle and one that is almost but not exactly zero.
  const double angles[] = {0, 90, 1e300, -1e-300, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(), 359.999};
  const double alphas[] = {1, 0.5, std::numeric_limits<double>::quiet_NaN(), 1e9, -1e9};
  const uint32_t flagSets[] = {0, OBJ_SMOOTH_ROTATE | OBJ_SMOOTH_SCALE, OBJ_INVERT | OBJ_CLIP, OBJ_MASK_MODE};
  uint32_t seed = 5;
  // A fixed seed repeats the run. The low 8 bits are dropped because in such a generator modulo a
  // power of two they repeat after short periods.
  auto pick = [&](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<size_t>((seed >> 8) % static_cast<uint32_t>(n));
  };
  // Exactly 10 x 8 pixels with no spare row or column, so a single pixel too far at the end
  // already leaves the allocation.
  std::vector<uint32_t> dense(10 * 8);
  SurfaceInfo s{dense.data(), 10, 8, 4, IMAGE_BLEND_KEY};
  int drawn = 0;
  for (int n = 0; n < 3000; ++n) {
    BlitParams p;
    p.centreX = coords[pick(8)], p.centreY = coords[pick(8)];
    p.x = coords[pick(8)], p.y = coords[pick(8)];
    p.width = sizes[pick(8)], p.height = sizes[pick(8)];
    // A third of the draws, on average, start with a radius already set, including negative and
    // huge ones; the others start at 0.
    p.radius = pick(3) == 0 ? sizes[pick(8)] : 0;
    p.angle = angles[pick(7)];
    p.flags = flagSets[pick(4)];
    p.clipLeft = coords[pick(8)], p.clipTop = coords[pick(8)];
    p.clipRight = coords[pick(8)], p.clipBottom = coords[pick(8)];
    // The remainder keeps its sign, so the source origins come out as -6, 0, 1 or 3: near the 6 x
    // 6 image, before it or inside it. Sizes stay extreme.
    const int32_t sx = coords[pick(8)] % 8, sy = coords[pick(8)] % 8;
    const int32_t sw = sizes[pick(8)], sh = sizes[pick(8)];
    drawn += BlitImage(s, p, images[pick(2)].record, sx, sy, sw, sh, alphas[pick(5)],
                       pick(2) ? IMAGE_BLEND_KEY : 0x40FFFFFFu) == BlitResult::Drawn;
  }
  // Guards the test itself: if nearly all draws were refused, staying inside the surface would
  // prove nothing. A little over a tenth of the 3000 must really draw.
  EXPECT_GT(drawn, 300);
}

TEST(BlitSelection, RoutineTable) {
  // Selection looks at flags, angle and alpha, so zeroed records without pixels are enough.
  ImageRecord rgb{}, rgbKey{}, rgba{}, rgbaKey{}, idx{}, idxA{};
  rgbKey.flags = IMAGE_TRANSPARENT;
  rgba.flags = IMAGE_ALPHA;
  rgbaKey.flags = IMAGE_ALPHA | IMAGE_TRANSPARENT;
  idx.flags = IMAGE_PALETTE;
  idxA.flags = IMAGE_PALETTE | IMAGE_ALPHA;
  struct Case { const ImageRecord* r; uint32_t flags; double angle, alpha; BlitRoutine want; };
  // Read the rows as precedence. Invert wins over smooth rotation, smooth rotation has no effect
  // at angle 0, and mask mode has no effect once the picture is turned. Straight opaque pixels are
  // copied by rows only at full alpha and without the transparent flag.
  const Case cases[] = {
      {&rgb, 0, 0, 1, BlitRoutine::RowCopy},
      {&rgb, 0, 0, 0.5, BlitRoutine::Opaque},
      {&rgbKey, 0, 0, 1, BlitRoutine::Opaque},
      {&rgb, OBJ_INVERT, 0, 1, BlitRoutine::RowCopy},  // invert needs the transparent flag
      {&rgbKey, OBJ_INVERT | OBJ_SMOOTH_ROTATE, 30, 1, BlitRoutine::InvertRotated},
      {&rgb, 0, 30, 1, BlitRoutine::OpaqueRotated},
      {&rgb, OBJ_SMOOTH_ROTATE, 30, 1, BlitRoutine::RotatedSmooth},
      {&rgb, OBJ_SMOOTH_ROTATE, 0, 1, BlitRoutine::RowCopy},
      {&rgba, 0, 0, 1, BlitRoutine::Alpha},
      {&rgba, OBJ_MASK_MODE, 0, 1, BlitRoutine::AlphaMasked},
      {&rgba, OBJ_MASK_MODE, 10, 1, BlitRoutine::AlphaRotated},
      {&rgbaKey, OBJ_SMOOTH_ROTATE, 10, 1, BlitRoutine::RotatedSmooth},
      {&idx, 0, 0, 1, BlitRoutine::Indexed},
      {&idx, 0, 5, 1, BlitRoutine::IndexedRotated},
      {&idx, OBJ_SMOOTH_ROTATE, 5, 1, BlitRoutine::IndexedRotatedSmooth},
      {&idxA, OBJ_MASK_MODE, 0, 1, BlitRoutine::IndexedAlphaMasked},
      {&idxA, 0, 0, 0.3, BlitRoutine::IndexedAlpha},
      {&idxA, 0, 5, 1, BlitRoutine::IndexedAlphaRotated},
      {&idxA, OBJ_SMOOTH_ROTATE, 5, 1, BlitRoutine::IndexedAlphaRotatedSmooth},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SelectBlitRoutine(*c.r, c.flags, c.angle, c.alpha), c.want)
        << BlitRoutineName(c.want) << " got " << BlitRoutineName(SelectBlitRoutine(*c.r, c.flags, c.angle, c.alpha));
  }
  ImageRecord idxKey = idx;
  idxKey.flags |= IMAGE_TRANSPARENT;
  // An inverted indexed picture uses the rotated routine even at angle 0; there is no separate
  // straight one to expect here.
  EXPECT_EQ(SelectBlitRoutine(idxKey, OBJ_INVERT, 0, 1), BlitRoutine::InvertIndexedRotated);
}

// Deterministic pixels that hit every branch: clear, opaque, the threshold,
// the transparent index, and values in between.
uint32_t Next(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

class BlitDifferential : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // Asks for the level and compares it with the one really set. Without the comparison, a
    // processor lacking the level would run the test on another and appear to pass.
    if (SetBlitSimdLevel(GetParam()) != GetParam()) GTEST_SKIP() << "processor lacks this level";
  }
  // Runs after skipped tests too, so a level forced here does not carry over into the tests that
  // follow.
  void TearDown() override { SetBlitSimdLevel(-1); }
};

INSTANTIATE_TEST_SUITE_P(SimdLevels, BlitDifferential, testing::Values(0, 1, 2));

// Draws each case four ways: whole, by the reference model, limited to one rectangle, and limited
// to that rectangle in three pieces. The table has 7 images, 7 flag sets, 6 alphas, 3 keys, 7
// angles and 6 placements, 37044 cases in all. Runs once per SIMD level.
TEST_P(BlitDifferential, MatchesScalarModelAcrossTheCaseTable) {
  constexpr int kW = 7, kH = 5, kFrames = 2;
  uint32_t seed = 12345;
  // Clear, opaque, the threshold of the key 0x80102030, one above it, and two values away from the
  // edges.
  const uint32_t alphas[] = {0, 255, 0x80, 0x81, 1, 200};
  std::vector<uint32_t> px32(kW * kH * kFrames);
  for (uint32_t& p : px32) p = (Next(seed) & 0xffffff) | alphas[Next(seed) % 6] << 24;
  std::vector<uint8_t> idx8(kW * kH * kFrames), idx16(kW * kH * kFrames * 2);
  for (uint8_t& b : idx8) b = static_cast<uint8_t>(Next(seed) % 20);  // past the 16-entry palette too
  // Index and alpha alternate, so the step is two bytes. The indices stay within the 16 palette
  // entries here; those of idx8 do not.
  for (size_t i = 0; i < idx16.size(); i += 2) {
    idx16[i] = static_cast<uint8_t>(Next(seed) % 16);
    idx16[i + 1] = static_cast<uint8_t>(alphas[Next(seed) % 6]);
  }
  std::vector<TestImage> images;
  images.push_back(TestImage::Make32(kW, kH, 0, px32, kFrames));
  images.push_back(TestImage::Make32(kW, kH, IMAGE_TRANSPARENT, px32, kFrames));
  images.push_back(TestImage::Make32(kW, kH, IMAGE_ALPHA, px32, kFrames));
  images.push_back(TestImage::Make32(kW, kH, IMAGE_ALPHA | IMAGE_TRANSPARENT, px32, kFrames));
  // The keys differ in purpose: 5 is set without IMAGE_TRANSPARENT, 256 has the flag but matches
  // no index, and 3 makes one index of the last image transparent.
  images.push_back(TestImage::MakeIndexed(kW, kH, 0, idx8, 5));
  images.push_back(TestImage::MakeIndexed(kW, kH, IMAGE_TRANSPARENT, idx8, 256));
  images.push_back(TestImage::MakeIndexed(kW, kH, IMAGE_ALPHA | IMAGE_TRANSPARENT, idx16, 3));
  // MakeIndexed records one frame, but these buffers hold two. Without this the source rectangles
  // in the second frame would lie outside the image.
  for (size_t i = 4; i < images.size(); ++i) images[i].record.frameCount = kFrames;
  for (TestImage& t : images) {  // record points into its own vectors after the moves
    t.record.pixels = t.pixels.data();
    if (!t.palette.empty()) t.record.palette = t.palette.data();
  }

  constexpr int kSW = 24, kSH = 20;
  std::vector<uint32_t> backdrop(kSW * kSH);
  // Only the first three alphas are used, so the surface is bare, opaque or half covered.
  for (uint32_t& p : backdrop) p = (Next(seed) & 0xffffff) | alphas[Next(seed) % 3] << 24;

  const uint32_t flagSets[] = {0, OBJ_MASK_MODE, OBJ_SMOOTH_SCALE, OBJ_SMOOTH_ROTATE,
                               OBJ_INVERT, OBJ_CLIP, OBJ_SMOOTH_ROTATE | OBJ_SMOOTH_SCALE | OBJ_MASK_MODE};
  // 1.5 and -0.5 lie outside the normal range on purpose: both implementations must treat them
  // alike.
  const double objectAlphas[] = {1.0, 0.5, 0.0, 0.25, 1.5, -0.5};
  const uint32_t keys[] = {IMAGE_BLEND_KEY, 0x80102030u, 0x00000000u};
  const double angles[] = {0, 90, 180, 270, 30, -45, 200.5};
  struct Size { int w, h; };
  // The first frame's own size, exactly double, smaller, uneven in both directions, and a single
  // pixel.
  const Size sizes[] = {{kW, kH}, {14, 10}, {3, 2}, {9, 4}, {1, 1}};
  struct Src { int x, y, w, h; };
  // The whole first frame, the whole second frame, a part of the inside, and a rectangle that runs
  // past the right edge, from column 3 to 10 in an image 7 wide.
  const Src sources[] = {{0, 0, kW, kH}, {0, kH, kW, kH}, {2, 1, 4, 3}, {3, 2, kW, kH}};
  struct Pos { int x, y; };
  // The middle, the four edges, two places just beyond a corner, and (40, 40), where even the
  // largest size misses the 24 x 20 surface.
  const Pos positions[] = {{12, 10}, {0, 10}, {23, 10}, {12, 0}, {12, 19}, {-1, -2}, {25, 22}, {40, 40}};

  int cases = 0, failures = 0, changed = 0;
  for (size_t im = 0; im < images.size(); ++im) {
    for (uint32_t flags : flagSets) {
      for (double alpha : objectAlphas) {
        for (uint32_t key : keys) {
          for (double angle : angles) {
            // Six placements per combination, cycling through every size,
            // source rectangle and position (160 geometries).
            for (int k = 0; k < 6; ++k) {
              // Splits one number into three indices, 5 * 4 * 8 = 160. Geometry 47 gives size 47 %
              // 5 = 2, source 9 % 4 = 1 and position 47 / 20 = 2. Because cases runs on between
              // combinations, each one gets the next six geometries.
              const int geometry = cases % 160;
              const Size& sz = sizes[geometry % 5];
              const Src& src = sources[(geometry / 5) % 4];
              const Pos& pos = positions[geometry / 20];
              {
                {
                  BlitParams p = Place(pos.x, pos.y, sz.w, sz.h, angle, flags);
                  if (flags & OBJ_CLIP) {
                    // Off the centre by (1, -1), so the clip must move too. At position (12, 10)
                    // the rectangle 8..15 by 8..14 becomes 9..16 by 7..13, right and bottom
                    // exclusive.
                    p.x = pos.x + 1, p.y = pos.y - 1;
                    p.clipLeft = pos.x - 4, p.clipTop = pos.y - 2, p.clipRight = pos.x + 3, p.clipBottom = pos.y + 4;
                  }
                  // Copied before the first draw, since drawing can write to the params. Both
                  // draws start equal, and the radius each leaves behind is compared below.
                  BlitParams q = p;
                  std::vector<uint32_t> got = backdrop, want = backdrop;
                  SurfaceInfo sg{got.data(), kSW, kSH, 4, IMAGE_BLEND_KEY};
                  SurfaceInfo sw{want.data(), kSW, kSH, 4, IMAGE_BLEND_KEY};
                  const BlitResult rg = BlitImage(sg, p, images[im].record, src.x, src.y, src.w, src.h, alpha, key);
                  const BlitResult rw = ReferenceBlitImage(sw, q, images[im].record, src.x, src.y, src.w, src.h, alpha, key);
                  ++cases;
                  // Counted on the reference's output, so the count does not depend on the blitter
                  // under test.
                  if (want != backdrop) ++changed;
                  // Limited to a rectangle: the same pixels inside, none outside.
                  const BlitRect limit{(cases * 5) % 17 - 2, (cases * 3) % 13 - 2, (cases * 5) % 17 + 6,
                                       (cases * 3) % 13 + 5};
                  std::vector<uint32_t> part = backdrop;
                  SurfaceInfo sp{part.data(), kSW, kSH, 4, IMAGE_BLEND_KEY};
                  // Built anew instead of copied from p, whose radius may have been set by the
                  // first draw. Only the position and clip fields are carried over from q.
                  BlitParams l = Place(pos.x, pos.y, sz.w, sz.h, angle, flags);
                  l.x = q.x, l.y = q.y, l.clipLeft = q.clipLeft, l.clipTop = q.clipTop;
                  l.clipRight = q.clipRight, l.clipBottom = q.clipBottom;
                  const BlitResult rl = BlitImage(sp, l, images[im].record, src.x, src.y, src.w, src.h, alpha, key, limit);
                  // The result must equal that of the unlimited draw, even if the limit misses the
                  // picture: it says whether the draw is valid, not whether this rectangle was
                  // touched.
                  bool limitedOk = rl == rw;
                  for (int y = 0; y < kSH && limitedOk; ++y) {
                    for (int x = 0; x < kSW; ++x) {
                      const bool inside = x >= limit.left && x < limit.right && y >= limit.top && y < limit.bottom;
                      const size_t at = static_cast<size_t>(y * kSW + x);
                      if (part[at] != (inside ? want[at] : backdrop[at])) limitedOk = false;
                    }
                  }
                  // The && counts a failure only when there is one, and the count goes on after
                  // the tenth while the messages stop. The later checks share this counter.
                  if (!limitedOk && ++failures <= 10) ADD_FAILURE() << "limited draw differs, case " << cases;
                  // The same limit as three disjoint pieces, set up once: the same pixels.
                  const int midX = (limit.left + limit.right) / 2, midY = (limit.top + limit.bottom) / 2;
                  // An upper band over the full width and the lower part in two halves. For case 1
                  // the split is at x = 7 and y = 4. The pieces must not overlap, or blended
                  // pixels would be mixed twice.
                  const BlitRect pieces[] = {{limit.left, limit.top, limit.right, midY},
                                             {limit.left, midY, midX, limit.bottom},
                                             {midX, midY, limit.right, limit.bottom}};
                  std::vector<uint32_t> split = backdrop;
                  SurfaceInfo ss{split.data(), kSW, kSH, 4, IMAGE_BLEND_KEY};
                  BlitParams m = Place(pos.x, pos.y, sz.w, sz.h, angle, flags);
                  m.x = q.x, m.y = q.y, m.clipLeft = q.clipLeft, m.clipTop = q.clipTop;
                  m.clipRight = q.clipRight, m.clipBottom = q.clipBottom;
                  const BlitResult rm = BlitImage(ss, m, images[im].record, src.x, src.y, src.w, src.h, alpha, key, pieces, 3);
                  if ((rm != rl || split != part) && ++failures <= 10) ADD_FAILURE() << "split draw differs, case " << cases;
                  // Nothing changes outside the draw's bounds.
                  BlitParams b = Place(pos.x, pos.y, sz.w, sz.h, angle, flags);
                  // Uses params of its own, as asking for bounds can write to them. The clip
                  // fields are not filled in, so the test does not ask for bounds narrowed by this
                  // case's clip.
                  const BlitRect bounds = GetBlitBounds(b);
                  for (int y = 0; y < kSH; ++y) {
                    for (int x = 0; x < kSW; ++x) {
                      const bool inside = x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom;
                      const size_t at = static_cast<size_t>(y * kSW + x);
                      // Checks the reference's pixels; the blitter's are covered by the comparison
                      // with them below. This counts pixels, not cases, so one bad draw can add
                      // many failures.
                      if (!inside && want[at] != backdrop[at] && ++failures <= 10) {
                        ADD_FAILURE() << "pixel outside the bounds changed, case " << cases;
                      }
                    }
                  }
                  if (rg != rw || got != want || p.radius != q.radius) {
                    if (++failures <= 10) {
                      // An index into the surface, row * 24 + column. If it equals 480 the pixels
                      // agree, and the result or the radius is what differs.
                      size_t at = 0;
                      while (at < got.size() && got[at] == want[at]) ++at;
                      ADD_FAILURE() << "image " << im << " flags " << flags << " alpha " << alpha << " key " << key
                                    << " angle " << angle << " size " << sz.w << "x" << sz.h << " src " << src.x
                                    << "," << src.y << " " << src.w << "x" << src.h << " pos " << pos.x << ","
                                    << pos.y << " routine "
                                    << BlitRoutineName(SelectBlitRoutine(images[im].record, flags, angle, alpha))
                                    << " results " << int(rg) << "/" << int(rw) << " first diff at " << at;
                    }
                  }
                }
              }
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(failures, 0) << "of " << cases << " cases";
  // Two pictures that are both blank also match, so the table must change the backdrop in more
  // than 12348 of its cases.
  EXPECT_GT(changed, cases / 3) << "the table must mostly draw something";
}

// Pictures as sprites are: long runs of clear and of opaque pixels with soft
// rims, stray holes and specks, so that whole blocks of every SIMD width are
// clear, opaque or mixed; drawn onto a backdrop whose runs of alpha 0 test the
// opaque blocks' two cases. Sizes enlarge and reduce by whole and uneven
// factors, and source rectangles reach the stored image's last column and row.
TEST_P(BlitDifferential, SpritesMatchTheModelAtEveryScale) {
  constexpr int kW = 41, kH = 29;
  uint32_t seed = 777;
  std::vector<uint32_t> sprite(kW * kH), keyed(kW * kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      // Distance to the nearest border: 0 to 2 is clear, 3 and 4 form the rim with alpha 40 to
      // 239, and the inside is opaque. About one pixel in 97 then becomes a hole and another a
      // speck.
      const int edge = std::min({x, y, kW - 1 - x, kH - 1 - y});
      uint32_t a = edge < 3 ? 0 : edge < 5 ? 40 + Next(seed) % 200 : 255;
      const uint32_t r = Next(seed) % 97;
      if (r == 0) a = 0;        // a hole
      if (r == 1) a = Next(seed) % 256;  // a speck
      const uint32_t rgb = Next(seed) & 0xffffff;
      sprite[static_cast<size_t>(y * kW + x)] = a << 24 | rgb;
      // The same colours with alpha reduced to 0 or 255, for the two images with the transparent
      // flag.
      keyed[static_cast<size_t>(y * kW + x)] = (a == 0 ? 0u : 255u) << 24 | rgb;
    }
  }
  std::vector<TestImage> images;
  images.push_back(TestImage::Make32(kW, kH, IMAGE_ALPHA, sprite));
  images.push_back(TestImage::Make32(kW, kH, IMAGE_ALPHA | IMAGE_TRANSPARENT, keyed));
  images.push_back(TestImage::Make32(kW, kH, IMAGE_TRANSPARENT, keyed));
  images.push_back(TestImage::Make32(kW, kH, 0, sprite));

  constexpr int kSW = 100, kSH = 70;
  std::vector<uint32_t> backdrop(kSW * kSH);
  for (size_t i = 0; i < backdrop.size(); ++i) {
    // Runs of 13 pixels in a cycle of 65: one bare, two opaque, two mixed. Neither 13 nor the row
    // length of 100 fits the cycle, so the run borders fall at different columns from row to row.
    const uint32_t run = static_cast<uint32_t>((i / 13) % 5);  // runs of bare, opaque and mixed
    const uint32_t a = run == 0 ? 0 : run < 3 ? 255 : Next(seed) % 256;
    backdrop[i] = a << 24 | (Next(seed) & 0xffffff);
  }

  struct Size { int w, h; };
  // Own size, exactly double, an uneven enlargement, two reductions, then one size stretched wide
  // and flat and one narrow and tall.
  const Size sizes[] = {{kW, kH}, {82, 58}, {57, 43}, {23, 17}, {13, 9}, {97, 11}, {8, 64}};
  struct Src { int x, y, w, h; };
  // The last rectangle ends at column 11 + 30 = 41 and row 7 + 22 = 29, exactly the image's size.
  // Reading one neighbour further while smoothing would leave the image.
  const Src sources[] = {{0, 0, kW, kH}, {5, 3, 30, 22}, {11, 7, 30, 22}};
  const uint32_t flagSets[] = {0, OBJ_SMOOTH_SCALE, OBJ_MASK_MODE, OBJ_MASK_MODE | OBJ_SMOOTH_SCALE, OBJ_CLIP};
  const double alphas[] = {1.0, 0.5};
  const uint32_t keys[] = {IMAGE_BLEND_KEY, 0x60102030u};
  struct Pos { int x, y; };
  const Pos positions[] = {{50, 35}, {3, 30}, {95, 66}};

  int cases = 0, failures = 0;
  for (size_t im = 0; im < images.size(); ++im) {
    for (const Size& sz : sizes) {
      for (const Src& src : sources) {
        for (uint32_t flags : flagSets) {
          for (double alpha : alphas) {
            for (uint32_t key : keys) {
              const Pos& pos = positions[cases % 3];
              BlitParams p = Place(pos.x, pos.y, sz.w, sz.h, 0, flags);
              // Here x and y equal the centre, so the clip is used where it stands, 47 x 29 pixels
              // around the position.
              if (flags & OBJ_CLIP) p.clipLeft = pos.x - 30, p.clipTop = pos.y - 9, p.clipRight = pos.x + 17, p.clipBottom = pos.y + 20;
              BlitParams q = p;
              std::vector<uint32_t> got = backdrop, want = backdrop;
              SurfaceInfo sg{got.data(), kSW, kSH, 4, IMAGE_BLEND_KEY};
              SurfaceInfo sw{want.data(), kSW, kSH, 4, IMAGE_BLEND_KEY};
              // Every other case limited to a band, as the painter draws dirty rectangles.
              const BlitRect limit = cases % 2 ? BlitRect{7 + cases % 11, 0, 61 + cases % 7, kSH}
                                               : BlitRect{0, 0, kSW, kSH};
              const BlitResult rg = BlitImage(sg, p, images[im].record, src.x, src.y, src.w, src.h, alpha, key, limit);
              const BlitResult rw = ReferenceBlitImage(sw, q, images[im].record, src.x, src.y, src.w, src.h, alpha, key);
              ++cases;
              bool same = rg == rw;
              for (int y = 0; y < kSH && same; ++y) {
                for (int x = 0; x < kSW; ++x) {
                  const bool inside = x >= limit.left && x < limit.right && y >= limit.top && y < limit.bottom;
                  const size_t at = static_cast<size_t>(y * kSW + x);
                  // The model drew without the limit, so its pixels are expected only inside the
                  // band; outside, the backdrop must be untouched.
                  if (got[at] != (inside ? want[at] : backdrop[at])) {
                    same = false;
                    if (++failures <= 10) {
                      ADD_FAILURE() << "image " << im << " size " << sz.w << "x" << sz.h << " src " << src.x << ","
                                    << src.y << " flags " << flags << " alpha " << alpha << " key " << key
                                    << " at " << x << "," << y << ": " << std::hex << got[at] << " want " << want[at];
                    }
                    // One differing pixel is enough for a case. Together with same in the outer
                    // loop, this ends the comparison, so failures counts cases here.
                    break;
                  }
                }
              }
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(failures, 0) << "of " << cases << " cases";
}

// Rows far longer than a dirty rectangle's, ending part-way through an eight
// (the walks finish long rows and short ones differently): straight, scaled
// and turned draws across a wide surface.
TEST_P(BlitDifferential, LongRowsMatchTheModel) {
  // 150 is 18 * 8 + 6, and the scaled width of 389 below is 48 * 8 + 5, so both leave a remainder
  // after the last full eight.
  constexpr int kW = 150, kH = 9;
  uint32_t seed = 909;
  std::vector<uint32_t> px(kW * kH);
  for (uint32_t& p : px) {
    const uint32_t r = Next(seed) % 4;
    // A quarter of the pixels is clear, a quarter has a random alpha and half is opaque, without
    // long runs.
    p = (r == 0 ? 0u : r == 1 ? Next(seed) % 256 : 255u) << 24 | (Next(seed) & 0xffffff);
  }
  std::vector<TestImage> images;
  images.push_back(TestImage::Make32(kW, kH, IMAGE_ALPHA, px));
  images.push_back(TestImage::Make32(kW, kH, IMAGE_TRANSPARENT, px));
  constexpr int kSW = 420, kSH = 190;
  std::vector<uint32_t> backdrop(kSW * kSH);
  for (uint32_t& p : backdrop) p = (Next(seed) % 3 == 0 ? 0u : 255u) << 24 | (Next(seed) & 0xffffff);
  struct Draw { int w, h; double angle; uint32_t flags; };
  // Straight, enlarged by nearest pixel, enlarged smoothly, turned slightly, and turned past half
  // a circle. Centred at (210, 95) they fit on the surface whole: the 389 wide row spans columns
  // 15 to 404, so its full length is walked.
  const Draw draws[] = {{kW, kH, 0, 0}, {389, 13, 0, 0}, {389, 13, 0, OBJ_SMOOTH_SCALE}, {kW, kH, 3, 0}, {kW, kH, 200.5, 0}};
  int failures = 0;
  for (size_t im = 0; im < images.size(); ++im) {
    for (const Draw& dr : draws) {
      for (double alpha : {1.0, 0.5}) {
        BlitParams p = Place(210, 95, dr.w, dr.h, dr.angle, dr.flags);
        BlitParams q = p;
        std::vector<uint32_t> got = backdrop, want = backdrop;
        SurfaceInfo sg{got.data(), kSW, kSH, 4, IMAGE_BLEND_KEY};
        SurfaceInfo sw{want.data(), kSW, kSH, 4, IMAGE_BLEND_KEY};
        const BlitResult rg = BlitImage(sg, p, images[im].record, 0, 0, kW, kH, alpha, IMAGE_BLEND_KEY);
        const BlitResult rw = ReferenceBlitImage(sw, q, images[im].record, 0, 0, kW, kH, alpha, IMAGE_BLEND_KEY);
        if ((rg != rw || got != want) && ++failures <= 10) {
          ADD_FAILURE() << "image " << im << " size " << dr.w << "x" << dr.h << " angle " << dr.angle << " flags "
                        << dr.flags << " alpha " << alpha;
        }
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

// A rotated or resized draw baked once (the pixels it fetches laid out over
// its bounds) and drawn straight gives the pixels of the draw itself, in
// pieces, at any place and clip; draws that cannot be baked say so.
TEST_P(BlitDifferential, BakedDrawsMatchTheirDirectDraw) {
  constexpr int kW = 37, kH = 26;
  uint32_t seed = 4242;
  std::vector<uint32_t> sprite(kW * kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const int edge = std::min({x, y, kW - 1 - x, kH - 1 - y});
      // A clear border of two pixels, a soft rim of two, and an opaque inside with a hole in about
      // one pixel of 31.
      const uint32_t a = edge < 2 ? 0 : edge < 4 ? 30 + Next(seed) % 220 : Next(seed) % 31 == 0 ? 0 : 255;
      sprite[static_cast<size_t>(y * kW + x)] = a << 24 | (Next(seed) & 0xffffff);
    }
  }
  std::vector<TestImage> images;
  images.push_back(TestImage::Make32(kW, kH, IMAGE_ALPHA, sprite));
  images.push_back(TestImage::Make32(kW, kH, 0, sprite));  // no per-pixel alpha: never baked

  constexpr int kSW = 120, kSH = 90;
  std::vector<uint32_t> backdrop(kSW * kSH);
  for (uint32_t& b : backdrop) b = (Next(seed) % 3 == 0 ? 0u : 255u) << 24 | (Next(seed) & 0xffffff);

  struct Size { int w, h; };
  // The first size, 34 x 24, equals the source rectangle used below, which starts at (2, 1). It is
  // the only one drawn without resampling; even the full image size counts as resized.
  const Size sizes[] = {{kW - 3, kH - 2}, {kW, kH}, {74, 52}, {29, 19}, {9, 61}};
  const double angles[] = {0, 25, 90, 200, -33};
  const uint32_t flagSets[] = {0, OBJ_SMOOTH_SCALE, OBJ_CLIP, OBJ_SMOOTH_ROTATE, OBJ_MASK_MODE};
  const double alphas[] = {1.0, 0.6, 0.0};
  struct Pos { int x, y; };
  const Pos positions[] = {{60, 45}, {4, 80}, {118, 2}};
  int cases = 0, baked = 0, failures = 0;
  for (size_t im = 0; im < images.size(); ++im) {
    for (const Size& sz : sizes) {
      for (double angle : angles) {
        for (uint32_t flags : flagSets) {
          for (double alpha : alphas) {
            const Pos& pos = positions[cases % 3];
            BlitParams p = Place(pos.x, pos.y, sz.w, sz.h, angle, flags);
            if (flags & OBJ_CLIP) p.clipLeft = pos.x - 25, p.clipTop = pos.y - 8, p.clipRight = pos.x + 19, p.clipBottom = pos.y + 30;
            BlitParams q = p;
            // Disjoint pieces with gaps between them, one of them a single row high. The gaps must
            // keep the backdrop in both draws, so drawing beyond a piece is noticed.
            const BlitRect pieces[] = {{0, 0, kSW, 20 + cases % 9}, {5, 40, 50, 41}, {70 - cases % 5, 40, kSW, 77}};
            std::vector<uint32_t> want = backdrop, got = backdrop;
            const SurfaceInfo sw{want.data(), kSW, kSH, 4, IMAGE_BLEND_KEY}, sg{got.data(), kSW, kSH, 4, IMAGE_BLEND_KEY};
            const BlitResult rw = BlitImage(sw, p, images[im].record, 2, 1, kW - 3, kH - 2, alpha, IMAGE_BLEND_KEY, pieces, 3);
            BlitPlan plan;
            // Plans from the untouched copy q into a surface of its own; got still equals the
            // backdrop until DrawBlitPlan runs.
            const BlitResult rg = PlanBlit(sg, q, images[im].record, 2, 1, kW - 3, kH - 2, alpha, IMAGE_BLEND_KEY, plan);
            ++cases;
            ASSERT_EQ(rg, rw);
            // Without a drawable plan there is nothing to bake or compare; the equal results were
            // the check.
            if (rg != BlitResult::Drawn) continue;
            // A turned draw is baked only at the source's own size (a resized
            // one resamples a window of it first).
            const bool own = sz.w == kW - 3 && sz.h == kH - 2;
            const bool turned = angle != 0 && !(flags & OBJ_SMOOTH_ROTATE) && own;
            const bool resized = angle == 0 && !own && !(flags & OBJ_MASK_MODE);  // turned, the mask is not drawn
            // For example, 34 x 24 at 25 degrees bakes as turned and 74 x 52 at 0 degrees as
            // resized, but 74 x 52 at 25 degrees is neither. Per-pixel alpha and a visible object
            // are needed as well.
            const bool bakes = im == 0 && alpha > 0 && (turned || resized);
            // Checked both ways: a plan that refuses when it should bake fails just like one that
            // accepts when it should not.
            ASSERT_EQ(CanBakeBlitPlan(plan), bakes) << "size " << sz.w << "x" << sz.h << " angle " << angle << " flags " << flags;
            // Declared outside the if, so the buffer handed to UseBakedPixels still exists when
            // the plan is drawn.
            std::vector<uint32_t> pixels;
            if (bakes) {
              int64_t bw = 0, bh = 0;
              BakedSize(plan, bw, bh);
              pixels.assign(static_cast<size_t>(bw * bh), 0);
              // The order matters: the buffer needs the size from BakedSize, it is filled from the
              // plan's original source, and only then is the plan switched over to it.
              BakeBlitPlan(plan, pixels.data());
              UseBakedPixels(plan, pixels.data());
              ++baked;
            }
            // Plans that cannot be baked are drawn too, which checks that planning and drawing
            // apart equals BlitImage.
            DrawBlitPlan(plan, pieces, 3);
            if (got != want && ++failures <= 10) {
              ADD_FAILURE() << "image " << im << " size " << sz.w << "x" << sz.h << " angle " << angle << " flags "
                            << flags << " alpha " << alpha << (bakes ? " baked" : "");
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(failures, 0) << "of " << cases << " cases";
  // At most 64 draws can bake: 32 turned ones, from one size, four angles, four flag sets and two
  // alphas, and 32 resized ones, from four sizes at angle 0. A plan that hardly ever reached this
  // path would fail here.
  EXPECT_GT(baked, 50);
}

TEST(BlitResampling, OnlyTheVisiblePartOfAHugeScaleIsComputed) {
  // 4 x 4 blown up to 40000 x 40000 and centred: the 8 x 8 surface sees the
  // middle of the image, source pixels (1..2, 1..2).
  std::vector<uint32_t> px(16);
  // Blue is the source index, and alpha 255 keeps even index 0 distinct from the zeroed surface.
  for (int i = 0; i < 16; ++i) px[static_cast<size_t>(i)] = Argb(255, 0, 0, static_cast<uint32_t>(i));
  TestImage img = TestImage::Make32(4, 4, 0, px);
  Surface dst(8, 8);
  BlitParams p = Place(4, 4, 40000, 40000);
  ASSERT_EQ(BlitImage(dst.info, p, img.record, 0, 0, 4, 4, 1.0, IMAGE_BLEND_KEY), BlitResult::Drawn);
  // Output column i samples source column min((512 + i * step) >> 10, 3); step = 3072 / 39999.
  const int64_t step = 3072 / 39999;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The object's left edge is at 4 - 20000, so surface column 0 is output column 19996. The
      // step is an integer division and comes to 0, so the formula gives 512 >> 10 = 0 for column
      // and row alike: source pixel 0 is expected everywhere.
      const int64_t i = x - 4 + 20000, j = y - 4 + 20000;
      const int64_t sx = std::min<int64_t>((512 + i * step) >> 10, 3), sy = std::min<int64_t>((512 + j * step) >> 10, 3);
      ASSERT_EQ(dst.At(x, y), px[static_cast<size_t>(sy * 4 + sx)]) << x << "," << y;
    }
  }
  // Rotated and smooth as well: runs and stays inside the surface.
  BlitParams r = Place(4, 4, 40000, 30000, 33, OBJ_SMOOTH_ROTATE | OBJ_SMOOTH_SCALE);
  EXPECT_EQ(BlitImage(dst.info, r, img.record, 0, 0, 4, 4, 1.0, IMAGE_BLEND_KEY), BlitResult::Drawn);
}

}  // namespace
