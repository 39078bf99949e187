// Buttons as the input module drives them: the frame each event shows, when
// the click is sent, checked and disabled buttons, the Enter key, check
// boxes and text buttons, and a missing picture.
#include "ui/button_object.h"

#include <gtest/gtest.h>

#include "engine/canvas_object.h"
#include "engine/sprite_object.h"
#include "ui/support/ui_scene.h"
#include "ui/check_box_object.h"
#include "ui/text_button_object.h"
#include "ui/ui_events.h"

namespace {

using ui_test::UiScene;

constexpr int kClicked = 5001;

// One scene with one shown button whose click event goes to the scene's root. The root counts what
// it receives, so a test sends input and then reads the count.
struct ButtonFixture {
  UiScene scene;
  CButtonObject* button = nullptr;
  // The flags go straight to Create, so a test picks the behaviour and keeps the same picture,
  // position and click event. The event record is local and is gone before the first Send.
  explicit ButtonFixture(int flags = 0) {
    button = scene.Add(new CButtonObject);
    const ImageInfo image = scene.Picture("btn_ok");
    EventRecord click;
    MakeEventRecord(&click, scene.Root()->GetId(), kClicked, 0, 0);
    button->Create(&image, &click, flags, 0);
    // The position is the centre: an 80 x 30 picture at (100, 50) spans 100 - 40 to 100 + 40 and
    // 50 - 15 to 50 + 15.
    button->MoveTo(100, 50);  // 60..140 x 35..65
    button->Show();
    button->Update();
  }
  // Calls the handler directly, without routing or hit testing, so an event arrives even when the
  // pointer lies outside or input is disabled. The default point is the button's centre.
  void Send(int code, int x = 100, int y = 50, unsigned key = 0) {
    button->OnEvent(scene.Input(button->GetId(), code, x, y, 0, 0, key));
  }
  // The total since the scene was built. It is not reset between steps, so expectations are
  // running totals.
  int Clicks() const { return scene.Root()->Count(kClicked); }
};

TEST(Button, FramesAndClicksFollowThePointer) {
  // Each step: the event, where it happens, the frame then shown, the clicks so far.
  const struct {
    int code, x;
    int frame, clicks;
  } steps[] = {
      {EVENT_MOUSE_ENTER, 100, CButtonObject::kFrameHover, 0},
      {EVENT_LBUTTON_DOWN, 100, CButtonObject::kFramePressed, 0},
      {EVENT_CLICK, 100, CButtonObject::kFrameHover, 1},    // released over the image
      {EVENT_LBUTTON_DOWN, 100, CButtonObject::kFramePressed, 1},
      {EVENT_CLICK, 200, CButtonObject::kFramePressed, 1},  // released outside: no click
      {EVENT_MOUSE_LEAVE, 200, CButtonObject::kFrameNormal, 1},
  };
  ButtonFixture f;
  EXPECT_EQ(f.button->GetBody(), f.button->GetImage());
  EXPECT_EQ(f.button->GetWidth(), 80);
  EXPECT_EQ(f.button->GetObjectType(), OBJECT_IMAGE_BUTTON);
  // The steps share one button and each starts from the state the last one left, so their order
  // matters. The release at x = 200 misses 60..140 and keeps the pressed frame until the leave
  // clears it.
  for (const auto& s : steps) {
    f.Send(s.code, s.x);
    EXPECT_EQ(f.button->GetFrame(), s.frame) << s.code << " at " << s.x;
    EXPECT_EQ(f.Clicks(), s.clicks) << s.code << " at " << s.x;
  }
}

TEST(Button, FireOnPressSendsOnTheDownOnly) {
  ButtonFixture f(BUTTON_FIRE_ON_PRESS);
  f.Send(EVENT_LBUTTON_DOWN);
  EXPECT_EQ(f.Clicks(), 1);
  // This release is over the image and would click a default button. The total staying at 1 shows
  // that a press and its release don't count twice.
  f.Send(EVENT_CLICK);
  EXPECT_EQ(f.Clicks(), 1);
}

TEST(Button, CheckedKeepsPressedThroughEnterAndLeave) {
  ButtonFixture f;
  f.button->SetCheck(1);
  EXPECT_EQ(f.button->IsChecked(), 1);
  f.Send(EVENT_MOUSE_ENTER);
  f.Send(EVENT_MOUSE_LEAVE);
  EXPECT_EQ(f.button->GetFrame(), CButtonObject::kFramePressed);
  // The leave was the last mouse event, so unchecking has to fall back to the normal frame.
  f.button->SetCheck(0);
  EXPECT_EQ(f.button->GetFrame(), CButtonObject::kFrameNormal) << "the mouse is not over it";
}

TEST(Button, DisabledShowsItsFrameAndIgnoresTheMouse) {
  ButtonFixture f;
  f.button->Enable(0);
  EXPECT_EQ(f.button->GetFrame(), CButtonObject::kFrameDisabled);
  EXPECT_FALSE(f.button->IsInputEnabled());
  // These go past the input switch to the handler itself, which has to refuse them. The enter must
  // not be remembered either, or enabling would bring up the hover frame.
  for (int code : {EVENT_MOUSE_ENTER, EVENT_LBUTTON_DOWN, EVENT_CLICK}) f.Send(code);
  EXPECT_EQ(f.button->GetFrame(), CButtonObject::kFrameDisabled);
  EXPECT_EQ(f.Clicks(), 0);
  f.button->Enable(1);
  EXPECT_EQ(f.button->GetFrame(), CButtonObject::kFrameNormal) << "enabled away from the mouse";
  EXPECT_TRUE(f.button->IsInputEnabled());
}

TEST(Button, EnterClicksOnlyAFocusableButton) {
  ButtonFixture plain;
  plain.Send(EVENT_KEY_DOWN, 0, 0, kKeyEnter);
  // Without the flag the button holds no subscription for key events.
  EXPECT_TRUE(plain.button->FindSubscription(EVENT_KEY_DOWN) == nullptr);
  ButtonFixture focusable(BUTTON_FOCUSABLE);
  EXPECT_TRUE(focusable.button->IsFocusable());
  focusable.Send(EVENT_KEY_DOWN, 0, 0, 'A');
  EXPECT_EQ(focusable.Clicks(), 0);
  // The point (0, 0) is outside the button, yet Enter clicks: a key press is not tested against
  // the image as a mouse release is.
  focusable.Send(EVENT_KEY_DOWN, 0, 0, kKeyEnter);
  EXPECT_EQ(focusable.Clicks(), 1);
}

TEST(Button, BodyForwardingAndRebinding) {
  UiScene scene;
  auto* control = scene.Add(new CButtonObject);
  EXPECT_EQ(control->GetBody(), control) << "no body yet";
  CanvasObject* a = control->CreateCanvas(10, 10, 0xFF00FF);
  CanvasObject* b = control->CreateCanvas(20, 20, 0xFF00FF);
  a->MoveTo(5, 5);
  // With the size linked and the position not, the width follows the canvas while x stays
  // different from the 5 given to it.
  control->SetBody(a, LINK_SIZE);  // no LINK_MOVE: x is the control's own
  EXPECT_EQ(control->GetWidth(), a->GetWidth());
  EXPECT_NE(control->GetX(), a->GetX());
  control->SetBody(b, LINK_FOLLOW_ALL);
  EXPECT_EQ(control->GetBody(), b);
  // The qualified call runs the base class version on the control itself, bypassing any override.
  EXPECT_FALSE(control->SceneObject::HasChild(a->GetId())) << "the first body is unlinked";
  EXPECT_TRUE(a->IsRegistered()) << "and stays registered";
  EXPECT_TRUE(control->SceneObject::GetFlags() & OBJ_MOUSE_TRANSPARENT);
}

TEST(Button, MissingPictureStillWorks) {
  UiScene scene;
  auto* button = scene.Add(new CButtonObject);
  const ImageInfo none = scene.Picture("no_such_picture");
  EventRecord click;
  MakeEventRecord(&click, scene.Root()->GetId(), kClicked, 0, 0);
  button->Create(&none, &click, 0, OBJ_PIXEL_HIT);
  button->SetText("确定", 0, 12);
  // Fires without a mouse event, so the click doesn't depend on a picture to hit.
  button->FireClick();
  EXPECT_EQ(scene.Root()->Count(kClicked), 1);
  // Lets the scene run with the pictureless button in it; getting through is the check.
  scene.RunFor(50);
}

TEST(CheckBox, TogglesAndPostsEachTime) {
  constexpr int kOn = 6001, kOff = 6002;
  UiScene scene;
  auto* box = scene.Add(new CCheckBoxObject);
  const ImageInfo image = scene.Picture("check_box");
  EXPECT_EQ(box->Create(&image, 0), 0);
  EventRecord on, off;
  box->SetCheckedEvent(MakeEventRecord(&on, scene.Root()->GetId(), kOn, 0, 0));
  box->SetUncheckedEvent(MakeEventRecord(&off, scene.Root()->GetId(), kOff, 0, 0));
  auto* sprite = dynamic_cast<SpriteObject*>(box->GetBody());
  box->OnEvent(scene.Input(box->GetId(), EVENT_LBUTTON_DOWN, 0, 0));
  EXPECT_EQ(box->IsChecked(), 1);
  EXPECT_EQ(sprite->GetFrame(), 1);
  box->SetCheck(1);  // already checked: posts again
  box->OnEvent(scene.Input(box->GetId(), EVENT_LBUTTON_DOWN, 0, 0));
  EXPECT_EQ(sprite->GetFrame(), 0);
  // Runs the scene before counting. The first press and the repeated SetCheck(1) give two on
  // events, the second press one off event.
  scene.RunFor(50);
  EXPECT_EQ(scene.Root()->Count(kOn), 2);
  EXPECT_EQ(scene.Root()->Count(kOff), 1);
}

TEST(TextButton, StatesDrawDistinctLooksAndClickInside) {
  UiScene scene;
  auto* button = scene.Add(new CTextButtonObject);
  EventRecord click;
  MakeEventRecord(&click, scene.Root()->GetId(), kClicked, 0, 0);
  CanvasObject* canvas = button->Create("开始", 60, 24, 12, 0xFFFFFF, 0x000000, &click);
  ASSERT_NE(canvas, nullptr);
  button->MoveTo(50, 50);  // 20..80 x 38..62
  std::vector<std::vector<uint32_t>> looks;
  const auto snapshot = [&] {
    // Copies all 60 x 24 = 1440 pixels, because later states redraw the same canvas and would
    // change a look kept by pointer.
    looks.emplace_back(canvas->GetPixels(), canvas->GetPixels() + 60 * 24);
  };
  snapshot();
  button->OnEvent(scene.Input(button->GetId(), EVENT_MOUSE_ENTER, 50, 50));
  snapshot();
  button->OnEvent(scene.Input(button->GetId(), EVENT_LBUTTON_DOWN, 50, 50));
  snapshot();
  button->Enable(0);
  snapshot();
  // Compares each pair once: four looks make six pairs, and starting j at i + 1 avoids comparing a
  // look with itself.
  for (size_t i = 0; i < looks.size(); ++i)
    for (size_t j = i + 1; j < looks.size(); ++j) EXPECT_NE(looks[i], looks[j]) << i << " vs " << j;
  EXPECT_EQ(canvas->GetPixel(0, 0), 0u) << "normal border in the border colour";
  button->Enable(1);
  // No new press is sent after enabling; the release position decides. x = 200 is outside 20..80
  // and adds nothing, x = 50 is inside and counts.
  button->OnEvent(scene.Input(button->GetId(), EVENT_CLICK, 200, 50));
  EXPECT_EQ(scene.Root()->Count(kClicked), 0);
  button->OnEvent(scene.Input(button->GetId(), EVENT_CLICK, 50, 50));
  EXPECT_EQ(scene.Root()->Count(kClicked), 1);
  EXPECT_EQ(button->GetText(), "开始");
}

}  // namespace
