// A real pointer in a real window: under an X server (xvfb-run, see
// input_x11.cmake) xdotool moves, clicks and drags in the engine host window
// and a scene object that subscribed to its input receives the events at the
// window's client coordinates. Skipped without a display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/input_module.h"
#include "engine/object_module.h"
#include "engine/orbilon_wnd.h"
#include "engine/scene_object.h"
#include "platform/clock.h"
#include "platform/pump.h"

namespace fs = std::filesystem;

namespace {

class Target : public SceneObject {
 public:
  struct Seen {
    int code;
    int x, y;
  };
  int OnEvent(const EventRecord* rec) override {
    if (!IsInputEvent(rec->code)) return SceneObject::OnEvent(rec);
    const auto* s = reinterpret_cast<const MouseState*>(rec->param2);
    seen.push_back({rec->code, s ? s->x : -1, s ? s->y : -1});
    return 1;  // drags are only recorded, the object stays where it is
  }
  bool Has(int code) const {
    for (const Seen& s : seen)
      if (s.code == code) return true;
    return false;
  }
  const Seen* Find(int code) const {
    for (const Seen& s : seen)
      if (s.code == code) return &s;
    return nullptr;
  }
  std::vector<Seen> seen;
};

// Pumps the window (and with it the engine timer) until the object has seen
// the code; false after a generous time-out.
bool PumpUntil(const Target& t, int code) {
  const uint32_t start = platform::TickCount();
  while (!t.Has(code)) {
    if (platform::TickCount() - start > 10000) return false;
    platform::PumpOnce(10);
  }
  return true;
}

void Xdotool(const std::string& args) {
  const std::string cmd = "xdotool " + args;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

TEST(InputX11, PointerMovesAndClicksReachASubscribedObject) {
  const char* display = std::getenv("DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (!display || !*display || (driver && std::string(driver) != "x11")) {
    GTEST_SKIP() << "no X display";
  }
  const fs::path dir = fs::path(testing::TempDir()) / ("input_x11_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  setenv("ZORP_HOME", dir.c_str(), 1);
  {
    COrbilonWnd wnd;
    ASSERT_TRUE(wnd.Create("input test", kWindowVisible, 0, platform::Rect{0, 0, 200, 150}, nullptr));
    wnd.StartEngine(nullptr, nullptr);
    auto* objects = dynamic_cast<ObjectModule*>(wnd.GetCore()->GetModule(MODULE_OBJECT));
    ASSERT_NE(objects, nullptr);
    ASSERT_NE(dynamic_cast<InputModule*>(wnd.GetCore()->GetModule(MODULE_INPUT)), nullptr);

    auto* target = new Target;  // owned by the object module from here on
    target->MoveTo(100, 75);
    target->SetSize(60, 40);  // 70..130 x 55..95
    target->Show();
    objects->AddObject(target, nullptr);
    for (int code : {EVENT_MOUSE_ENTER, EVENT_MOUSE_MOVE, EVENT_LBUTTON_DOWN, EVENT_LBUTTON_UP, EVENT_CLICK,
                     EVENT_DRAG, EVENT_MOUSE_LEAVE})
      target->SubscribeSelf(code);
    target->Update();
    // The listener hears the pointer enter and leave the window.
    auto* listener = new Target;
    listener->MoveTo(-1000, -1000);
    objects->AddObject(listener, nullptr);
    for (int code : {EVENT_WINDOW_ENTER, EVENT_WINDOW_LEAVE}) listener->SubscribeSelf(code);
    auto* input = dynamic_cast<InputModule*>(wnd.GetCore()->GetModule(MODULE_INPUT));
    input->SetListener(listener->GetId());
    for (int i = 0; i < 20; ++i) platform::PumpOnce(10);  // let the window map

    int sx = 0, sy = 0;
    wnd.GetWindow()->ClientToScreen(sx, sy);
    const auto at = [&](int x, int y) { return std::to_string(sx + x) + " " + std::to_string(sy + y); };

    Xdotool("mousemove --sync " + at(5, 5));
    Xdotool("mousemove --sync " + at(100, 75));
    ASSERT_TRUE(PumpUntil(*target, EVENT_MOUSE_ENTER));
    const Target::Seen* enter = target->Find(EVENT_MOUSE_ENTER);
    EXPECT_EQ(enter->x, 100);
    EXPECT_EQ(enter->y, 75);

    Xdotool("click 1");
    ASSERT_TRUE(PumpUntil(*target, EVENT_CLICK));
    EXPECT_TRUE(target->Has(EVENT_LBUTTON_DOWN));
    EXPECT_TRUE(target->Has(EVENT_LBUTTON_UP));

    // Press, drag off the object and release outside: drags, no second click.
    const size_t before = target->seen.size();
    Xdotool("mousedown 1");
    Xdotool("mousemove --sync " + at(110, 80));
    Xdotool("mousemove --sync " + at(180, 130));
    Xdotool("mouseup 1");
    ASSERT_TRUE(PumpUntil(*target, EVENT_MOUSE_LEAVE));
    int drags = 0, clicks = 0;
    for (size_t i = before; i < target->seen.size(); ++i) {
      drags += target->seen[i].code == EVENT_DRAG;
      clicks += target->seen[i].code == EVENT_CLICK;
    }
    EXPECT_GE(drags, 1);
    EXPECT_EQ(clicks, 0);
    const Target::Seen& leave = target->seen.back();
    EXPECT_EQ(leave.code, EVENT_MOUSE_LEAVE);
    EXPECT_EQ(leave.x, 180);
    EXPECT_EQ(leave.y, 130);

    // Out of the window and back, as the module's runs see it.
    ASSERT_TRUE(PumpUntil(*listener, EVENT_WINDOW_ENTER));
    Xdotool("mousemove --sync " + at(260, 200));
    ASSERT_TRUE(PumpUntil(*listener, EVENT_WINDOW_LEAVE));
    const size_t entered = listener->seen.size();
    Xdotool("mousemove --sync " + at(50, 50));
    const uint32_t start = platform::TickCount();
    while (listener->seen.size() == entered && platform::TickCount() - start < 10000) platform::PumpOnce(10);
    ASSERT_GT(listener->seen.size(), entered);
    EXPECT_EQ(listener->seen.back().code, EVENT_WINDOW_ENTER);
  }
  fs::remove_all(dir);
}

}  // namespace
