// The painter: depth conversions, the frame-rate meter, background drawing,
// dirty-rectangle presents and the headless presenter.
#include "engine/painter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/png_file.h"

namespace {

TEST(PainterDepth, SixteenAndTwentyFourBitPixels) {
  struct Case { uint32_t p; uint16_t d16; };
  const Case cases[] = {
      {0xFFFFFFFFu, 0xFFFF}, {0x00000000u, 0x0000}, {0xFFFF0000u, 0xF800},
      {0xFF00FF00u, 0x07E0}, {0xFF0000FFu, 0x001F}, {0x12345678u, (0x34 >> 3) << 11 | (0x56 >> 2) << 5 | 0x78 >> 3},
  };
  for (const Case& c : cases) EXPECT_EQ(PixelToDepth16(c.p), c.d16) << std::hex << c.p;
  const uint32_t px[2] = {0x12345678u, 0xFFFFFFFFu};
  uint8_t b16[4], b24[6];
  ConvertToDepth16(px, 2, b16);
  ConvertToDepth24(px, 2, b24);
  EXPECT_EQ(b16[0] | b16[1] << 8, PixelToDepth16(px[0]));
  EXPECT_EQ(b16[2] | b16[3] << 8, 0xFFFF);
  const uint8_t want24[6] = {0x78, 0x56, 0x34, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(b24, want24, 6), 0);
}

TEST(PainterFrameRate, MeanThenExponentialAverage) {
  FrameRateMeter m;
  EXPECT_EQ(m.Get(), 0);
  m.Sample(0);  // 0 ms since the start: 999.99
  EXPECT_DOUBLE_EQ(m.Get(), 999.99);
  m.Sample(10);
  EXPECT_DOUBLE_EQ(m.Get(), (999.99 + 100.0) / 2);
  FrameRateMeter steady;
  uint32_t t = 0;
  for (int i = 0; i < 99; ++i) steady.Sample(t += 20);
  EXPECT_NEAR(steady.Get(), 50.0, 1e-9);
  steady.Sample(t += 20);  // the 100th: sum decays, rate = sum x 0.01
  EXPECT_NEAR(steady.Get(), (99 * 50.0 - 99 * 50.0 * 0.01 + 50.0) * 0.01, 1e-9);
  for (int i = 0; i < 2000; ++i) steady.Sample(t += 10);
  EXPECT_NEAR(steady.Get(), 100.0, 1e-6);
}

struct Image {
  std::vector<uint32_t> px;
  ImageRecord record{};
  ImageInfo info;
  Image(int w, int h, uint32_t flags, uint32_t seed, int frames = 1) : px(static_cast<size_t>(w * h * frames)) {
    for (uint32_t& p : px) {
      seed = seed * 1664525u + 1013904223u;
      const uint32_t a = (seed >> 29) == 0 ? 0 : (seed >> 29) < 4 ? 255 : seed >> 24;
      p = a << 24 | ((seed >> 4) & 0xffffff);
    }
    record.width = static_cast<uint16_t>(w);
    record.height = static_cast<uint16_t>(h);
    record.pixels = reinterpret_cast<uint8_t*>(px.data());
    record.byteCount = static_cast<uint32_t>(px.size() * 4);
    record.frameCount = static_cast<uint16_t>(frames);
    record.flags = flags;
    info.record = &record;
    info.width = w;
    info.height = h;
    info.colorKey = IMAGE_BLEND_KEY;
  }
};

TEST(PainterBackground, FillAndBlitPlacement) {
  HeadlessPresenter screen;
  Painter painter(&screen);
  painter.SetSize(16, 8);
  EXPECT_EQ(painter.Fill(0x000000FF), 0xFFFF0000u);  // pure red
  for (int i = 0; i < 16 * 8; ++i) ASSERT_EQ(painter.Background()[i], 0xFFFF0000u);
  Image img(5, 2, 0, 1);
  for (uint32_t& p : img.px) p |= 0xff000000u;
  EXPECT_EQ(painter.BlitOntoBackground(img.info, 0, 0, 5, 2, 0), BlitResult::Drawn);
  EXPECT_EQ(painter.Background()[0], img.px[0]);  // width 5 at x = 0 starts at column 0
  EXPECT_EQ(painter.Background()[4], img.px[4]);
  EXPECT_EQ(painter.Background()[5], 0xFFFF0000u);
  const SurfaceInfo s = painter.GetBufferInfo();
  EXPECT_EQ(s.pixels, painter.Background());
  EXPECT_EQ(s.bytesPerPixel, 32);
  ImageInfo none;
  EXPECT_EQ(painter.BlitOntoBackground(none, 0, 0, 5, 2, 0), BlitResult::Nothing);
}

TEST(PainterPresent, RestoresDrawsCopiesAndInvalidates) {
  HeadlessPresenter screen;
  Painter painter(&screen);
  painter.SetSize(20, 10);
  painter.Fill(0x00102030);
  Image img(4, 4, 0, 7);  // no per-pixel alpha: rows copied as they are
  for (uint32_t& p : img.px) p |= 0xff000000u;
  BlitParams at;
  at.centreX = 5, at.centreY = 5, at.width = 4, at.height = 4;
  BlitRect rects[] = {{-5, -5, 12, 12}, {30, 0, 40, 5}};
  painter.BeginPresent(rects, 2);
  EXPECT_EQ(rects[0], (BlitRect{0, 0, 12, 10}));  // clamped in place
  EXPECT_TRUE(rects[1].Empty());
  painter.DrawSprite(at, img.info, 1.0);
  ASSERT_TRUE(painter.EndPresent());
  EXPECT_EQ(painter.Display()[3 * 20 + 3], img.px[0]);
  EXPECT_EQ(painter.Display()[19], 0u);  // outside every rectangle: untouched
  ASSERT_EQ(screen.Invalidated().size(), 1u);
  EXPECT_EQ(screen.Picture()[3 * 20 + 3], img.px[0] | 0xff000000u);
  // The next present without the item brings the background back.
  BlitRect again[] = {{0, 0, 20, 10}};
  painter.BeginPresent(again, 1);
  painter.EndPresent();
  EXPECT_EQ(painter.Display()[3 * 20 + 3], 0xFF302010u);
  EXPECT_EQ(painter.Display()[19], 0xFF302010u);
}

// A presenter that keeps only the pointer it was given, as the window's does.
class PointerPresenter : public Presenter {
 public:
  int GetDepth() const override { return 32; }
  void SetBits(const uint8_t* bits, int width, int height) override { bits_ = bits, w_ = width, h_ = height; }
  void Invalidate(const BlitRect&) override {}
  int Show() override {
    size_t sum = 0;  // reads every pixel it holds, as a paint would
    for (int i = 0; i < w_ * h_ * 4; ++i) sum += bits_[i];
    return sum > 0 ? 1 : 0;
  }
  const uint8_t* bits_ = nullptr;
  int w_ = 0, h_ = 0;
};

TEST(PainterPresent, AResizeHandsTheNewBufferToThePresenter) {
  PointerPresenter screen;
  Painter painter(&screen);
  painter.SetSize(8, 8);
  BlitRect all[] = {{0, 0, 8, 8}};
  painter.BeginPresent(all, 1);
  painter.EndPresent();
  painter.SetSize(16, 4);  // frees the old buffers; a paint before the next present reads the new one
  EXPECT_EQ(screen.bits_, reinterpret_cast<const uint8_t*>(painter.Display()));
  EXPECT_EQ(screen.w_, 16);
  screen.Show();
}

TEST(PainterPresent, OtherDepthsConvertAndUnknownOnesFail) {
  for (int depth : {16, 24}) {
    HeadlessPresenter screen(depth);
    Painter painter(&screen);
    painter.SetSize(4, 2);
    painter.Fill(0x00FFFFFF);
    BlitRect all[] = {{0, 0, 4, 2}};
    painter.BeginPresent(all, 1);
    ASSERT_TRUE(painter.EndPresent());
    ASSERT_EQ(screen.Bits().size(), 8u * depth / 8);
    if (depth == 16) {
      EXPECT_EQ(screen.Bits()[0] | screen.Bits()[1] << 8, 0xFFFF);
    } else {
      EXPECT_EQ(screen.Bits()[5], 0xFF);
    }
  }
  HeadlessPresenter odd(8);
  Painter painter(&odd);
  painter.SetSize(4, 2);
  BlitRect all[] = {{0, 0, 4, 2}};
  painter.BeginPresent(all, 1);
  EXPECT_FALSE(painter.EndPresent());
  EXPECT_TRUE(odd.Bits().empty());
}

TEST(PainterDirty, DisjointCoverIsExactAndDisjoint) {
  uint32_t seed = 99;
  auto next = [&](int n) { seed = seed * 1664525u + 1013904223u; return static_cast<int>((seed >> 8) % n); };
  for (int round = 0; round < 200; ++round) {
    std::vector<BlitRect> rects;
    const int n = 1 + next(8);
    for (int i = 0; i < n; ++i) {
      const int l = next(30), t = next(30);
      rects.push_back({l, t, l + next(12), t + next(12)});
    }
    const std::vector<BlitRect> cover = DisjointCover(rects.data(), n);
    // The painter's sweep for an item's few pieces makes the same bands.
    std::vector<BlitRect> swept;
    BandPieces(rects.data(), rects.size(), swept);
    ASSERT_EQ(swept, cover) << "round " << round;
    for (int y = 0; y < 45; ++y) {
      for (int x = 0; x < 45; ++x) {
        int in = 0, covered = 0;
        for (const BlitRect& r : rects) in |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        for (const BlitRect& r : cover) covered += x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        ASSERT_EQ(covered, in) << "round " << round << " at " << x << "," << y;
      }
    }
  }
  const BlitRect merged[] = {{0, 0, 10, 10}, {0, 10, 10, 20}};
  EXPECT_EQ(DisjointCover(merged, 2), (std::vector<BlitRect>{{0, 0, 10, 20}}));
  // Touching spans join, and bands with the same spans join across an edge.
  std::vector<BlitRect> swept;
  const BlitRect touching[] = {{0, 0, 5, 10}, {5, 0, 10, 4}, {5, 4, 10, 10}, {2, 12, 4, 14}};
  BandPieces(touching, 4, swept);
  EXPECT_EQ(swept, (std::vector<BlitRect>{{0, 0, 10, 10}, {2, 12, 4, 14}}));
}

// Rectangles that overlap much are copied as their banded union, each pixel
// once; the items drawn inside them still match items drawn whole.
TEST(PainterDirty, HeavilyOverlappingRectanglesAreCopiedAsTheirUnion) {
  HeadlessPresenter screenA, screenB;
  Painter whole(&screenA), clipped(&screenB);
  whole.SetClipToDirty(false);
  Image image(9, 7, IMAGE_ALPHA, 3);
  image.info.record = &image.record;
  for (Painter* p : {&whole, &clipped}) {
    p->SetSize(40, 30);
    p->Fill(0x00336699);
    std::vector<BlitRect> rects(12, BlitRect{4, 4, 30, 20});
    rects.push_back({10, 10, 36, 26});
    p->BeginPresent(rects.data(), static_cast<int>(rects.size()));
    BlitParams params;
    params.centreX = 20, params.centreY = 15, params.width = 18, params.height = 14, params.angle = 30;
    p->DrawSprite(params, image.info, 1.0);
    ASSERT_TRUE(p->EndPresent());
  }
  EXPECT_EQ(clipped.CoverSize(), 3u);  // the union's bands: 4..10, 10..20, 20..26
  EXPECT_EQ(screenB.Picture(), screenA.Picture());
  EXPECT_NE(screenB.Picture()[15 * 40 + 20], screenB.Picture()[0]);  // the item shows
}

// Items drawn only inside the dirty rectangles give the same display as items
// drawn whole, frame after frame, with overlapping rectangles.
TEST(PainterDirty, ClippedItemsMatchWholeItems) {
  HeadlessPresenter screenA, screenB;
  Painter whole(&screenA), clipped(&screenB);
  whole.SetClipToDirty(false);
  for (Painter* p : {&whole, &clipped}) {
    p->SetSize(64, 48);
    p->Fill(0x00336699);
  }
  std::vector<Image> images;
  images.emplace_back(9, 7, IMAGE_ALPHA, 3);
  images.emplace_back(6, 6, IMAGE_TRANSPARENT, 4);
  images.emplace_back(12, 5, 0, 5);
  images.emplace_back(5, 8, IMAGE_ALPHA | IMAGE_TRANSPARENT, 6);
  for (Image& im : images) im.info.record = &im.record;
  uint32_t seed = 2024;
  auto next = [&](int n) { seed = seed * 1664525u + 1013904223u; return static_cast<int>((seed >> 8) % n); };
  const double angles[] = {0, 0, 90, 33, -70};
  const double alphas[] = {1, 1, 0.5, 0.8};
  const uint32_t flags[] = {0, OBJ_SMOOTH_ROTATE, OBJ_MASK_MODE, OBJ_SMOOTH_SCALE, OBJ_INVERT};
  int drawnFrames = 0;
  for (int frame = 0; frame < 40; ++frame) {
    std::vector<BlitRect> rects;
    for (int i = 0, n = 1 + next(5); i < n; ++i) {
      const int l = next(70) - 5, t = next(50) - 5;
      rects.push_back({l, t, l + 1 + next(30), t + 1 + next(25)});
    }
    std::vector<BlitRect> rectsB = rects;
    whole.BeginPresent(rects.data(), static_cast<int>(rects.size()));
    clipped.BeginPresent(rectsB.data(), static_cast<int>(rectsB.size()));
    for (int i = 0, n = next(12); i < n; ++i) {
      const Image& im = images[static_cast<size_t>(next(4))];
      BlitParams p;
      p.centreX = next(80) - 8, p.centreY = next(60) - 6;
      p.width = im.info.width + next(3) * 4 - 4, p.height = im.info.height + next(3) * 3 - 3;
      p.angle = angles[next(5)];
      p.flags = flags[next(5)];
      const double alpha = alphas[next(4)];
      ASSERT_EQ(whole.DrawSprite(p, im.info, alpha), clipped.DrawSprite(p, im.info, alpha));
    }
    ASSERT_TRUE(whole.EndPresent());
    ASSERT_TRUE(clipped.EndPresent());
    ASSERT_EQ(std::memcmp(whole.Display(), clipped.Display(), 64 * 48 * 4), 0) << "frame " << frame;
    drawnFrames += std::memcmp(whole.Display(), whole.Background(), 64 * 48 * 4) != 0;
  }
  EXPECT_GT(drawnFrames, 30);
}

// A present restoring many rectangles is composed band by band at its end,
// and turned or resized pictures of the picture cache are drawn from what the
// painter baked of them: the display is still that of a painter drawing every
// item whole from pictures it may not keep. A picture that changes under a new
// serial (unloaded and loaded again at the same place) or that is a canvas's
// own (serial 1, drawn into between frames) is never drawn from an old bake.
TEST(PainterDirty, BandedPresentsAndBakedPicturesMatchItemsDrawnWhole) {
  HeadlessPresenter screen;
  Painter painter(&screen);
  constexpr int kW = 700, kH = 500;
  painter.SetSize(kW, kH);
  painter.Fill(0x00336699);
  // What the display must show, made without the painter: every item drawn
  // whole over the background, the rectangles copied across.
  std::vector<uint32_t> want(painter.Display(), painter.Display() + kW * kH), whole(want.size());
  const SurfaceInfo wholeSurface{whole.data(), kW, kH, 4, IMAGE_BLEND_KEY};
  // Each picture twice, the same pixels: the copy drawn whole has no serial,
  // the painter's is the cache's or a canvas's.
  struct Pair {
    Image plain, kept;
    Pair(int w, int h, uint32_t flags, uint32_t seed, uint32_t serial) : plain(w, h, flags, seed), kept(w, h, flags, seed) {
      plain.info.record = &plain.record;
      kept.info.record = &kept.record;
      kept.record.serial = serial;
    }
    void Change(uint32_t seed) {
      for (size_t i = 0; i < plain.px.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        plain.px[i] = kept.px[i] = (seed >> 31 ? 0xff000000u : 0x80000000u) | (seed & 0xffffff);
      }
    }
  };
  std::vector<std::unique_ptr<Pair>> pictures;
  pictures.push_back(std::make_unique<Pair>(40, 30, IMAGE_ALPHA, 3, 7));
  pictures.push_back(std::make_unique<Pair>(23, 37, IMAGE_ALPHA, 4, 9));
  pictures.push_back(std::make_unique<Pair>(31, 31, IMAGE_ALPHA, 5, 1));  // a canvas's
  pictures.push_back(std::make_unique<Pair>(20, 20, 0, 6, 12));           // no per-pixel alpha
  uint32_t seed = 77;
  auto next = [&](int n) { seed = seed * 1664525u + 1013904223u; return static_cast<int>((seed >> 8) % n); };
  const double angles[] = {0, 0, 25, 90, -140};
  const double alphas[] = {1, 1, 0.5};
  const uint32_t flags[] = {0, 0, OBJ_SMOOTH_SCALE, OBJ_SMOOTH_ROTATE};
  for (int frame = 0; frame < 160; ++frame) {
    if (frame % 9 == 4) pictures[2]->Change(static_cast<uint32_t>(frame));  // the canvas draws
    if (frame == 90) {  // the first picture unloaded, another loaded in its place
      pictures[0]->Change(1234);
      pictures[0]->kept.record.serial = 30;
    }
    // Many rectangles (banded) most frames, a few (drawn at once) the others.
    std::vector<BlitRect> rects;
    for (int i = 0, n = frame % 5 == 0 ? 3 : 150; i < n; ++i) {
      const int l = next(kW + 40) - 20, t = next(kH + 40) - 20;
      rects.push_back({l, t, l + 10 + next(80), t + 10 + next(80)});
    }
    painter.SetClipToDirty(frame % 7 != 3);  // now and then a present drawn whole
    painter.BeginPresent(rects.data(), static_cast<int>(rects.size()));
    std::memcpy(whole.data(), painter.Background(), whole.size() * 4);
    // The same items most frames, as a scene does, now and then moved.
    uint32_t itemSeed = 5 + static_cast<uint32_t>(frame / 40);
    auto item = [&](int n) { itemSeed = itemSeed * 1664525u + 1013904223u; return static_cast<int>((itemSeed >> 8) % n); };
    for (int i = 0; i < 60; ++i) {
      Pair& pic = *pictures[static_cast<size_t>(item(4))];
      BlitParams p;
      p.centreX = item(kW + 60) - 30, p.centreY = item(kH + 60) - 30;
      p.width = pic.plain.info.width + item(3) * 9 - 9, p.height = pic.plain.info.height + item(3) * 7 - 7;
      p.angle = angles[item(5)];
      p.flags = flags[item(4)];
      const double alpha = alphas[item(3)];
      BlitParams q = p;
      ASSERT_EQ(painter.DrawSprite(p, pic.kept.info, alpha),
                BlitImage(wholeSurface, q, pic.plain.record, 0, 0, pic.plain.info.width, pic.plain.info.height,
                          alpha, IMAGE_BLEND_KEY));
    }
    ASSERT_TRUE(painter.EndPresent());
    for (const BlitRect& r : rects) {  // clamped by the painter
      for (int y = r.top; y < r.bottom; ++y) {
        std::memcpy(&want[static_cast<size_t>(y) * kW + r.left], &whole[static_cast<size_t>(y) * kW + r.left],
                    static_cast<size_t>(r.right - r.left) * 4);
      }
    }
    ASSERT_EQ(std::memcmp(want.data(), painter.Display(), want.size() * 4), 0) << "frame " << frame;
  }
}

// A clipped present composes in the display itself, an unclipped one in the
// work buffer: rectangles that repeat, that lie inside later ones, that move
// away, a background changed without a dirty rectangle and a present drawn
// unclipped in between all give the display of a painter that always draws
// whole and copies the rectangles across.
TEST(PainterDirty, ClippedPresentsKeepEveryEarlierPictureOutsideTheRectangles) {
  HeadlessPresenter screenA, screenB;
  Painter copying(&screenA), inPlace(&screenB);
  copying.SetClipToDirty(false);
  Image image(9, 7, IMAGE_ALPHA, 3);
  image.info.record = &image.record;
  for (Painter* p : {&copying, &inPlace}) {
    p->SetSize(48, 32);
    p->Fill(0x00336699);
  }
  struct Frame {
    std::vector<BlitRect> rects;
    uint32_t fill;        // 0: the background stays
    bool unclipped;       // the in-place painter draws this one whole
  };
  const Frame frames[] = {
      {{{0, 0, 48, 32}}, 0, false},
      {{{4, 4, 20, 16}}, 0x00102030, false},             // a new background, shown only here
      {{{4, 4, 20, 16}}, 0, false},                      // the same place again
      {{{6, 6, 12, 12}}, 0x00405060, false},             // inside the last one
      {{{30, 10, 44, 30}}, 0, false},                    // elsewhere: the earlier ones must stay
      {{{2, 2, 8, 8}, {30, 10, 44, 30}}, 0x00708090, true},
      {{{10, 20, 26, 30}, {2, 2, 8, 8}}, 0, false},
      {{{10, 20, 26, 30}}, 0x00A0B0C0, false},
      {{}, 0, false},                                    // nothing dirty
      {{{0, 0, 24, 32}}, 0, false},
  };
  int at = 0;
  for (const Frame& f : frames) {
    if (f.fill) {
      copying.Fill(f.fill);
      inPlace.Fill(f.fill);
    }
    inPlace.SetClipToDirty(!f.unclipped);
    std::vector<BlitRect> a = f.rects, b = f.rects;
    copying.BeginPresent(a.data(), static_cast<int>(a.size()));
    inPlace.BeginPresent(b.data(), static_cast<int>(b.size()));
    for (int k = 0; k < 3; ++k) {
      BlitParams p;
      p.centreX = 8 + 13 * ((at + k) % 4), p.centreY = 6 + 9 * ((at * 3 + k) % 3);
      p.width = 14, p.height = 11, p.angle = k == 1 ? 30 : 0;
      ASSERT_EQ(copying.DrawSprite(p, image.info, 1.0), inPlace.DrawSprite(p, image.info, 1.0));
    }
    ASSERT_TRUE(copying.EndPresent());
    ASSERT_TRUE(inPlace.EndPresent());
    ASSERT_EQ(screenB.Picture(), screenA.Picture()) << "frame " << at;
    ++at;
  }
}

TEST(PainterHeadless, WritesThePictureAsPng) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zorp_painter_test";
  std::filesystem::create_directories(dir);
  HeadlessPresenter screen;
  Painter painter(&screen);
  painter.SetSize(7, 3);
  painter.Fill(0x00FF8040);
  Image img(2, 2, IMAGE_ALPHA, 11);
  BlitRect all[] = {{0, 0, 7, 3}};
  painter.BeginPresent(all, 1);
  BlitParams p;
  p.centreX = 3, p.centreY = 1, p.width = 2, p.height = 2;
  painter.DrawSprite(p, img.info, 1.0);
  painter.EndPresent();
  const std::string path = (dir / "picture.png").string();
  ASSERT_TRUE(screen.WritePng(path));
  std::vector<uint32_t> back;
  int w = 0, h = 0;
  ASSERT_TRUE(platform::ReadPngFile(path, back, w, h));
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(back, screen.Picture());
  EXPECT_FALSE(screen.WritePng((dir / "missing" / "x.png").string()));
  std::filesystem::remove_all(dir);
}

}  // namespace
