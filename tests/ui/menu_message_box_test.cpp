// Menus, the message box and the event queue: the menu's canvas and entry
// places, hiding on focus loss, the countdown and its single answer, and a
// queue that keeps moving past events nobody receives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/canvas_object.h"
#include "engine/object_module.h"
#include "ui/event_queue_object.h"
#include "ui/menu_item_object.h"
#include "ui/menu_object.h"
#include "ui/message_box_object.h"
#include "ui/support/ui_scene.h"
#include "ui/system_boxes.h"
#include "ui/text_button_object.h"
#include "ui/ui_events.h"

namespace {

using ui_test::UiScene;

constexpr int kOk = 8001, kCancel = 8002;

// The canvas adds a 2-pixel border on each side: 80 + 4 = 84 wide, and three rows of 12 plus 4 =
// 40 high.
TEST(Menu, ThreeEntriesMakeAnEightyFourByFortyCanvas) {
  UiScene scene;
  auto* menu = scene.Add(new CMenuObject);
  menu->Create(80, 12, 12, 0xF0F8FF);
  menu->MoveTo(100, 100);
  menu->Show();
  EXPECT_EQ(menu->ItemAt(0), nullptr);
  EventRecord click;
  for (const char* text : {"查看资料", "加为好友", "踢出"})
    menu->AddItem(text, MakeEventRecord(&click, scene.Root()->GetId(), 9000, 0, 0), 0);
  auto* canvas = dynamic_cast<CanvasObject*>(menu->GetBody());
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->GetPixelWidth(), 84);
  EXPECT_EQ(canvas->GetPixelHeight(), 40);
  EXPECT_EQ(menu->GetWidth(), 84);
  // Entries are placed by their centre: past the 2-pixel border, then half of a 12-pixel row.
  EXPECT_EQ(menu->ItemAt(0)->GetY() - canvas->GetTop(), 2 + 6);
  EXPECT_EQ(menu->ItemAt(2)->GetY() - menu->ItemAt(0)->GetY(), 24);
  EXPECT_EQ(menu->ItemAt(0)->GetX(), 100);
  EXPECT_EQ(menu->ItemAt(3), nullptr);
  EXPECT_EQ(menu->ItemAt(-1), nullptr);
  EXPECT_EQ(menu->FindItem("踢出"), menu->ItemAt(2));
  // The whole text must match; a leading part finds nothing.
  EXPECT_EQ(menu->FindItem("踢"), nullptr);
  // All three entries send the same code, so the count proves that one click sends one event, not
  // which entry sent it.
  menu->ItemAt(1)->OnEvent(scene.Input(0, EVENT_CLICK, 100, menu->ItemAt(1)->GetY()));
  EXPECT_EQ(scene.Root()->Count(9000), 1);
  // Losing the focus hides the menu, its entries with it.
  scene.Fire(menu, EVENT_FOCUS_OUT, 0, 0);
  scene.RunFor(30);
  EXPECT_FALSE(menu->IsShown());
  EXPECT_FALSE(menu->ItemAt(0)->IsShown());
}

TEST(Menu, EmptyMenuHidesAndHostileSizesMakeNothingBad) {
  UiScene scene;
  auto* menu = scene.Add(new CMenuObject);
  menu->Create(-80, -12, 12, 0xFFFFFF);
  menu->Show();
  // A layout with no entries hides the menu even though Show was called just before.
  menu->Layout();
  EXPECT_FALSE(menu->IsShown());
  menu->AddItem("x", nullptr, 0);
  // The negative width from Create is held at 0.
  EXPECT_EQ(menu->GetItemWidth(), 0);
  scene.RunFor(30);
}

// A message box in a scene of its own, whose root receives and counts both answers. The scene
// removes the box once an answer has faded it out, so tests that run past that point must not
// touch the box pointer again.
struct Box {
  UiScene scene;
  CMessageBoxObject* box = nullptr;
  Box(int seconds, bool ok = true, bool cancel = true) {
    box = scene.Add(new CMessageBoxObject);
    // These records end with the constructor while the answers are sent much later, so the box has
    // to keep its own copies.
    EventRecord okEvent, cancelEvent;
    MakeEventRecord(&okEvent, scene.Root()->GetId(), kOk, 0, 0);
    MakeEventRecord(&cancelEvent, scene.Root()->GetId(), kCancel, 0, 0);
    // A null event means that button is not made, which is why the OK button is checked before it
    // is moved below.
    box->Create(300, 120, ok ? &okEvent : nullptr, cancel ? &cancelEvent : nullptr, seconds);
    box->MoveTo(160, 120);
    box->Show();
    if (box->GetOkButton() != nullptr) box->GetOkButton()->MoveTo(110, 160);
    box->Update();
  }
  int Answers() const { return scene.Root()->Count(kOk) + scene.Root()->Count(kCancel); }
};

TEST(MessageBox, CountsDownOncePerSecondAndCancelsOneSecondAfterZero) {
  Box b(5);
  ASSERT_NE(b.box->GetCountdownLabel(), nullptr);
  // Kept because the box is gone by the end; only a lookup by id can then show that it was
  // removed.
  const int id = b.box->GetId();
  std::string shown = std::to_string(b.box->GetSecondsLeft());
  b.scene.RunFor(500);  // samples half-way between ticks
  // Samples fall at 1.5 s, 2.5 s and so on up to 5.5 s, each one tick further on: 4, 3, 2, 1, 0.
  // Zero itself does not answer yet; the sixth tick, before 6.5 s, sends Cancel.
  for (int s = 0; s < 5; ++s) {
    b.scene.RunFor(1000);
    shown += std::to_string(b.box->GetSecondsLeft());
    EXPECT_EQ(b.Answers(), 0);
  }
  EXPECT_EQ(shown, "543210");
  b.scene.RunFor(1000);
  EXPECT_EQ(b.scene.Root()->Count(kCancel), 1);
  EXPECT_EQ(b.Answers(), 1);
  b.scene.RunFor(3000);
  EXPECT_EQ(b.scene.Objects()->GetObject(id), nullptr) << "faded out and removed";
  EXPECT_EQ(b.Answers(), 1);
}

TEST(MessageBox, AnOkAnswerStopsTheCountdownSoItAnswersOnce) {
  Box b(2);
  b.scene.RunFor(500);
  b.box->GetOkButton()->OnEvent(b.scene.Input(0, EVENT_CLICK, 110, 160));
  // Short enough that the box is still fading, so the tick and the Cancel click below reach a live
  // object that has already answered.
  b.scene.RunFor(100);
  EXPECT_EQ(b.scene.Root()->Count(kOk), 1);
  // The fade takes ten intervals; a tick that came during it would have
  // counted down and answered Cancel as well.
  EventRecord tick;
  b.box->OnEvent(MakeEventRecord(&tick, b.box->GetId(), EVENT_MSGBOX_TICK, 0, 0));
  b.box->GetCancelButton()->OnEvent(b.scene.Input(0, EVENT_CLICK, 210, 160));
  // Well past the 2-second countdown, so a timer left running would have answered by now.
  b.scene.RunFor(5000);
  EXPECT_EQ(b.Answers(), 1);
  EXPECT_EQ(b.scene.Objects()->GetEventCount(), 0) << "no countdown left running";
}

TEST(MessageBox, SecondsAreCappedAndALabelWithoutOkStaysUnplaced) {
  Box capped(150);
  // 150 seconds are cut to 99, and the countdown then runs down from there.
  EXPECT_EQ(capped.box->GetSecondsLeft(), 99);
  capped.scene.RunFor(1100);
  EXPECT_EQ(capped.box->GetSecondsLeft(), 98);
  const double labelX = capped.box->GetCountdownLabel()->GetX();
  EXPECT_EQ(labelX - capped.box->GetX(), 40 + 20 + 5) << "5 pixels right of the OK button";

  Box noOk(3, false, true);
  EXPECT_EQ(noOk.box->GetOkButton(), nullptr);
  EXPECT_EQ(noOk.box->GetCountdownLabel()->GetX(), noOk.box->GetX()) << "only moved with the box";
  Box none(0, false, false);
  EXPECT_EQ(none.box->GetCountdownLabel(), nullptr);
  EXPECT_EQ(none.box->GetExtra(), 0);
}

// Receives the queue's events and asks for the next at once, as the game
// frame does; keeps what each data block said.
class Receiver : public GameObject {
 public:
  CEventQueueObject* queue = nullptr;
  std::vector<std::string> got;
  int OnEvent(const EventRecord* rec) override {
    // Only codes 100 to 200 carry a data block; other events go to the base class, which must not
    // have its parameters read as a pointer.
    if (rec->code < 100 || rec->code > 200) return GameObject::OnEvent(rec);
    // The block is copied with its explicit length, so it needs no terminating zero. The copy must
    // come before the free below, since the receiver owns the block.
    got.emplace_back(reinterpret_cast<const char*>(rec->param1), static_cast<size_t>(rec->param2));
    std::free(reinterpret_cast<void*>(rec->param1));
    // Asking from inside the handler means the queue must already have let go of the current event
    // when it delivers it.
    if (next) queue->Next();
    return 1;
  }
  bool next = false;
};

TEST(EventQueue, OneAtATimeWithPrivateCopies) {
  UiScene scene;
  auto* queue = scene.Add(new CEventQueueObject);
  auto* receiver = scene.Add(new Receiver);
  receiver->queue = queue;
  for (const char* text : {"one", "two", "three"}) {
    std::string copy = text;  // freed right after the call
    EXPECT_EQ(queue->Post(receiver->GetId(), 100, copy.data(), static_cast<uint32_t>(copy.size())), 1);
  }
  // The first post goes straight out and makes the queue busy; the other two wait until Next is
  // called.
  scene.RunFor(50);
  EXPECT_EQ(receiver->got, (std::vector<std::string>{"one"}));
  EXPECT_EQ(queue->Next(), 1);
  scene.RunFor(50);
  EXPECT_EQ(receiver->got.size(), 2u);
  receiver->next = true;
  EXPECT_EQ(queue->Next(), 1);
  scene.RunFor(50);
  EXPECT_EQ(receiver->got.back(), "three");
  // The receiver already called Next while handling "three" and found nothing, so the queue is
  // idle and has nothing to send.
  EXPECT_EQ(queue->Next(), 0);
  EXPECT_FALSE(queue->IsBusy());
}

TEST(EventQueue, ARefusedPostFreesItsDataAndTheQueueMovesOn) {
  UiScene scene;
  auto* queue = scene.Add(new CEventQueueObject);
  auto* receiver = scene.Add(new Receiver);
  receiver->queue = queue;
  // Marked busy first so that all four posts queue up; otherwise the first would be tried at once.
  queue->SetBusy();
  queue->Post(987654, 100, "lost", 4);  // no such object
  queue->Post(receiver->GetId(), 0, "no code", 7);
  queue->Post(receiver->GetId(), 101, "kept", 4);
  queue->Post(receiver->GetId(), 102, "after", 5);
  // One call passes over both refused events, the unknown receiver and the code 0, and returns 1
  // for "kept", the first that could be sent.
  EXPECT_EQ(queue->Next(), 1);
  scene.RunFor(50);
  EXPECT_EQ(receiver->got, (std::vector<std::string>{"kept"}));
  EXPECT_TRUE(queue->IsBusy());
  EXPECT_EQ(queue->QueuedCount(), 1u) << "the last one waits, and is freed with the queue";
  EXPECT_EQ(queue->Next(), 1);
  scene.RunFor(50);
  EXPECT_EQ(receiver->got.back(), "after");
  EXPECT_EQ(queue->Next(), 0);
  // Refused with nothing behind it: idle again, so the next post goes out.
  queue->Post(987654, 100, nullptr, 0);
  EXPECT_FALSE(queue->IsBusy());
  queue->Post(receiver->GetId(), 103, "x", 1);
  scene.RunFor(50);
  EXPECT_EQ(receiver->got.back(), "x");
}

}  // namespace

namespace {

// Finds a box through the parents of the drawn objects. With several boxes the last one in the
// draw list wins; with none the result is null.
CMessageBoxObject* LastBox(UiScene& scene) {
  CMessageBoxObject* found = nullptr;
  for (SceneObject* o : scene.Objects()->GetDrawList())
    if (auto* box = dynamic_cast<CMessageBoxObject*>(o->GetParent())) found = box;
  return found;
}

TEST(ShowMessageBox, SizesToTheTextAndPlacesButtonsAndCountdown) {
  InstallSystemBoxes();
  UiScene scene(640, 480);
  EventRecord ok, cancel;
  MakeEventRecord(&ok, scene.Root()->GetId(), kOk, 0, 0);
  MakeEventRecord(&cancel, scene.Root()->GetId(), kCancel, 0, 0);
  EXPECT_NE(scene.Root()->ShowMessageBox("确定要离开吗？", &ok, &cancel, 0), 0u);
  CMessageBoxObject* box = LastBox(scene);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetWidth(), 200);
  EXPECT_EQ(box->GetHeight(), 70 + 15);
  EXPECT_EQ(box->GetX(), 320);
  EXPECT_EQ(box->GetOkButton()->GetX(), 320 - 40 - 10);
  EXPECT_EQ(box->GetCancelButton()->GetX(), 320 + 40 + 10);
  // The box is placed by its centre, so this is 20 pixels above its bottom edge: 85 / 2 is 42 in
  // whole numbers, 22 below the centre.
  EXPECT_EQ(box->GetOkButton()->GetY(), box->GetY() + 85 / 2 - 20);
  scene.RunFor(500);
  EXPECT_EQ(box->GetAlpha(), 1.0);

  UiScene tall(640, 480);
  // The empty line counts too, making 12 lines and a height of 70 + 180 = 250. The width starts at
  // 200 and grows by 50 to match.
  tall.Root()->ShowMessageBox("一\n二\n三\n四\n五\n六\n七\n八\n九\n十\n\n十二", nullptr, &cancel, 5);
  box = LastBox(tall);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetWidth(), 250) << "one step of 50 and no longer taller than wide";
  EXPECT_EQ(box->GetHeight(), 70 + 12 * 15);
  // A single button sits in the middle instead of keeping its place in the pair.
  EXPECT_EQ(box->GetCancelButton()->GetX(), box->GetX());
  EXPECT_EQ(box->GetCountdownLabel()->GetX(), box->GetX() + 10);
  EXPECT_EQ(box->GetCountdownLabel()->GetY(), box->GetCancelButton()->GetY());
  // Nothing is checked here; the details only have to open and run for 100 ms beside the box that
  // is still counting down.
  tall.Root()->ShowSystemDetails();
  tall.RunFor(100);
}

}  // namespace
