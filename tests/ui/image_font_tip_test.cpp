// Image fonts and numbers drawn from the skin's digit strips, rolling
// numbers, and tool tips placed over their targets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas_object.h"
#include "ui/image_font_object.h"
#include "ui/image_number_object.h"
#include "ui/support/ui_scene.h"
#include "ui/tip_object.h"

namespace {

using ui_test::UiScene;

// MeasureText adds up cells without drawing. A one-byte character takes half of the 20-pixel cell
// and a two-byte one the whole. The spacing of 4 counts as 2 between two digits and is not added
// after the last, so "12" gives 10 + 2 + 10 = 22.
TEST(ImageFont, MeasuresFixedAndProportionalText) {
  UiScene scene;
  auto* font = scene.Add(new CImageFontObject);
  font->Create(20, 20, 0);
  font->SetSpacing(4);
  EXPECT_EQ(font->MeasureText("12"), 10 + 2 + 10);
  EXPECT_EQ(font->MeasureText("中"), 20);
  EXPECT_EQ(font->MeasureText(""), 0);
  auto* prop = scene.Add(new CImageFontObject);
  prop->Create(20, 20, FONT_PROPORTIONAL);
  prop->AddGlyphs("0123456789", "digits_gold");
  EXPECT_EQ(prop->GlyphCount(), 10u);
  EXPECT_EQ(prop->MeasureText("10"), 14 + 14);
  EXPECT_EQ(prop->MeasureText("1x"), 14 + 10) << "a missing glyph takes half a cell";
  // The first glyph of a character stays.
  ImageInfo other = scene.Picture("digits_red", 3);
  prop->AddGlyph("1", &other);
  EXPECT_EQ(prop->FindGlyph('1')->width, 14);
  // A picture that cannot be found adds no glyph at all, so the count stays at 10 instead of
  // growing to 13.
  prop->AddGlyphs("abc", "no_such_picture");
  EXPECT_EQ(prop->GlyphCount(), 10u);
}

TEST(ImageNumber, DrawsDigitsAnchoredAndWithASuffix) {
  UiScene scene;
  auto* number = scene.Add(new CImageNumberObject);
  number->LoadDigits("digits_gold", FONT_ANCHOR_LEFT);
  number->MoveTo(100, 50);
  number->SetValue(305);
  // The canvas is fetched once and read again after each later redraw, so these checks hold only
  // while the number resizes the same canvas instead of replacing it.
  auto* canvas = dynamic_cast<CanvasObject*>(number->GetBody());
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->GetWidth(), 3 * 14);
  EXPECT_EQ(canvas->GetLeft(), 100) << "left edge on the control's x";
  // Some pixel of the first digit's cell is drawn, and none past the text.
  int drawn = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 14; ++x) drawn += canvas->GetPixelAlpha(x, y) > 0;
  EXPECT_GT(drawn, 10);
  number->SetSuffix("%");
  number->Redraw();
  EXPECT_EQ(canvas->GetWidth(), 3 * 14 + 14) << "the suffix measures without a glyph";
  number->ClearSuffix();
  // No Redraw is needed here: clearing the suffix redraws by itself.
  EXPECT_EQ(canvas->GetWidth(), 3 * 14);
  number->SetValue(-7);
  // The minus sign takes a place as wide as a digit, so -7 needs 28 pixels.
  EXPECT_EQ(canvas->GetWidth(), 2 * 14);
  number->MoveBy(10, 0);
  EXPECT_EQ(canvas->GetLeft(), 110);

  auto* missing = scene.Add(new CImageNumberObject);
  missing->LoadDigits("no_such_digits", 0);
  missing->SetValue(12);
  // GetBody falls back to the object itself while there is no canvas, so callers must cast and
  // check before using it as one.
  EXPECT_EQ(missing->GetBody(), missing) << "nothing drawn";
}

// Rolls a fresh number and returns each value it showed, sampled every 5 ms. Two steps inside one
// sample would merge into one entry.
std::vector<int> Roll(int target, int step) {
  UiScene scene;
  auto* number = scene.Add(new CImageNumberObject);
  number->LoadDigits("digits_red", 0);
  EventRecord done;
  MakeEventRecord(&done, scene.Root()->GetId(), 4242, 0, 0);
  EXPECT_NE(number->RollTo(target, step, 0, &done), 0u);
  std::vector<int> shown;
  // The done event ends the loop. The cap of 400 rounds, 2 seconds of scene time, keeps a roll
  // that never finishes from hanging the test; the count below then fails.
  for (int i = 0; i < 400 && scene.Root()->Count(4242) == 0; ++i) {
    const int before = number->GetValue();
    scene.RunFor(5);
    if (number->GetValue() != before) shown.push_back(number->GetValue());
  }
  EXPECT_EQ(scene.Root()->Count(4242), 1);
  return shown;
}

TEST(ImageNumber, RollsTowardTheTarget) {
  // The last step is shortened to land on the target: 9 + 3 would pass 10, so 10 is shown.
  EXPECT_EQ(Roll(10, 3), (std::vector<int>{3, 6, 9, 10}));
  // A step of 0 counts as 1, otherwise the roll would never arrive.
  EXPECT_EQ(Roll(3, 0), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Roll(-4, -2), (std::vector<int>{-2, -4}));
  UiScene scene;
  auto* number = scene.Add(new CImageNumberObject);
  number->Create(-5, -5, 0);
  number->SetValue(12);  // no room to draw in: nothing drawn
  EXPECT_NE(number->RollTo(20, 4, -100, nullptr), 0u);
  scene.RunFor(100);
  EXPECT_GT(number->GetValue(), 12) << "a negative interval steps at the default one";
}

TEST(Tip, SizesToTheTextAndStaysInTheView) {
  UiScene scene(320, 240);
  auto* target = scene.Root()->CreateCanvas(40, 20, 0xFF00FF);
  auto* tip = scene.Add(new CTipObject);
  ASSERT_NE(tip->GetSurface(), nullptr);
  tip->BindTo(nullptr, "x", 100);  // nothing
  tip->BindTo(target, "开始游戏", 200);
  // Four two-byte characters are 8 bytes at half the 12-pixel font size each, 48 pixels, plus 6
  // for the margins.
  EXPECT_EQ(tip->GetWidth(), 8 * 12 / 2 + 6);
  for (const char* hostile : {"", static_cast<const char*>(nullptr)}) {
    tip->SetText(hostile, -5);
    EXPECT_EQ(tip->GetWidth(), 6);
  }
  tip->SetText("一段很长很长很长很长很长很长很长很长的提示文字", 100);
  EXPECT_EQ(tip->GetWidth(), 100 + 6);
  EXPECT_GT(tip->GetHeight(), 12 + 6) << "wrapped";
  const struct {
    double x, y;
    double left, bottom;
  } cases[] = {
      {100, 100, 100, 90},     // left edge on the target's centre, bottom on its top
      {310, 100, 320 - 106, 90},  // pushed left: right edge on the view's
  };
  // MoveTo sets the target's centre, so at y 100 its 20-pixel height puts the top at 90. At x 310
  // a tip 106 wide would end at 416, past the 320-pixel view, and is pushed back to 214.
  for (const auto& c : cases) {
    target->MoveTo(c.x, c.y);
    tip->PlaceNear(target);
    EXPECT_EQ(tip->GetLeft(), c.left) << c.x;
    EXPECT_EQ(tip->GetBottom(), c.bottom) << c.x;
  }
  target->MoveTo(100, 5);
  tip->PlaceNear(target);
  EXPECT_EQ(tip->GetTop(), 0) << "moved down to half its height";
  // Entering the target fades the tip in; leaving hides it.
  scene.Fire(target, EVENT_MOUSE_ENTER, 100, 5);
  EXPECT_TRUE(tip->IsShown());
  scene.RunFor(200);
  EXPECT_EQ(tip->GetAlpha(), 1.0);
  scene.Fire(target, EVENT_MOUSE_LEAVE, 0, 0);
  // Checked without running the scene: hiding takes effect at once, while showing fades.
  EXPECT_FALSE(tip->IsShown());
}

}  // namespace
