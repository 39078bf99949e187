// Canvas drawing: fills, lines, rectangles, borders, pixel effects, pictures
// through the blitter, text layout helpers, and GBK text drawn with the
// installed font against the stored picture tests/fixtures/canvas/gbk_text.png
// (ZORP_UPDATE_GOLDEN=1 rewrites it).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/canvas_object.h"
#include "engine/font_render.h"
#include "engine/game_core.h"
#include "engine/object_module.h"
#include "engine/paint_module.h"
#include "engine/resource_module.h"
#include "platform/png_file.h"

namespace {

constexpr uint32_t kMagenta = 0xFF00FF;

// Counts pixels whose alpha is not zero.
int Opaque(CanvasObject& c) {
  int n = 0;
  for (int y = 0; y < c.GetPixelHeight(); ++y)
    for (int x = 0; x < c.GetPixelWidth(); ++x) n += c.GetPixelAlpha(x, y) != 0;
  return n;
}

// A canvas with a transparent background and black drawing colour.
struct Blank {
  explicit Blank(int w = 20, int h = 12) { canvas.Create(w, h, kMagenta, nullptr); }
  CanvasObject canvas;
};

TEST(CanvasObjectTest, ClearFollowsTheBackgroundAndTheKey) {
  CanvasObject clear;
  clear.Create(4, 3, kMagenta, nullptr);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(clear.GetPixels()[i], 0u);
  CanvasObject white;
  white.Create(4, 3, 0xFFFFFF, nullptr);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(white.GetPixels()[i], 0xFFFFFFFFu);
  EXPECT_EQ(white.GetObjectType(), OBJECT_CANVAS);
  EXPECT_EQ(white.GetWidth(), 4);
  EXPECT_EQ(white.Style().size, 1);  // half the height

  // ClearRect is cut to the canvas and uses the background's pixel.
  white.SetBackgroundColor(0x0000FF);
  white.ClearRect(-5, 1, 2, 99);
  EXPECT_EQ(white.GetPixels()[4], 0xFFFF0000u);
  EXPECT_EQ(white.GetPixels()[8 + 1], 0xFFFF0000u);
  EXPECT_EQ(white.GetPixels()[8 + 2], 0xFFFFFFFFu);
  EXPECT_EQ(white.GetPixels()[0], 0xFFFFFFFFu);
}

TEST(CanvasObjectTest, PixelsTheKeyAndColorrefs) {
  Blank b;
  CanvasObject& c = b.canvas;
  c.SetPixel(1, 1, kMagenta);
  EXPECT_EQ(c.GetPixels()[20 + 1], 0x00FF00FFu);  // key colour, transparent
  c.SetPixel(2, 1, 0x123456);
  EXPECT_EQ(c.GetPixels()[20 + 2], 0xFF563412u);
  EXPECT_EQ(c.GetPixel(2, 1), 0x123456u);
  EXPECT_EQ(c.GetPixelAlpha(2, 1), 255);
  c.SetPixelAlpha(2, 1, 0.5);
  EXPECT_EQ(c.GetPixelAlpha(2, 1), 127);
  c.SetPixelAlpha(2, 1, -0.5);  // held to the range, not wrapped
  EXPECT_EQ(c.GetPixelAlpha(2, 1), 0);
  c.SetPixelAlpha(2, 1, 1e30);
  EXPECT_EQ(c.GetPixelAlpha(2, 1), 255);
  // Outside the canvas nothing is written and nothing is read.
  c.SetPixel(-1, 0, 0x123456);
  c.SetPixel(20, 0, 0x123456);
  c.SetPixelAlpha(0, 12, 1.0);
  EXPECT_EQ(c.GetPixel(-1, 0), 0u);
  EXPECT_EQ(c.GetPixelAlpha(5, 12), 0);
  EXPECT_EQ(Opaque(c), 1);

  // ApplyColorKey clears every key-coloured pixel in every row.
  CanvasObject k;
  k.Create(3, 4, 0xFFFFFF, nullptr);
  for (int y = 0; y < 4; ++y) k.GetPixels()[y * 3 + y % 3] = 0xFFFF00FFu;
  k.ApplyColorKey();
  EXPECT_EQ(Opaque(k), 12 - 4);
  // A new record key re-applies to the pixels.
  k.SetImageColorKey(0xFFFFFF);
  EXPECT_EQ(Opaque(k), 0);
  EXPECT_EQ(k.GetImageColorKey(), 0xFFFFFFu);
}

TEST(CanvasObjectTest, LinesSetTheirPixels) {
  struct Case {
    int x0, y0, x1, y1;
    int count;
    int lastX, lastY;  // a pixel that must be set
  };
  const Case cases[] = {
      {0, 0, 10, 5, 10, 9, 4},    // shallow: the far end is not drawn
      {10, 5, 0, 0, 10, 9, 4},    // same from the other end
      {3, 0, 3, 4, 5, 3, 4},      // vertical: both ends
      {0, 2, 6, 2, 7, 6, 2},      // horizontal: both ends
      {0, 0, 2, 8, 8, 1, 7},      // steep
      {-2000000000, 0, 2000000000, 1, 20, 19, 0},  // huge, cut to the canvas
  };
  for (const Case& t : cases) {
    Blank b;
    b.canvas.DrawLine(t.x0, t.y0, t.x1, t.y1);
    EXPECT_EQ(Opaque(b.canvas), t.count) << t.x0 << "," << t.y0 << " " << t.x1 << "," << t.y1;
    EXPECT_EQ(b.canvas.GetPixelAlpha(t.lastX, t.lastY), 255) << t.x0 << "," << t.y0;
  }
}

TEST(CanvasObjectTest, RectanglesAndBorders) {
  struct Case {
    const char* name;
    void (*draw)(CanvasObject&);
    int count;
  };
  const Case cases[] = {
      {"empty column", [](CanvasObject& c) { c.DrawRect(5, 5, 5, 9, false); }, 0},
      {"outline", [](CanvasObject& c) { c.DrawRect(6, 4, 2, 1, false); }, 5 * 2 + 2 * 2},
      {"filled", [](CanvasObject& c) { c.DrawRect(2, 1, 6, 4, true); }, 5 * 4},
      {"filled, cut", [](CanvasObject& c) { c.DrawRect(-10, -10, 100, 100, true); }, 20 * 12},
      {"dotted", [](CanvasObject& c) { c.DrawDottedRect(0, 0, 4, 4); }, 8},
      {"border 2", [](CanvasObject& c) { c.DrawBorder(0x10, 2); }, 20 * 12 - 16 * 8},
      {"huge border", [](CanvasObject& c) { c.DrawBorder(0x10, 2000000000); }, 20 * 12},
      {"dotted border", [](CanvasObject& c) { c.DrawDottedBorder(0x10); }, 10 + 6 + 6 + 10 - 1},
  };
  for (const Case& t : cases) {
    Blank b;
    t.draw(b.canvas);
    EXPECT_EQ(Opaque(b.canvas), t.count) << t.name;
  }
}

TEST(CanvasObjectTest, InvertTintAndDarkenLeaveTransparentPixels) {
  CanvasObject c;
  c.Create(4, 1, 0x204080, nullptr);  // pixel 0xFF804020
  c.GetPixels()[3] = 0;               // one transparent pixel
  c.InvertRect(0, 0, 0, 0);
  EXPECT_EQ(c.GetPixels()[0], 0xFF7FBFDFu);
  c.InvertRect(0, 0, 0, 0);
  c.Darken();
  EXPECT_EQ(c.GetPixels()[1], 0xFF402010u);
  c.Tint(0x0000FF, 1.0);  // full red
  EXPECT_EQ(c.GetPixels()[1], 0xFFFE0000u);
  c.Tint(0x00FF00, 7.0);  // amounts above 1 act as 1
  EXPECT_EQ(c.GetPixels()[1], 0xFF00FE00u);
  EXPECT_EQ(c.GetPixels()[3], 0u);
}

// A record of w x h pixels of one colour (frames stacked).
struct Picture {
  Picture(int w, int h, uint32_t pixel, int frames = 1) {
    record.width = static_cast<uint16_t>(w);
    record.height = static_cast<uint16_t>(h);
    record.frameCount = static_cast<uint16_t>(frames);
    record.byteCount = static_cast<uint32_t>(w * h * frames * 4);
    record.pixels = static_cast<uint8_t*>(std::malloc(record.byteCount));
    auto* p = reinterpret_cast<uint32_t*>(record.pixels);
    for (int i = 0; i < w * h * frames; ++i) p[i] = pixel;
    record.serial = 2;
    info.record = &record;
    info.serial = 2;
    info.width = w;
    info.height = h;
    info.colorKey = IMAGE_BLEND_KEY;
  }
  ~Picture() { FreeImageRecord(&record); }
  uint32_t* Row(int y) { return reinterpret_cast<uint32_t*>(record.pixels) + y * record.width; }
  ImageRecord record;
  ImageInfo info;
};

TEST(CanvasObjectTest, PicturesAreStretchedIntoTheBox) {
  Picture red(4, 2, 0xFFFF0000u);
  Blank b(10, 6);
  // Width 0: the canvas's; height -1: the picture's.
  b.canvas.DrawImage(&red.info, 0, 0, 0, -1, 0, 1.0);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(b.canvas.GetPixelAlpha(x, y), y < 2 ? 255 : 0) << x << "," << y;
  EXPECT_EQ(b.canvas.GetPixel(9, 1), 0x0000FFu);

  // No record, or a frame the record does not hold: nothing.
  Blank n(10, 6);
  ImageInfo none;
  n.canvas.DrawImage(&none, 0, 0, 0, 0, 0, 1.0);
  ImageInfo far = red.info;
  far.frame = 40000;
  n.canvas.DrawImage(&far, 0, 0, 0, 0, 0, 1.0);
  EXPECT_EQ(Opaque(n.canvas), 0);
}

TEST(CanvasObjectTest, SlicedPicturesCoverTheWholeCanvas) {
  // Top row red, middle green, bottom blue.
  Picture bands(2, 3, 0xFF00FF00u);
  bands.Row(0)[0] = bands.Row(0)[1] = 0xFFFF0000u;
  bands.Row(2)[0] = bands.Row(2)[1] = 0xFF0000FFu;
  struct Case {
    int hotSpot;
    int height;
    std::vector<uint32_t> rows;  // COLORREF per row
  };
  const Case cases[] = {
      // Caps of one row, the middle row stretched between them.
      {-1, 7, {0x0000FF, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0xFF0000}},
      // Too short for both caps: two halves, the lower one right below the upper.
      {0, 3, {0x0000FF, 0x00FF00, 0xFF0000}},
      {0, 1, {0x0000FF}},
  };
  for (const Case& t : cases) {
    bands.record.hotSpotY = static_cast<int16_t>(t.hotSpot);
    Blank b(2, t.height);
    b.canvas.DrawSlicedV(bands.info);
    for (int y = 0; y < t.height; ++y) {
      EXPECT_EQ(b.canvas.GetPixelAlpha(1, y), 255) << t.height << " row " << y;
      EXPECT_EQ(b.canvas.GetPixel(1, y), t.rows[static_cast<size_t>(y)]) << t.height << " row " << y;
    }
  }
  // Across: the same with columns.
  Picture cols(3, 1, 0xFF00FF00u);
  cols.Row(0)[0] = 0xFFFF0000u;
  cols.Row(0)[2] = 0xFF0000FFu;
  Blank h(3, 2);
  h.canvas.DrawSlicedH(cols.info);
  const uint32_t across[] = {0x0000FF, 0x00FF00, 0xFF0000};
  for (int x = 0; x < 3; ++x) EXPECT_EQ(h.canvas.GetPixel(x, 1), across[x]) << x;
  cols.record.hotSpotX = -1;
  Blank w(6, 1);
  w.canvas.DrawSlicedH(cols.info);
  const uint32_t wide[] = {0x0000FF, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0xFF0000};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(w.canvas.GetPixel(x, 0), wide[x]) << x;

  // Three pieces: caps at their own height, the middle stretched between.
  Picture top(2, 1, 0xFFFF0000u), mid(2, 1, 0xFF00FF00u), bottom(2, 2, 0xFF0000FFu);
  Blank v(2, 6);
  v.canvas.DrawThreeSliceV(&top.info, &mid.info, &bottom.info);
  const uint32_t down[] = {0x0000FF, 0x00FF00, 0x00FF00, 0x00FF00, 0xFF0000, 0xFF0000};
  for (int y = 0; y < 6; ++y) EXPECT_EQ(v.canvas.GetPixel(0, y), down[y]) << y;
  Blank s(2, 3);
  s.canvas.DrawThreeSliceV(&top.info, &mid.info, &bottom.info);
  EXPECT_EQ(s.canvas.GetPixel(0, 0), 0x0000FFu);
  EXPECT_EQ(s.canvas.GetPixel(0, 1), 0xFF0000u);
  EXPECT_EQ(s.canvas.GetPixel(0, 2), 0xFF0000u);
}

TEST(CanvasObjectTest, ResizeBufferResamplesAndKeepsTheObjectSize) {
  CanvasObject c;
  c.Create(2, 1, 0xFFFFFF, nullptr);
  c.SetPixel(1, 0, 0x0000FF);
  c.ResizeBuffer(4, 2);
  EXPECT_EQ(c.GetPixelWidth(), 4);
  EXPECT_EQ(c.GetPixelHeight(), 2);
  EXPECT_EQ(c.GetWidth(), 2);
  EXPECT_EQ(c.GetPixel(3, 1), 0x0000FFu);
  EXPECT_EQ(c.GetPixel(1, 1), 0xFFFFFFu);
  c.ResizeBuffer(0, 5);
  c.ResizeBuffer(3, -1);
  EXPECT_EQ(c.GetPixelWidth(), 4);
}

TEST(CanvasObjectTest, StyleSetters) {
  Blank b;
  CanvasObject& c = b.canvas;
  c.SetSpacing(3, 2);
  c.SetSpacing(-1, 4);
  EXPECT_EQ(c.Style().pitch, 3);
  EXPECT_EQ(c.Style().rowSpace, 4);
  c.SetFont(14, 700, "0123456789012345678901234567890123456789");
  EXPECT_EQ(std::string(c.Style().face).size(), 31u);
  c.SetTextColor(0x123456, 0.5);
  EXPECT_EQ(c.GetTextColor(), 0x123456u);
  EXPECT_EQ(c.Style().alpha, 127);
}

// Records the text calls instead of drawing them.
class RecordingCanvas : public CanvasObject {
 public:
  struct Call {
    int x, y;
    std::string text;
  };
  void DrawText(int x, int y, const char* text) override { texts.push_back({x, y, text}); }
  void DrawTextCentred(int cx, int cy, const char* text) override {
    if (text != nullptr) centred.push_back({cx, cy, text});
    CanvasObject::DrawTextCentred(cx, cy, text);
  }
  std::vector<Call> texts, centred;
};

TEST(CanvasObjectTest, CentredTextCountsEveryCharactersPitch) {
  RecordingCanvas c;
  c.Create(100, 40, kMagenta, nullptr);
  c.SetFont(12, 400, "");
  c.SetSpacing(1, 0);
  c.DrawTextCentred(50, 20, "ab");
  ASSERT_EQ(c.texts.size(), 1u);
  EXPECT_EQ(c.texts[0].x, 50 - 7);
  EXPECT_EQ(c.texts[0].y, 20 - 6);
  c.texts.clear();
  c.DrawTextCentred(50, 20, "\xB0\xA1" "a");  // 12 + 2 and 6 + 1
  EXPECT_EQ(c.texts[0].x, 50 - 10);
  c.DrawTextCentred(50, 20, nullptr);
  EXPECT_EQ(c.texts.size(), 1u);
}

TEST(CanvasObjectTest, TextBlockEndsTheLastLineThatFitsWithAnEllipsis) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  // 40 x 30 at size 12: six one-byte characters a line, room for two lines.
  const Case cases[] = {
      {"aaaaaabbbbbbcccccc", {"aaaaaa", "bbb..."}},
      {"aaaaaabbbb", {"aaaaaa", "bbbb"}},
      // The last two-byte character is replaced whole.
      {"aaaaaa\xB0\xA1\xB0\xA1\xB0\xA1" "cc", {"aaaaaa", "\xB0\xA1\xB0\xA1.."}},
      // One byte after a two-byte character: the pair goes too.
      {"aaaaaaaaa\xB0\xA1" "a" "cc", {"aaaaaa", "aaa..."}},
      // A renderer tag takes no room.
      {"aa<c=255>aaaa", {"aa<c=255>aaaa"}},
  };
  FontRender font;  // parses tags; no glyph is drawn here
  for (const Case& t : cases) {
    RecordingCanvas c;
    c.Create(40, 30, kMagenta, &font);
    c.SetFont(12, 400, "");
    c.DrawTextBlock(t.text, 0);
    std::vector<std::string> got;
    for (const auto& call : c.centred) got.push_back(call.text);
    EXPECT_EQ(got, t.lines) << t.text;
    if (!c.centred.empty()) {
      EXPECT_EQ(c.centred[0].y, 6);
    }
  }
}

TEST(CanvasObjectTest, FittedLabelDrawsWhatTheFittingChose) {
  RecordingCanvas c;
  c.Create(60, 20, kMagenta, nullptr);
  const std::string longLabel(400, 'x');
  c.DrawFittedLabel(longLabel.c_str(), 12, 2, 2);
  ASSERT_EQ(c.texts.size(), 1u);
  std::string expect = longLabel.substr(0, 259);
  TextStyle style;
  c.GetTextStyle(&style);
  TextStyle work;
  RecordingCanvas fresh;
  fresh.Create(60, 20, kMagenta, nullptr);
  fresh.GetTextStyle(&work);
  const LabelOffset at = FitLabelText(60, 20, expect, work, 2, 2, 12);
  EXPECT_EQ(c.texts[0].text, expect);
  EXPECT_LE(c.texts[0].text.size(), 259u);
  EXPECT_EQ(c.texts[0].x, at.x);
  EXPECT_EQ(c.texts[0].y, at.y);
  EXPECT_EQ(style.size, 12);
  EXPECT_EQ(style.pitch, work.pitch);
  EXPECT_EQ(style.leftMargin, work.leftMargin);
}

class CanvasTextTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(font_.Create()); }
  FontRender font_;
};

std::string GoldenPath() { return std::string(ZORP_SOURCE_DIR) + "/tests/fixtures/canvas/gbk_text.png"; }

TEST_F(CanvasTextTest, GbkTextMatchesTheStoredPicture) {
  CanvasObject c;
  c.Create(140, 24, 0xFFFFFF, &font_);
  c.SetFont(16, 400, "宋体");
  c.SetTextColor(0x802000, 1.0);
  c.DrawText(2, 4, "麻将 Mahjong 中");
  if (std::getenv("ZORP_UPDATE_GOLDEN")) {
    ASSERT_TRUE(platform::WritePngFile(GoldenPath(), c.GetPixels(), 140, 24, 140));
  }
  std::vector<uint32_t> golden;
  int w = 0, h = 0;
  ASSERT_TRUE(platform::ReadPngFile(GoldenPath(), golden, w, h));
  ASSERT_EQ(w, 140);
  ASSERT_EQ(h, 24);
  int ink = 0;
  for (int i = 0; i < w * h; ++i) {
    ASSERT_EQ(c.GetPixels()[i], golden[static_cast<size_t>(i)]) << "pixel " << i % w << "," << i / w;
    ink += c.GetPixels()[i] != 0xFFFFFFFFu;
  }
  EXPECT_GT(ink, 100);  // the picture holds text, not a blank
}

TEST_F(CanvasTextTest, PlainTextDrawsTagsAsTextAndKeepsTheRenderersStyle) {
  TextStyle before;
  font_.GetStyle(before);
  CanvasObject tagged, coloured, plain;
  for (CanvasObject* c : {&tagged, &coloured, &plain}) {
    c->Create(120, 16, kMagenta, &font_);
    c->SetFont(12, 400, "");
  }
  tagged.DrawText(0, 0, "<c=255>ab");
  coloured.SetTextColor(0x0000FF, 1.0);
  coloured.DrawText(0, 0, "ab");
  plain.DrawPlainText(0, 0, "<c=255>ab");
  const std::vector<uint32_t> a(tagged.GetPixels(), tagged.GetPixels() + 120 * 16);
  const std::vector<uint32_t> b(coloured.GetPixels(), coloured.GetPixels() + 120 * 16);
  EXPECT_EQ(a, b);  // the tag turned the text red
  int inkBeyond = 0, red = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 120; ++x) {
      if (plain.GetPixelAlpha(x, y) == 0) continue;
      inkBeyond += x >= 14;
      red += (plain.GetPixel(x, y) & 0xFF) > 0x80;
    }
  EXPECT_GT(inkBeyond, 0);  // the tag's own characters were drawn
  EXPECT_EQ(red, 0);        // in the canvas's black
  TextStyle after;
  font_.GetStyle(after);
  EXPECT_EQ(after.colour, before.colour);
  EXPECT_EQ(after.size, before.size);
  // Measuring takes the canvas's style too.
  EXPECT_EQ(plain.MeasureText("ab", 100), 12);
}

// A registered canvas hands its record to the paint module; once the paint
// module is unloaded (it goes before the object module at shutdown) the
// canvas frees its own, so nothing leaks either way.
TEST(CanvasOwnershipTest, RecordsAreFreedWithOrWithoutThePaintModule) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(testing::TempDir()) / ("canvas_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  setenv("ZORP_HOME", dir.c_str(), 1);
  {
    GameCore core;
    core.Init(nullptr);
    ASSERT_EQ(core.LoadModule(new ResourceModule, true, false), ORBILON_RETURN_SUCCESS);
    auto* objects = new ObjectModule;
    ASSERT_EQ(core.LoadModule(objects, true, false), ORBILON_RETURN_SUCCESS);
    HeadlessPresenter screen;
    ASSERT_EQ(core.LoadModule(new GdiPaintModule(&screen), true, true), ORBILON_RETURN_SUCCESS);
    CanvasObject* removed = objects->CreateCanvas(8, 8, kMagenta, nullptr);
    CanvasObject* kept = objects->CreateCanvas(8, 8, 0xFFFFFF, nullptr);
    ASSERT_NE(removed, nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetRenderer(), &objects->GetFontRender());
    objects->RemoveObject(removed->GetId());
    core.UnloadAllModules();
  }
  fs::remove_all(dir);
}

}  // namespace
