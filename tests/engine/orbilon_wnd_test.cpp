// The engine host window on the dummy video driver: timer ids, the engine
// timer under a driven clock, the size rules, input passed to the input
// module with focus and capture, copy data and teardown.
#include "engine/orbilon_wnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/engine_tools.h"
#include "engine/host_input.h"
#include "engine/page_object.h"
#include "engine/paint_module.h"
#include "engine/support/test_home.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "platform/text.h"

namespace {

// Stands in for the engine's input module and writes each mouse, key, character, focus and cursor
// call as one string to the test's log, so a single vector comparison checks kind, order,
// coordinates and capture state. Window and log are borrowed pointers and must outlive the module.
class FakeInput : public Module, public HostInput {
 public:
  explicit FakeInput(platform::Window* w, std::vector<std::string>* log) : window_(w), log_(log) {}
  bool Init() override { return true; }
  bool Release() override { return true; }
  int Run() override { return 0; }
  int GetModuleID() override { return MODULE_INPUT; }
  const char* GetModuleName() override { return "InputModule"; }
  int OnMessage(int, std::intptr_t, std::intptr_t) override { return 0; }

  void OnMouseMove(int x, int y, uint32_t) override { Add("move", x, y); }
  void OnMouseWheel(int x, int y, int d, uint32_t) override { Add("wheel" + std::to_string(d), x, y); }
  // Capture is asked for at the moment of the call, so the log tells whether the window took it
  // before or after passing on the press.
  void OnLButtonDown(int x, int y, uint32_t) override {
    // Focus and capture come before the module sees the press.
    Add(std::string("ldown") + (window_->HasCapture() ? "+capture" : ""), x, y);
  }
  // The expected entry is a plain "lup 11,21": the window has to let go of capture before it
  // passes on the release.
  void OnLButtonUp(int x, int y, uint32_t) override {
    Add(std::string("lup") + (window_->HasCapture() ? "+capture" : ""), x, y);
  }
  void OnLButtonDblClk(int x, int y, uint32_t) override { Add("ldbl", x, y); }
  void OnRButtonDown(int x, int y, uint32_t) override { Add("rdown", x, y); }
  void OnRButtonUp(int x, int y, uint32_t) override { Add("rup", x, y); }
  void OnMButtonDown(int x, int y, uint32_t) override { Add("mdown", x, y); }
  void OnMButtonUp(int x, int y, uint32_t) override { Add("mup", x, y); }
  // Keys and characters put their code in the first number and 0 in the second, so F2, virtual key
  // 0x71, is logged as "kdown 113,0".
  void OnKeyDown(uint32_t vk, uint32_t, uint32_t) override { Add("kdown", static_cast<int>(vk), 0); }
  void OnKeyUp(uint32_t vk, uint32_t, uint32_t) override { Add("kup", static_cast<int>(vk), 0); }
  void OnChar(uint32_t ch, uint32_t, uint32_t) override { Add("char", static_cast<int>(ch), 0); }
  void OnKillFocus() override { log_->push_back("killfocus"); }
  void UpdateCursor() override { log_->push_back("cursor"); }

 private:
  void Add(const std::string& what, int a, int b) {
    log_->push_back(what + " " + std::to_string(a) + "," + std::to_string(b));
  }
  platform::Window* window_;
  std::vector<std::string>* log_;
};

// Counts the calls of the resize hook and still forwards them, so the base class does its own
// resize work while the test watches.
class CountingWnd : public COrbilonWnd {
 public:
  void OnViewResize() override {
    ++resizes;
    COrbilonWnd::OnViewResize();
  }
  int resizes = 0;
};

class OrbilonWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument 0 keeps a driver already chosen in the environment; dummy is just the
    // default.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    platform::ResetQuit();
  }
  // Pumps without waiting. Three rounds give events raised while handling earlier ones a chance to
  // be handled too, and under a driven clock they add no time, so they must not add frames either.
  static void Drain() {
    for (int i = 0; i < 3; ++i) platform::PumpOnce(0);
  }
  TestHome home{"zorp_wnd_"};
};

TEST_F(OrbilonWndTest, TimerIdsAndTheEngineTimerUnderADrivenClock) {
  // Installed before the windows start their timers and declared before them, so it also outlives
  // them when the test ends.
  platform::ManualClock clock;
  platform::ScopedClock use(&clock);
  CountingWnd a, b;
  ASSERT_TRUE(a.Create("a", kWindowVisible, 0, platform::Rect{0, 0, 64, 48}, nullptr)) << platform::LastWindowError();
  ASSERT_TRUE(b.Create("b", kWindowVisible, 0, platform::Rect{0, 0, 32, 24}, nullptr));
  EXPECT_EQ(a.GetViewWidth(), 64);
  EXPECT_EQ(a.GetViewHeight(), 48);
  // Ids are shared between windows: the second engine gets the next one while the first is still
  // running.
  EXPECT_EQ(a.StartEngine(nullptr, nullptr), COrbilonWnd::kFirstTimerId);
  EXPECT_EQ(b.StartEngine(nullptr, nullptr), COrbilonWnd::kFirstTimerId + 1);
  ASSERT_NE(a.GetCore()->GetModule(MODULE_RESOURCE), nullptr) << "the modules that exist are loaded";
  EXPECT_TRUE(a.GetCore()->GetModule(MODULE_RESOURCE)->IsGuarded());
  EXPECT_TRUE(a.GetCore()->GetModule(MODULE_RESOURCE)->IsEnabled());
  EXPECT_EQ(a.GetCore()->GetWindow(), a.GetWindow());
  // Load order resource, object, paint, music, input, of the modules this
  // build has; guarded are resource, paint and input.
  std::vector<int> ids;
  for (Module* m : a.GetCore()->GetModules()) {
    ids.push_back(m->GetModuleID());
    EXPECT_TRUE(m->IsEnabled());
    const int id = m->GetModuleID();
    EXPECT_EQ(m->IsGuarded(), id == MODULE_RESOURCE || id == MODULE_PAINT || id == MODULE_INPUT) << id;
  }
  // Sorted ids stand for the load order, which lets the check hold even if a module is absent from
  // the build.
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  ASSERT_GE(ids.size(), 2u);
  auto* paint = dynamic_cast<GdiPaintModule*>(a.GetCore()->GetModule(MODULE_PAINT));
  ASSERT_NE(paint, nullptr);
  EXPECT_EQ(paint->GetPainter().Width(), 64) << "sized to the view at start";

  Drain();
  // The clock has not moved since the start, so pumping alone must not run a frame.
  EXPECT_EQ(a.GetFrameCount(), 0u);
  clock.Advance(5);
  Drain();
  EXPECT_EQ(a.GetFrameCount(), 1u);
  EXPECT_EQ(b.GetFrameCount(), 1u);
  // Now at 8 ms, just 3 ms after the first frame, which is too soon for another.
  clock.Advance(3);
  Drain();
  EXPECT_EQ(a.GetFrameCount(), 1u);
  clock.Advance(200);  // a stall: one frame, no catch-up
  Drain();
  EXPECT_EQ(a.GetFrameCount(), 2u);
  // At 213 ms the normal pace is back: 5 ms after the late frame brings one more.
  clock.Advance(5);
  Drain();
  EXPECT_EQ(a.GetFrameCount(), 3u);

  // Destroying the window unloads the modules and stops the timer.
  a.DestroyWindow();
  EXPECT_EQ(a.GetCore()->GetModule(MODULE_RESOURCE), nullptr);
  clock.Advance(50);
  Drain();
  EXPECT_EQ(a.GetFrameCount(), 3u);
  // The other window is the control: its frames at 5, 208, 213 and 263 ms show that the clock and
  // the pump still work, so the first window's count stands still because it was destroyed.
  EXPECT_EQ(b.GetFrameCount(), 4u);
}

TEST_F(OrbilonWndTest, ADerivedWindowReplacesTheFrame) {
  platform::ManualClock clock;
  platform::ScopedClock use(&clock);
  struct OwnFrame : COrbilonWnd {
    // Does not call the base version, which is where frames are counted; the timer still arrives
    // here, but GetFrameCount stays 0.
    void RunFrame() override { ++own; }
    int own = 0;
  } w;
  ASSERT_TRUE(w.Create("w", kWindowVisible, 0, platform::Rect{0, 0, 16, 16}, nullptr));
  w.StartEngine(nullptr, nullptr);
  clock.Advance(5);
  Drain();
  EXPECT_EQ(w.own, 1);
  EXPECT_EQ(w.GetFrameCount(), 0u);
}

TEST_F(OrbilonWndTest, SizeRules) {
  CountingWnd w;
  ASSERT_TRUE(w.Create("w", kWindowVisible, 0, platform::Rect{0, 0, 64, 48}, nullptr));
  // Creating the window may already have called the hook, so the test compares with this count and
  // not with zero.
  const int before = w.resizes;
  w.OnSize(0, 0);  // minimised
  // One zero side is enough for the size to be ignored.
  w.OnSize(0, 30);
  w.OnSize(64, 48);  // unchanged
  EXPECT_EQ(w.resizes, before);
  EXPECT_EQ(w.GetViewWidth(), 64);
  w.StartEngine(nullptr, nullptr);
  // Calls the handler directly. The engine has to be running by now, or there would be no paint
  // module to check.
  w.OnSize(100, 80);
  EXPECT_EQ(w.resizes, before + 1);
  auto* paint = dynamic_cast<GdiPaintModule*>(w.GetCore()->GetModule(MODULE_PAINT));
  ASSERT_NE(paint, nullptr);
  EXPECT_EQ(paint->GetPainter().Width(), 100) << "a resize reaches the painter";
  EXPECT_EQ(w.GetViewWidth(), 100);
  EXPECT_EQ(w.GetViewHeight(), 80);
}

TEST_F(OrbilonWndTest, InputReachesTheInputModuleWithFocusAndCapture) {
  // Declared before the window so that it is still alive while the window's teardown unloads the
  // recording module.
  std::vector<std::string> log;
  COrbilonWnd w;
  ASSERT_TRUE(w.Create("w", kWindowVisible, 0, platform::Rect{0, 0, 64, 48}, nullptr));
  w.StartEngine(nullptr, nullptr);
  // The engine's own input module is loaded; this test puts a recording one
  // in its place.
  ASSERT_STREQ(w.GetCore()->GetModule(MODULE_INPUT)->GetModuleName(), "InputModule");
  ASSERT_EQ(w.GetCore()->UnloadModule(MODULE_INPUT), ORBILON_RETURN_SUCCESS);

  // Without the input module nothing happens, capture included.
  platform::InjectMouseButton(*w.GetWindow(), 1, true, 3, 4);
  Drain();
  EXPECT_FALSE(w.GetWindow()->HasCapture());
  // Releases the button again so that the recorded part below starts with no button held.
  platform::InjectMouseButton(*w.GetWindow(), 1, false, 3, 4);
  Drain();

  ASSERT_EQ(w.GetCore()->LoadModule(new FakeInput(w.GetWindow(), &log), true, true), ORBILON_RETURN_SUCCESS);
  platform::InjectMouseMove(*w.GetWindow(), 7, 8);
  platform::InjectMouseButton(*w.GetWindow(), 1, true, 10, 20);
  platform::InjectMouseButton(*w.GetWindow(), 1, false, 11, 21);
  platform::InjectMouseButton(*w.GetWindow(), 3, true, 1, 2);
  platform::InjectMouseButton(*w.GetWindow(), 3, false, 1, 2);
  platform::InjectKey(*w.GetWindow(), "F2", true);
  platform::InjectKey(*w.GetWindow(), "F2", false);
  // One character arrives as UTF-8 but reaches OnChar as two GBK bytes, one call each: 0xC4 is 196
  // and 0xE3 is 227.
  platform::InjectText(*w.GetWindow(), platform::Utf8(u8"\u4F60"));  // GBK C4 E3
  platform::InjectFocus(*w.GetWindow(), false);
  Drain();
  // The whole log is compared, so an extra, missing or reordered call fails the test, including a
  // second cursor update.
  const std::vector<std::string> expected = {
      "cursor",         "move 7,8",    "ldown+capture 10,20", "lup 11,21", "rdown 1,2", "rup 1,2",
      "kdown 113,0",    "kup 113,0",   "char 196,0",          "char 227,0", "killfocus"};
  EXPECT_EQ(log, expected);
  EXPECT_FALSE(w.GetWindow()->HasCapture());

  // The wheel's screen point comes to the module in client coordinates.
  log.clear();
  w.OnMouseWheel(0, 0, -120, 0);
  int x = 0, y = 0;
  // The window's place on the screen is not assumed; the same conversion of screen point (0, 0)
  // gives the expected numbers.
  w.GetWindow()->ScreenToClient(x, y);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "wheel-120 " + std::to_string(x) + "," + std::to_string(y));
}

TEST_F(OrbilonWndTest, CopyDataWithoutRootAndTheEnginesBackgroundOnScreen) {
  COrbilonWnd w;
  // The size 3 counts the letters without the terminating zero.
  const CopyData d{7, 3, "abc"};
  EXPECT_EQ(w.OnCopyData(d), 0) << "before the window exists";
  ASSERT_TRUE(w.Create("w", kWindowVisible, 0, platform::Rect{0, 0, 16, 8}, nullptr));
  EXPECT_EQ(w.OnCopyData(d), 0);
  w.StartEngine(nullptr, nullptr);
  w.SetBackgroundColor(0x00CC6633);  // COLORREF: red 0x33, green 0x66, blue 0xCC
  // The window has to paint before its pixels can be read back.
  Drain();
  std::vector<uint32_t> shown(16 * 8);
  ASSERT_TRUE(w.GetWindow()->ReadBack(shown.data(), 16, 8));
  // COLORREF keeps red in the low byte and the picture keeps it in the high one, so 0x00CC6633
  // reads back as 0x3366CC. The mask drops the alpha byte, and checking the first and last pixels
  // covers opposite corners.
  EXPECT_EQ(shown[0] & 0xFFFFFF, 0x3366CCu);
  EXPECT_EQ(shown[16 * 8 - 1] & 0xFFFFFF, 0x3366CCu);
  w.DestroyWindow();
  EXPECT_EQ(w.OnCopyData(d), 0) << "after the window is gone";
  EXPECT_EQ(w.GetRootObject(), nullptr);
}

}  // namespace

namespace {

// A root page that notes each layout with the rectangle it was given and
// each copy-data record.
class RecordingPage : public CPageObject {
 public:
  // The records live in the test's own vectors because the page is deleted with the window.
  explicit RecordingPage(std::vector<PageRect>* layouts, std::vector<std::string>* copies)
      : layouts_(layouts), copies_(copies) {}
  int OnLayout() override {
    PageRect r;
    layouts_->push_back(*GetRect(&r));
    return 5;
  }
  int OnCopyData(const CopyData* d) override {
    // Builds the text from pointer and size, so the data needs no terminating zero: id 9 with "hi"
    // becomes "9:hi".
    copies_->push_back(std::to_string(d->id) + ":" + std::string(static_cast<const char*>(d->data), d->size));
    return 1;
  }

 private:
  std::vector<PageRect>* layouts_;
  std::vector<std::string>* copies_;
};

}  // namespace

TEST_F(OrbilonWndTest, TheRootPageIsRegisteredLaidOutOnEveryResizeAndGetsCopyData) {
  std::vector<PageRect> layouts;
  std::vector<std::string> copies;
  COrbilonWnd w;
  ASSERT_TRUE(w.Create("w", kWindowVisible | kWindowSizeFrame, 0, platform::Rect{0, 0, 64, 48}, nullptr));
  // Not deleted here: the engine owns the page from StartEngine on, and the pointer must not be
  // used after DestroyWindow.
  auto* root = new RecordingPage(&layouts, &copies);
  w.StartEngine(root, nullptr);
  EXPECT_TRUE(root->IsRegistered());
  EXPECT_EQ(w.GetRootObject(), root);
  // Starting the engine lays the root out exactly once, with the view's current size.
  ASSERT_EQ(layouts.size(), 1u);
  EXPECT_EQ(layouts[0], (PageRect{0, 0, 64, 48}));
  w.OnSize(100, 80);
  w.OnSize(100, 80);  // unchanged: the window does not resize, so no layout
  ASSERT_EQ(layouts.size(), 2u);
  EXPECT_EQ(layouts[1], (PageRect{0, 0, 100, 80}));
  // The window answers 0 although the page returned 1; the page's result is not passed on.
  EXPECT_EQ(w.OnCopyData(CopyData{9, 2, "hi"}), 0);
  EXPECT_EQ(copies, (std::vector<std::string>{"9:hi"}));
  w.DestroyWindow();  // the object module deletes the root with the scene
  EXPECT_EQ(w.GetRootObject(), nullptr);
}
