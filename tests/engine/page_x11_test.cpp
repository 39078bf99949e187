// The root page and the cursor object in a real window: under an X server
// (xvfb-run, see page_x11.cmake) xdotool resizes the engine host window and
// the root page's layout hook gets the new view; the cursor events set the
// desktop's hand and arrow when the cursor object has no cursors of its own,
// and its own ones when it has. Skipped without a display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/cursor_object.h"
#include "engine/input_module_events.h"
#include "engine/object_module.h"
#include "engine/orbilon_wnd.h"
#include "engine/page_object.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "platform/window.h"

namespace fs = std::filesystem;

namespace {

// A root page that keeps the rectangle of each layout in itself, so the list can be read just as
// long as the window's engine keeps the page alive.
class LayoutPage : public CPageObject {
 public:
  int OnLayout() override {
    PageRect r;
    layouts.push_back(*GetRect(&r));
    return 0;
  }
  // Searches the whole history, since a real window may go through other sizes before or after the
  // wanted one.
  bool Saw(const PageRect& r) const {
    for (const PageRect& l : layouts)
      if (l == r) return true;
    return false;
  }
  std::vector<PageRect> layouts;
};

// Needs a non-empty DISPLAY and a video driver that is either unset or exactly "x11"; with the
// dummy driver the tests skip even under an X server.
bool HaveDisplay() {
  const char* display = std::getenv("DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return display && *display && (!driver || std::string(driver) == "x11");
}

class PageX11 : public testing::Test {
 protected:
  void SetUp() override {
    // Skipping returns from SetUp at once and leaves dir_ empty, but TearDown still runs, hence
    // its check before removing anything.
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    // The process id keeps test processes running at the same time out of each other's directory.
    dir_ = fs::path(testing::TempDir()) / ("page_x11_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    setenv("ZORP_HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(PageX11, AResizeOfTheRealWindowReachesTheRootPagesLayout) {
  COrbilonWnd wnd;
  ASSERT_TRUE(wnd.Create("page x11 test", kWindowVisible | kWindowCaption | kWindowSizeFrame, 0,
                         platform::Rect{0, 0, 200, 150}, nullptr));
  auto* root = new LayoutPage;  // the object module's from StartEngine on
  wnd.StartEngine(root, nullptr);
  ASSERT_TRUE(root->IsRegistered());
  ASSERT_FALSE(root->layouts.empty());
  EXPECT_EQ(root->layouts.front(), (PageRect{0, 0, 200, 150}));
  for (int i = 0; i < 20; ++i) platform::PumpOnce(10);  // let the window map

  // The search finds the window by its title, so this text must match the one given to Create.
  // Both --sync options make xdotool wait, first for the window and then for its new size.
  const std::string cmd = "xdotool search --sync --name 'page x11 test' windowsize --sync %1 300 220";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  // This process pumps no events while the command runs, so the resize is picked up in the loop
  // below, for at most ten seconds. The unsigned difference stays right if the tick count wraps.
  const uint32_t start = platform::TickCount();
  while (!root->Saw(PageRect{0, 0, 300, 220}) && platform::TickCount() - start < 10000) platform::PumpOnce(10);
  EXPECT_TRUE(root->Saw(PageRect{0, 0, 300, 220}));
  EXPECT_EQ(wnd.GetViewWidth(), 300);
  EXPECT_EQ(wnd.GetViewHeight(), 220);
}

TEST_F(PageX11, CursorEventsSetTheDesktopsCursorsOrTheObjectsOwn) {
  COrbilonWnd wnd;
  ASSERT_TRUE(wnd.Create("cursor x11 test", kWindowVisible, 0, platform::Rect{0, 0, 120, 90}, nullptr));
  wnd.StartEngine(nullptr, nullptr);
  auto* objects = dynamic_cast<ObjectModule*>(wnd.GetCore()->GetModule(MODULE_OBJECT));
  ASSERT_NE(objects, nullptr);
  auto* cursor = new CursorObject;
  objects->AddObject(cursor, nullptr);
  EXPECT_EQ(objects->FindObjectByName("object_cursor"), cursor);
  // Sends an event addressed to the cursor object itself and hands back its answer: 1 when it
  // handled the code, 0 when not.
  const auto send = [&](int code) {
    EventRecord rec;
    return cursor->OnEvent(MakeEventRecord(&rec, cursor->GetId(), code, 0, 0));
  };
  const platform::CursorHandle hand = platform::GetSystemCursor(platform::SystemCursor::Hand);
  const platform::CursorHandle arrow = platform::GetSystemCursor(platform::SystemCursor::Arrow);
  // Without this check, a failed lookup could let the comparisons below pass on two zero handles.
  ASSERT_NE(hand, 0);
  EXPECT_EQ(send(EVENT_CURSOR_HAND), 1);
  EXPECT_EQ(platform::GetCurrentCursor(), hand);
  EXPECT_EQ(send(EVENT_CURSOR_ARROW), 1);
  EXPECT_EQ(platform::GetCurrentCursor(), arrow);

  // Once a cursor is registered under kHandId, the hand event shows it in place of the desktop's
  // hand.
  const platform::CursorHandle cross = cursor->AddSystem(32515, CursorObject::kHandId);
  ASSERT_NE(cross, 0);
  EXPECT_EQ(cursor->AddSystem(32512, CursorObject::kHandId), 0) << "an id is taken once";
  EXPECT_EQ(cursor->AddSystem(1, 7), 0) << "no such desktop cursor";
  // Still the first cursor registered: the refused second one did not replace it.
  send(EVENT_CURSOR_HAND);
  EXPECT_EQ(platform::GetCurrentCursor(), cross);
  // Changes the cursor behind the object's back, so that apply has something to restore.
  platform::SetCursor(arrow);
  EXPECT_EQ(send(EVENT_CURSOR_APPLY), 1);
  EXPECT_EQ(platform::GetCurrentCursor(), cross) << "apply shows the current cursor again";
  EXPECT_EQ(send(EVENT_MOUSE_MOVE), 0) << "other events are not the cursor's";
  // An id that was not registered gives 0, as does a file that cannot be read.
  EXPECT_EQ(cursor->Use(42), 0);
  EXPECT_EQ(cursor->AddFromFile("/nonexistent.cur", 3), 0);
}

}  // namespace
