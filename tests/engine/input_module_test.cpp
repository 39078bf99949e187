// The input module between the host window's messages and subscribed scene
// objects: tables of pointer sequences with the events each object receives
// and in which order (hover, click, drag, double click, rest, modal rule),
// GBK byte pairing, focus, focus loss, disabled input, the cursor object,
// window enter and leave, and the pools that carry the events.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_core.h"
#include "engine/input_module.h"
#include "engine/object_module.h"
#include "engine/scene_object.h"
#include "engine/support/manual_core_clock.h"

namespace fs = std::filesystem;

namespace {

const std::map<int, const char*>& CodeNames() {
  static const std::map<int, const char*> names = {
      {EVENT_MOUSE_ENTER, "enter"},      {EVENT_MOUSE_LEAVE, "leave"},     {EVENT_MOUSE_MOVE, "move"},
      {EVENT_LBUTTON_DOWN, "ldown"},     {EVENT_LBUTTON_UP, "lup"},        {EVENT_CLICK, "click"},
      {EVENT_DRAG, "drag"},              {EVENT_RBUTTON_DOWN, "rdown"},    {EVENT_RBUTTON_UP, "rup"},
      {EVENT_RCLICK, "rclick"},          {EVENT_RDRAG, "rdrag"},           {EVENT_BUTTON_RELEASED, "released"},
      {EVENT_DOUBLE_CLICK, "dbl"},       {EVENT_MOUSE_REST, "rest"},       {EVENT_MOUSE_WAKE, "wake"},
      {EVENT_MBUTTON, "mbutton"},        {EVENT_WHEEL_UP, "wheelup"},      {EVENT_WHEEL_DOWN, "wheeldown"},
      {EVENT_KEY_DOWN, "keydown"},       {EVENT_KEY_UP, "keyup"},          {EVENT_CHAR, "char"},
      {EVENT_FIRST_INPUT, "first"},      {EVENT_INPUT_RESET, "reset"},     {EVENT_WINDOW_ENTER, "winenter"},
      {EVENT_WINDOW_LEAVE, "winleave"},  {EVENT_FOCUS_IN, "focusin"},      {EVENT_FOCUS_OUT, "focusout"},
  };
  return names;
}

// Logs every input event it receives as "<name> <code>" and keeps the last
// state copy.
class Probe : public SceneObject {
 public:
  Probe(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  int OnEvent(const EventRecord* rec) override {
    if (rec->code == EVENT_CURSOR_APPLY) {
      ++cursorApplied;
      return 1;
    }
    auto it = CodeNames().find(rec->code);
    if (it == CodeNames().end()) return SceneObject::OnEvent(rec);
    log_->push_back(name_ + " " + it->second);
    if (rec->param2 != 0 && rec->param1 == 0) last = *reinterpret_cast<const MouseState*>(rec->param2);
    lastParam1 = rec->param1;
    return 1;
  }
  MouseState last;
  std::intptr_t lastParam1 = 0;
  int cursorApplied = 0;

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

// An input module whose window check answers from the test.
class WindowedInput : public InputModule {
 public:
  bool inside = false;

 protected:
  bool QueryPointerInWindow(bool& in) override {
    in = inside;
    return true;
  }
};

class InputModuleTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) / ("input_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    setenv("ZORP_HOME", dir_.c_str(), 1);
    core_ = std::make_unique<GameCore>(&clock_);
    core_->Init(nullptr);
    objects_ = new ObjectModule;
    ASSERT_EQ(core_->LoadModule(objects_, true, false), ORBILON_RETURN_SUCCESS);
    input_ = new WindowedInput;
    ASSERT_EQ(core_->LoadModule(input_, true, true), ORBILON_RETURN_SUCCESS);
    objects_->SetCamera(100, 100);
    objects_->SetViewSize(200, 200);
    // The listener lies outside the view, so it is never hovered.
    listener_ = Add("L", -1000, -1000);
    a_ = Add("A", 40, 40);   // 20..60
    b_ = Add("B", 120, 40);  // 100..140
    input_->SetListener(listener_->GetId());
    Step(200);
    log_.clear();
  }
  void TearDown() override {
    core_->UnloadAllModules();
    core_.reset();
    fs::remove_all(dir_);
  }

  // A shown 40 x 40 object subscribed to every input code for itself.
  Probe* Add(const char* name, int x, int y) {
    auto* p = new Probe(&log_, name);
    p->MoveTo(x, y);
    p->SetSize(40, 40);
    p->Show();
    objects_->AddObject(p, nullptr);
    for (const auto& [code, text] : CodeNames()) p->SubscribeSelf(code);
    p->Update();
    return p;
  }
  // Lets the engine run for ms; the object module delivers what was posted.
  void Step(int ms) {
    clock_.ms += ms;
    core_->Run();
  }

  fs::path dir_;
  ManualCoreClock clock_;
  std::unique_ptr<GameCore> core_;
  ObjectModule* objects_ = nullptr;
  WindowedInput* input_ = nullptr;
  std::vector<std::string> log_;
  Probe* listener_ = nullptr;
  Probe* a_ = nullptr;
  Probe* b_ = nullptr;
};

enum class Act { Move, Down, Up, RDown, RUp, MDown, Wait, Modal };
struct Action {
  Act act;
  int x = 0, y = 0;
};
Action M(int x, int y) { return {Act::Move, x, y}; }
Action D(int x, int y) { return {Act::Down, x, y}; }
Action U(int x, int y) { return {Act::Up, x, y}; }
Action Wait(int ms) { return {Act::Wait, ms, 0}; }

struct Sequence {
  const char* name;
  std::vector<Action> actions;
  std::vector<std::string> events;
};

TEST_F(InputModuleTest, PointerSequencesGiveTheirEventsInOrder) {
  const std::vector<std::string> enterA = {"L move", "A enter", "A move"};
  const std::vector<std::string> pressA = {"L ldown", "A ldown"};
  const std::vector<std::string> clickA = {"L lup", "L released", "A lup", "A click", "A released", "A move"};
  const auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const std::vector<std::string> first = {"L first", "A first"};
  const Sequence cases[] = {
      {"press and release on an object",
       {M(30, 30), D(30, 30), U(30, 30)},
       join({enterA, first, pressA, clickA})},
      {"drag off and release outside: no click, the hover moves on release",
       {M(30, 30), D(30, 30), M(80, 30), M(110, 30), U(110, 30)},
       join({enterA, first, pressA,
             {"L drag", "A drag", "L drag", "A drag", "L lup", "L released", "A lup", "A leave", "B enter",
              "B move"}})},
      {"drag back inside: a click",
       {M(30, 30), D(30, 30), M(80, 30), M(50, 31), U(50, 31)},
       join({enterA, first, pressA, {"L drag", "A drag", "L drag", "A drag"}, clickA})},
      {"a one-pixel move with the button held is a drag; no move is nothing",
       {M(30, 30), D(30, 30), M(30, 30), M(31, 30)},
       join({enterA, first, pressA, {"L drag", "A drag"}})},
      {"second press at the same point: double click",
       {M(30, 30), D(30, 30), U(30, 30), Wait(300), D(30, 30)},
       join({enterA, first, pressA, clickA, {"L dbl", "A dbl"}})},
      {"a third quick press is a plain press",
       {M(30, 30), D(30, 30), U(30, 30), D(30, 30), U(30, 30), D(30, 30)},
       join({enterA, first, pressA, clickA, {"L dbl", "A dbl"}, clickA, pressA})},
      {"one pixel apart: two presses",
       {M(30, 30), D(30, 30), U(30, 30), M(31, 30), D(31, 30)},
       join({enterA, first, pressA, clickA, {"L move", "A move"}, pressA})},
      {"too slow: two presses, and the pointer rests in between",
       {M(30, 30), D(30, 30), U(30, 30), Wait(600), D(30, 30)},
       join({enterA, first, pressA, clickA, {"L rest", "A rest"}, pressA})},
      {"moving onto another object cancels the double click",
       {M(30, 30), D(30, 30), U(30, 30), M(110, 30), M(30, 30), D(30, 30)},
       join({enterA, first, pressA, clickA, {"L move", "A leave", "B enter", "B move"},
             {"L move", "B leave", "A enter", "A move"}, pressA})},
      {"rest and wake",
       {M(30, 30), Wait(700), M(31, 30)},
       join({enterA, {"L rest", "A rest", "L wake", "A wake", "L move", "A move"}})},
      {"right press, drag and release",
       {M(30, 30), {Act::RDown, 30, 30}, M(35, 30), {Act::RUp, 35, 30}},
       join({enterA,
             {"L rdown", "A rdown", "L rdrag", "A rdrag", "L rup", "L released", "A rup", "A rclick", "A released"}})},
      {"a modal object: the background and other objects reach only the listener",
       {{Act::Modal}, M(30, 30), M(150, 150), M(110, 30), D(110, 30)},
       join({enterA, {"L move", "A leave", "L move", "L first", "L ldown"}})},
  };
  for (const Sequence& s : cases) {
    SetUp();
    for (const Action& a : s.actions) {
      switch (a.act) {
        case Act::Move: input_->OnMouseMove(a.x, a.y, 0); break;
        case Act::Down: input_->OnLButtonDown(a.x, a.y, 0); break;
        case Act::Up: input_->OnLButtonUp(a.x, a.y, 0); break;
        case Act::RDown: input_->OnRButtonDown(a.x, a.y, 0); break;
        case Act::RUp: input_->OnRButtonUp(a.x, a.y, 0); break;
        case Act::MDown: input_->OnMButtonDown(a.x, a.y, 0); break;
        case Act::Wait: Step(a.x); break;
        case Act::Modal: input_->SetModalObject(a_->GetId()); break;
      }
      Step(11);
    }
    EXPECT_EQ(log_, s.events) << s.name;
    TearDown();
  }
  SetUp();  // for the fixture's own TearDown
}

TEST_F(InputModuleTest, StateCopiesCarryPositionDeltaAndButtons) {
  input_->OnMouseMove(30, 30, 0);
  input_->OnLButtonDown(30, 30, 0);
  input_->OnMouseMove(37, 26, 0);
  Step(11);
  EXPECT_EQ(a_->last.x, 37);
  EXPECT_EQ(a_->last.dx, 7);
  EXPECT_EQ(a_->last.dy, -4);
  EXPECT_EQ(a_->last.hovered, a_->GetId());
  EXPECT_TRUE(a_->last.flags & MOUSE_LBUTTON);
  input_->OnLButtonUp(37, 26, 0);
  input_->OnMButtonDown(37, 26, 0);
  Step(11);
  EXPECT_EQ(log_.back(), "A mbutton");
  EXPECT_EQ(a_->last.flags & (MOUSE_LBUTTON | MOUSE_MBUTTON), MOUSE_MBUTTON);
  MouseState copy;
  EXPECT_EQ(CopyMouseState(input_, &copy)->x, 37);

  // Delivered events and copies go back to the pools: nothing stays in use.
  for (int i = 0; i < 500; ++i) input_->OnMouseMove(30 + i % 3, 30, 0);
  Step(11);
  Step(101);  // the input module frees what was handed back
  EXPECT_EQ(input_->GetEventPool()->GetFree(), input_->GetEventPool()->GetTotal());
  EXPECT_EQ(input_->GetStatePool()->GetFree(), input_->GetStatePool()->GetTotal());
}

TEST_F(InputModuleTest, CharactersPairGbkBytesAndDropControlBytes) {
  a_->SetFocusable(true);
  input_->OnMouseMove(30, 30, 0);
  input_->OnLButtonDown(30, 30, 0);
  Step(11);
  log_.clear();
  struct Case {
    std::vector<uint32_t> bytes;
    std::vector<std::string> events;
    uint8_t first, second;
  };
  const Case cases[] = {
      {{0xB0, 0xA1}, {"L char", "A char"}, 0xB0, 0xA1},
      {{'a'}, {"L char", "A char"}, 'a', 0},
      {{0x0D}, {}, 0, 0},              // Enter comes as a key
      {{0x7F}, {}, 0, 0},              // not a lead byte
      {{0xB0, 0x0D, 'b'}, {"L char", "A char"}, 'b', 0},  // a lead without trail is dropped
  };
  for (const Case& c : cases) {
    log_.clear();
    for (uint32_t b : c.bytes) input_->OnChar(b, 1, 0);
    Step(11);
    EXPECT_EQ(log_, c.events) << std::hex << c.bytes[0];
    if (!c.events.empty()) {
      EXPECT_EQ(a_->last.character[0], c.first);
      EXPECT_EQ(a_->last.character[1], c.second);
    }
  }
  // Keys and the wheel go to the focus object; one event per wheel message.
  log_.clear();
  input_->OnKeyDown(13, 1, 0x1C);
  input_->OnMouseWheel(30, 30, -360, 0);
  input_->OnKeyUp(13, 1, 0x1C);
  Step(11);
  EXPECT_EQ(log_, (std::vector<std::string>{"L keydown", "A keydown", "L wheeldown", "A wheeldown", "L keyup",
                                            "A keyup"}));
  EXPECT_EQ(a_->last.keyUp, 13u);
  EXPECT_EQ(a_->last.keyDown, 0u);
  EXPECT_EQ(a_->last.keyFlags, 0x1Cu);
}

TEST_F(InputModuleTest, FocusFollowsPressesAndFocusLossResetsEverything) {
  a_->SetFocusable(true);
  input_->OnMouseMove(30, 30, 0);
  input_->OnLButtonDown(30, 30, 0);
  Step(11);
  EXPECT_EQ(input_->GetMouseState().focus, a_->GetId());
  EXPECT_TRUE(a_->GetFlags() & OBJ_FOCUSED);
  input_->OnMouseMove(50, 30, 0);
  Step(11);
  log_.clear();
  input_->OnKillFocus();
  Step(11);
  EXPECT_EQ(log_, (std::vector<std::string>{"L reset", "A reset", "A lup", "A leave", "A focusout"}));
  EXPECT_FALSE(a_->GetFlags() & OBJ_FOCUSED);
  EXPECT_EQ(input_->GetMouseState().x, 0);
  EXPECT_EQ(input_->GetMouseState().flags, 0u);
  // The next press is a first input again; pressing on empty space clears the focus.
  log_.clear();
  input_->OnMouseMove(30, 30, 0);
  input_->OnLButtonDown(30, 30, 0);
  input_->OnLButtonUp(30, 30, 0);
  input_->OnMouseMove(150, 150, 0);
  input_->OnLButtonDown(150, 150, 0);
  Step(11);
  EXPECT_EQ(log_.at(3), "L first");
  EXPECT_EQ(log_.back(), "A focusout");
  EXPECT_EQ(input_->GetMouseState().focus, 0);

  // A focus object that is hidden loses the focus at the next run.
  input_->OnMouseMove(30, 30, 0);
  input_->OnLButtonDown(30, 30, 0);
  input_->OnLButtonUp(30, 30, 0);
  Step(11);
  a_->Hide();
  Step(101);
  EXPECT_EQ(input_->GetMouseState().focus, 0);
}

TEST_F(InputModuleTest, DisabledInputSendsOnlyTheFirstInputOnce) {
  input_->OnMessage(MSG_DISABLE_INPUT, 0, 0);
  input_->OnMouseMove(30, 30, 0);
  input_->OnLButtonDown(30, 30, 0);
  input_->OnLButtonUp(30, 30, 0);
  input_->OnLButtonDown(30, 30, 0);
  input_->OnChar('a', 1, 0);
  Step(11);
  EXPECT_EQ(log_, (std::vector<std::string>{"L first"}));
  input_->OnMessage(MSG_ENABLE_INPUT, 0, 0);
  input_->OnMouseMove(30, 30, 0);
  Step(11);
  EXPECT_EQ(log_.back(), "A move");
}

TEST_F(InputModuleTest, ListenerSubscriptionsAndEventsOutsideTheInputRange) {
  // A subscription on the listener that turns moves into an event for B with
  // its own parameters.
  EventRecord rec;
  MakeEventRecord(&rec, b_->GetId(), EVENT_KEY_UP, 77, 5);
  input_->SubscribeListener(EVENT_MOUSE_MOVE, &rec);
  input_->OnMouseMove(150, 150, 0);
  Step(11);
  EXPECT_EQ(log_, (std::vector<std::string>{"L move", "B keyup"}));
  EXPECT_EQ(b_->lastParam1, 77);
  input_->UnsubscribeListener(EVENT_MOUSE_MOVE);
  log_.clear();
  input_->OnMouseMove(151, 150, 0);
  Step(11);
  EXPECT_TRUE(log_.empty());
  // Codes outside the range go to the target itself, once.
  EXPECT_EQ(input_->PostObjectEvent(EVENT_SHOW, a_->GetId()), 1);
  EXPECT_EQ(input_->PostObjectEvent(EVENT_CLICK, 0), 0);
  EXPECT_EQ(input_->PostObjectEvent(EVENT_CLICK, 9999), 0);
  Step(11);
  EXPECT_EQ(input_->SetListener(0), listener_->GetId());
}

TEST_F(InputModuleTest, TheCursorObjectAndWindowEnterAndLeave) {
  auto* cursor = new Probe(&log_, "C");
  cursor->SetName("object_cursor");
  objects_->AddObject(cursor, nullptr);
  input_->UpdateCursor();
  EXPECT_EQ(cursor->cursorApplied, 1);  // at once, not queued
  input_->ShowMouseCursor(false);
  input_->UpdateCursor();
  EXPECT_EQ(cursor->cursorApplied, 1);
  input_->ShowMouseCursor(true);

  input_->OnMouseMove(30, 30, 0);
  input_->inside = true;
  Step(101);
  Step(11);  // what the run posted is delivered next
  EXPECT_EQ(cursor->cursorApplied, 2);
  EXPECT_EQ(log_.back(), "L winenter");
  Step(101);
  Step(11);  // what the run posted is delivered next
  EXPECT_EQ(log_.back(), "L winenter");
  input_->inside = false;
  Step(101);
  Step(11);  // what the run posted is delivered next
  EXPECT_EQ(log_.back(), "A winleave");
  EXPECT_EQ(log_.at(log_.size() - 2), "L winleave");
}

TEST_F(InputModuleTest, AnObjectMovedUnderTheStillPointerBecomesHovered) {
  input_->OnMouseMove(180, 180, 0);
  Step(11);
  log_.clear();
  b_->MoveTo(180, 180);
  b_->Update();
  Step(101);
  Step(11);  // what the run posted is delivered next
  EXPECT_EQ(log_, (std::vector<std::string>{"L move", "B enter", "B move"}));
  b_->Hide();
  b_->Update();
  log_.clear();
  Step(101);
  Step(11);  // what the run posted is delivered next
  EXPECT_EQ(log_, (std::vector<std::string>{"L move", "B leave"}));
}

// The still pointer hovers T over A; before the next run T goes away (a
// board hidden, an object moved off), and a press at once must reach what
// lies under the pointer now, never T. Hidden without an update, T is still
// in the draw list, yet neither hovered nor pressed.
TEST_F(InputModuleTest, APressReachesWhatLiesUnderThePointerNowNeverWhatWentAway) {
  const struct {
    const char* name;
    void (*away)(Probe*);
  } cases[] = {
      {"hidden", [](Probe* t) { t->Hide(), t->Update(); }},
      {"hidden, not yet updated", [](Probe* t) { t->Hide(); }},
      {"moved off", [](Probe* t) { t->MoveTo(180, 180), t->Update(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Probe* t = Add("T", 40, 40);
    t->SetZ(a_->GetZ() + 1);
    t->Update();
    // A press on the bare view first: the session's first input is behind.
    input_->OnLButtonDown(180, 180, 0);
    input_->OnLButtonUp(180, 180, 0);
    input_->OnMouseMove(40, 40, 0);
    Step(11);
    ASSERT_EQ(input_->GetMouseState().hovered, t->GetId());
    log_.clear();
    c.away(t);
    input_->OnLButtonDown(40, 40, 0);
    input_->OnRButtonDown(40, 40, 0);
    Step(11);
    EXPECT_EQ(input_->GetMouseState().hovered, a_->GetId());
    EXPECT_EQ(log_, (std::vector<std::string>{"T leave", "A enter", "A move", "L ldown", "A ldown", "L rdown", "A rdown"}));
    TearDown();
  }
  SetUp();  // for the fixture's own TearDown
}

// An odd-sized window, as the host sets it up: the view starts at -1, so
// client pixel x shows view pixel x - 1. The pointer reaches the objects in
// view pixels, and the hit test meets what is drawn under the pointer.
TEST_F(InputModuleTest, InOddWindowsThePointerMeetsWhatIsDrawnUnderIt) {
  objects_->SetCamera(201 / 2, 199 / 2);
  objects_->SetViewSize(201, 199);
  ASSERT_EQ(objects_->GetViewRect(), (ViewRect{-1, -1, 200, 198}));
  Step(11);
  const struct {
    int clientX, clientY;
    Probe* hovered;
  } cases[] = {
      {20, 30, nullptr},  // view 19: left of A (20..60)
      {21, 30, a_},       // view 20: A's first column
      {60, 60, a_},       // view 59, 59: A's last pixel
      {61, 30, nullptr},  // view 60
      {40, 61, nullptr},  // view row 60
  };
  for (const auto& c : cases) {
    input_->OnMouseMove(c.clientX, c.clientY, 0);
    Step(11);
    EXPECT_EQ(objects_->HitTest(c.clientX, c.clientY), c.hovered) << c.clientX << "," << c.clientY;
    EXPECT_EQ(input_->GetMouseState().hovered, c.hovered ? c.hovered->GetId() : 0) << c.clientX << "," << c.clientY;
    EXPECT_EQ(input_->GetMouseState().x, c.clientX - 1);
    EXPECT_EQ(input_->GetMouseState().y, c.clientY - 1);
  }
  input_->OnMouseMove(21, 21, 0);
  Step(11);
  EXPECT_EQ(a_->last.x, 20);
  EXPECT_EQ(a_->last.y, 20);
  log_.clear();
  input_->OnLButtonDown(21, 21, 0);
  input_->OnLButtonUp(21, 21, 0);
  Step(11);
  EXPECT_NE(std::find(log_.begin(), log_.end(), "A click"), log_.end());
  // The runs bring the still pointer's hover up to date on the same pixel:
  // A hidden and shown again under it is hovered again.
  a_->Hide();
  a_->Update();
  Step(101);
  Step(11);
  EXPECT_EQ(input_->GetMouseState().hovered, 0);
  a_->Show();
  a_->Update();
  Step(101);
  Step(11);
  EXPECT_EQ(input_->GetMouseState().hovered, a_->GetId());
  EXPECT_EQ(input_->GetMouseState().x, 20);
  EXPECT_EQ(input_->GetMouseState().y, 20);
}

TEST(InputModuleAlone, WithoutTheObjectModuleNothingIsPosted) {
  GameCore core;
  auto* input = new InputModule;
  ASSERT_EQ(core.LoadModule(input, true, true), ORBILON_RETURN_SUCCESS);
  input->OnMouseMove(3, 4, 0);
  input->OnLButtonDown(3, 4, 0);
  input->OnChar(0xB0, 1, 0);
  EXPECT_EQ(input->PostObjectEvent(EVENT_CLICK, 1), 0);
  EXPECT_EQ(input->SetFocusObject(1), 0);
  EXPECT_FALSE(input->HitTestObject(3, 4, 1));
  EXPECT_EQ(input->GetMouseState().x, 3);
  EXPECT_EQ(core.GetPostedCount(), 0u);
  EXPECT_EQ(input->GetModuleID(), MODULE_INPUT);
  EXPECT_EQ(input->OnMessage(12345, 0, 0), 1);
}

}  // namespace
