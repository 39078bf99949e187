// Scroll bars and sliders: thumb length and place for the figures that
// matter, track presses and thumb drags, values that cannot lay a bar out,
// arrow buttons, timed slider moves and drags over an empty fill.
#include "ui/scroll_bar_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/canvas_object.h"
#include "engine/sprite_object.h"
#include "ui/button_object.h"
#include "ui/slider_object.h"
#include "ui/support/ui_scene.h"
#include "ui/ui_events.h"

namespace {

using ui_test::UiScene;

// A vertical bar of 16 x 100 centred at (50, 100): the track runs 50..150.
struct Bar {
  UiScene scene;
  CScrollBarObject* bar = nullptr;
  // Passing 0 lays the bar flat, 100 x 16, so its track runs 0..100 across. The root's id goes to
  // Create, and the tests read the bar's reports back from the root.
  explicit Bar(int vertical = 1) {
    bar = scene.Add(new CScrollBarObject);
    bar->Create(scene.Root()->GetId(), vertical ? 16 : 100, vertical ? 100 : 16, vertical, 0);
    bar->MoveTo(50, 100);
    bar->Show();
  }
  CanvasObject* thumb() const { return bar->GetThumb(); }
  // y is where the mouse stands and dy how far it moved. The two are separate, so a test can put
  // the mouse off the track and still ask for a move. The event goes straight to OnEvent.
  void Drag(int y, int dy) { bar->OnEvent(scene.Input(bar->GetId(), SCROLLBAR_THUMB_DRAG, 50, y, 0, dy)); }
  void Press(int y) { bar->OnEvent(scene.Input(bar->GetId(), SCROLLBAR_TRACK_DOWN, 50, y)); }
};

// The thumb's length is page / total of the track's 100 pixels, but at least 15: 10 of 1000 would
// give 10 and is raised to 15. At 990 the 85 pixels left over are all used, so the top is 50 + 85
// = 135.
TEST(ScrollBar, ThumbLengthAndPlace) {
  const struct {
    double position, page, total;
    double length, top, bottom;
  } cases[] = {
      {0, 10, 1000, 15, 51, 66},      // the minimum, 1 pixel below the track's top
      {990, 10, 1000, 15, 135, 150},  // total - page: bottom on the track's bottom
      {0, 50, 100, 50, 51, 101},
      {0, 100, 100, 100, 50, 150},    // page = total: the whole track
      {0, 200, 100, 200, -50, 150},   // page > total: longer, bottom on the bottom
  };
  // Each case gets a new bar, so no length or position carries over from the case before.
  for (const auto& c : cases) {
    Bar b;
    b.bar->SetRange(c.position, c.page, c.total, -1);
    EXPECT_EQ(b.bar->GetThumbLength(), c.length) << c.position << "/" << c.page << "/" << c.total;
    EXPECT_EQ(b.thumb()->GetTop(), c.top) << c.position << "/" << c.page << "/" << c.total;
    EXPECT_EQ(b.thumb()->GetBottom(), c.bottom) << c.position << "/" << c.page << "/" << c.total;
  }
}

TEST(ScrollBar, TrackPressJumpsAndIsCappedAtTheLastPage) {
  Bar b;
  b.bar->SetRange(0, 50, 200, 10);
  b.Press(140);  // nine tenths down: 180, capped at 150
  EXPECT_EQ(b.bar->GetPosition(), 150);
  const auto* report = b.scene.Root()->Last(EVENT_SCROLL);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->values[0], 150);
  EXPECT_EQ(report->values[1], 50);
  EXPECT_EQ(report->values[2], 200);
  // Ten pixels down a track of 100 is a tenth of the total, 20. The press is scaled by the whole
  // total and only then capped; scaling by total - page would give 15.
  b.Press(60);
  EXPECT_EQ(b.bar->GetPosition(), 20);
  EXPECT_EQ(b.bar->GetLineStep(), 10);
}

TEST(ScrollBar, ThumbDragMovesOnlyWithTheMouseOverTheTrack) {
  Bar b;
  b.bar->SetRange(0, 50, 200, -1);  // thumb 25 long, travel 75
  b.Drag(100, 30);                  // thumb top 51 + 30 - 50 = 31 pixels of 75
  // The 75 pixels of travel stand for the 150 positions from 0 to total - page, two to a pixel, so
  // 31 pixels give 62.
  EXPECT_NEAR(b.bar->GetPosition(), 31 * 150.0 / 75, 1e-9);
  const double at = b.bar->GetPosition();
  b.Drag(40, 5);  // above the track
  b.Drag(160, 5);  // below it
  EXPECT_EQ(b.bar->GetPosition(), at);
  // The track's own ends, 150 here and 50 below, still count as over the track, so both drags move
  // the thumb and are held at the limits.
  b.Drag(150, 500);
  EXPECT_EQ(b.bar->GetPosition(), 150) << "held at total - page";
  b.Drag(50, -500);
  EXPECT_EQ(b.bar->GetPosition(), 0);
  // Three drags moved the thumb; the two off the track sent no report.
  EXPECT_EQ(b.scene.Root()->Count(EVENT_SCROLL), 3);
}

// Pixels become positions by dividing by the travel, track minus thumb. It is 0 when page = total
// and negative when the page is larger, so in both cases the drag must leave the position alone.
TEST(ScrollBar, ThumbFillingTheTrackDoesNotDivideByZero) {
  Bar b;
  b.bar->SetRange(0, 100, 100, -1);
  b.Drag(100, 10);
  EXPECT_EQ(b.bar->GetPosition(), 0);
  EXPECT_EQ(b.scene.Root()->Count(EVENT_SCROLL), 0);
  b.bar->SetRange(0, 300, 100, -1);  // longer than the track
  b.Drag(100, 10);
  EXPECT_EQ(b.bar->GetPosition(), 0);
}

TEST(ScrollBar, HostileValuesOnlyStore) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double position, page, total;
  } cases[] = {{5, 10, 0}, {nan, 10, 100}, {0, inf, 100}, {0, 10, -100}, {1e300, 10, 100}, {-50, 10, 100}};
  for (const auto& c : cases) {
    Bar b;
    b.bar->SetRange(c.position, c.page, c.total, -1);
    // NaN is unequal to itself, so the self-comparison would let a NaN total pass; the totals
    // listed here are compared directly, even those that cannot lay out a thumb.
    EXPECT_EQ(b.bar->GetTotal(), c.total == c.total ? c.total : b.bar->GetTotal());
    const double len = b.bar->GetThumbLength();
    // A NaN length fails this too, since every ordered comparison with NaN is false.
    EXPECT_GE(len, 0);
    EXPECT_LE(len, CanvasObject::kMaxSide);
    // Nothing is checked after these calls: the press, the drag and a few frames only have to get
    // through with the stored values.
    b.Press(100);
    b.Drag(100, 10);
    b.scene.RunFor(20);
  }
  Bar b;
  b.bar->SetRange(5, 10, 0, -1);
  EXPECT_EQ(b.bar->GetThumbLength(), 100) << "a total of 0 leaves the thumb as made";
  b.bar->Resize(16, -20);  // no room: nothing happens
  EXPECT_EQ(b.bar->GetTrack()->GetHeight(), 100);
}

TEST(ScrollBar, ArrowButtonsOnlyOnTheirDirectionAndAtTheEnds) {
  Bar v;
  const ImageInfo up = v.scene.Picture("scroll_up"), down = v.scene.Picture("scroll_down");
  // A left button belongs to a horizontal bar, so a vertical one ignores the call and its first
  // place stays free for the up button.
  v.bar->CreateLeftButton(up);
  EXPECT_EQ(v.bar->GetFirstButton(), nullptr);
  v.bar->CreateUpButton(up);
  v.bar->CreateDownButton(down);
  v.bar->SetRange(0, 10, 100, -1);
  ASSERT_NE(v.bar->GetSecondButton(), nullptr);
  EXPECT_EQ(v.bar->GetFirstButton()->GetBottom(), 50);
  EXPECT_EQ(v.bar->GetSecondButton()->GetTop(), 150);
  // The buttons stand outside the track, one ending at 50 and the other starting at 150. Together
  // they add 32 to its 100.
  EXPECT_EQ(v.bar->GetTotalLength(), 132);
  v.bar->GetSecondButton()->FireClick();
  EXPECT_EQ(v.scene.Root()->Count(EVENT_SCROLL_DOWN), 1);
  // Resize takes the length with buttons included: 132 - 32 leaves the track at 100.
  v.bar->Resize(16, 132);  // the track takes what the buttons leave
  EXPECT_EQ(v.bar->GetTrack()->GetHeight(), 100);

  Bar h(0);
  h.bar->CreateUpButton(up);
  EXPECT_EQ(h.bar->GetFirstButton(), nullptr);
  h.bar->SetRange(0, 10, 1000, -1);
  EXPECT_EQ(h.bar->GetThumbLength(), 15);
  EXPECT_EQ(h.thumb()->GetLeft(), 1);
}

TEST(ScrollBar, ThumbPictureFramesFollowTheMouse) {
  Bar b;
  b.bar->SetThumbImage(b.scene.Picture("scroll_thumb_v"));
  b.bar->SetTrackImage(b.scene.Picture("scroll_track_v"));
  b.bar->SetPatternImage(b.scene.Picture("scroll_grip"));
  b.bar->SetRange(0, 25, 100, -1);
  // Frame 0 is at rest, 1 under the mouse and 2 pressed. A click goes back to 1, not 0, because
  // the mouse is still over the thumb until it leaves.
  const struct {
    int code, frame;
  } steps[] = {{SCROLLBAR_THUMB_ENTER, 1}, {SCROLLBAR_THUMB_DOWN, 2}, {SCROLLBAR_THUMB_CLICK, 1}, {SCROLLBAR_THUMB_LEAVE, 0}};
  for (const auto& s : steps) {
    b.bar->OnEvent(b.scene.Input(b.bar->GetId(), s.code, 50, 60));
    EXPECT_EQ(b.bar->GetThumbImage().frame, s.frame);
  }
  ASSERT_NE(b.bar->GetPattern(), nullptr);
  // The grip shares the thumb's centre, so it has to be placed again whenever the thumb is.
  EXPECT_EQ(b.bar->GetPattern()->GetY(), b.thumb()->GetY());
}

// A slider of the skin's 200 x 12 bar and 196 x 8 fill at (150, 100).
struct Slider {
  UiScene scene;
  CSliderObject* slider = nullptr;
  // Another fill name lets a test build the slider on a picture that does not exist.
  explicit Slider(const char* fill = "hslider_fill") {
    slider = scene.Add(new CSliderObject);
    slider->Create(scene.Picture("hslider_bar"), scene.Picture(fill), 0);
    slider->MoveTo(150, 100);
    slider->Show();
    slider->SetThumbImage(scene.Picture("slider_thumb"), scene.Root()->GetId());
    slider->EnableDrag(1);
  }
};

TEST(Slider, TimedMoveStepsToTheTargetThenReports) {
  constexpr int kDone = 7001;
  Slider s;
  EventRecord done;
  MakeEventRecord(&done, s.scene.Root()->GetId(), kDone, 0, 0);
  ASSERT_NE(s.slider->AnimateTo(0.05, 0.02, 100, &done), 0u);
  std::vector<double> seen;
  // Time runs in small slices so that each step's value is seen by itself, and the limit of 100
  // rounds ends the loop if the done event never comes.
  for (int i = 0; i < 100 && s.scene.Root()->Count(kDone) == 0; ++i) {
    const double before = s.slider->GetValue();
    s.scene.RunFor(10);
    if (s.slider->GetValue() != before) seen.push_back(s.slider->GetValue());
  }
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NEAR(seen[0], 0.02, 1e-9);
  EXPECT_NEAR(seen[1], 0.04, 1e-9);
  // The last step is cut short: 0.04 + 0.02 would pass the target, so the value is set to 0.05
  // itself and can be compared exactly.
  EXPECT_EQ(seen[2], 0.05);
  EXPECT_EQ(s.scene.Root()->Count(kDone), 1);
}

TEST(Slider, DragAndPressSetTheValueAndOutsideSetsWaitForTheRelease) {
  Slider s;
  CanvasObject* fill = s.slider->GetFill();
  // The fill is 196 wide and centred in the 200 wide bar, so it starts at 52, two pixels inside
  // the bar's left edge at 50.
  EXPECT_EQ(fill->GetLeft(), 52);
  s.slider->OnEvent(s.scene.Input(s.slider->GetId(), SLIDER_BAR_DOWN, 101, 100));
  // The press is measured from the fill's left edge, not the bar's: 101 - 52 = 49 pixels of 196, a
  // quarter.
  EXPECT_NEAR(s.slider->GetValue(), 49.0 / 196, 1e-9);
  EXPECT_NEAR(s.scene.Root()->Last(EVENT_SLIDER_POS)->values[0], 49.0 / 196, 1e-9);
  EXPECT_EQ(s.slider->GetThumb()->GetX(), 52 + 49) << "at the end of the fill";
  s.slider->OnEvent(s.scene.Input(s.slider->GetId(), SLIDER_THUMB_DRAG, 0, 0, 1000, 0));
  EXPECT_EQ(s.slider->GetValue(), 1.0);
  // EVENT_SLIDER_POS carries the fraction, while EVENT_SCROLL carries the filled length in pixels,
  // here the full 196.
  EXPECT_EQ(s.scene.Root()->Last(EVENT_SCROLL)->values[0], 196);
  s.slider->SetValue(0.25);
  EXPECT_EQ(s.slider->GetValue(), 1.0) << "ignored while dragging";
  // The thumb's click event ends the drag, and from here on SetValue is obeyed again.
  s.slider->OnEvent(s.scene.Input(s.slider->GetId(), SLIDER_THUMB_CLICK, 0, 0));
  s.slider->SetValue(7);
  EXPECT_EQ(s.slider->GetValue(), 1.0) << "capped";
  // The value was already 1.0 before the capped set, so this change to 0.0 is what shows that sets
  // work after the release.
  s.slider->SetValue(-3);
  EXPECT_EQ(s.slider->GetValue(), 0.0);
  s.slider->SetLabelText("50%", 0xFFFFFF, 0);
  EXPECT_NE(s.slider->GetLabel(), nullptr);
}

TEST(Slider, EmptyFillDoesNotDivideByZero) {
  Slider s("no_such_fill");
  // With no picture the fill has no width, and a press or drag measured against it would divide by
  // 0. The value stays 0.0, yet a scroll report is still sent and must hold a number.
  EXPECT_EQ(s.slider->GetFill()->GetWidth(), 0);
  s.slider->OnEvent(s.scene.Input(s.slider->GetId(), SLIDER_BAR_DOWN, 120, 100));
  s.slider->OnEvent(s.scene.Input(s.slider->GetId(), SLIDER_THUMB_DRAG, 0, 0, 30, 0));
  EXPECT_EQ(s.slider->GetValue(), 0.0);
  EXPECT_FALSE(std::isnan(s.scene.Root()->Last(EVENT_SCROLL)->values[0]));
}

}  // namespace
