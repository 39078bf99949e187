// Desktop windows on SDL's dummy driver: input reaches the handler with the
// engine's key codes, key-state words and GBK character bytes; paints,
// presents, sizes and closes.
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/pump.h"
#include "platform/text.h"

namespace {

// Turns callbacks into lines of text in the order they arrive, so a test can compare a whole
// sequence with one list. Paints are only counted and characters go to their own list, so neither
// shows up in the log.
struct Recorder : platform::WindowHandler {
  std::vector<std::string> log;
  std::vector<uint32_t> chars;
  // Holds the key-state word of the last callback that stores one. Wheel, double-click,
  // right-button-up and middle-button callbacks leave it as it was.
  uint32_t lastFlags = 0;
  int paints = 0;
  // The answer OnClose gives: false keeps the window alive after a close request.
  bool allowClose = true;
  bool destroyed = false;

  void Add(const std::string& s) { log.push_back(s); }
  void OnPaint() override { ++paints; }
  void OnSize(int cx, int cy) override { Add("size " + std::to_string(cx) + "x" + std::to_string(cy)); }
  void OnMouseMove(int x, int y, uint32_t f) override {
    Add("move " + std::to_string(x) + "," + std::to_string(y));
    lastFlags = f;
  }
  void OnMouseWheel(int x, int y, int d, uint32_t) override {
    Add("wheel " + std::to_string(d) + " at " + std::to_string(x) + "," + std::to_string(y));
  }
  void OnLButtonDown(int x, int y, uint32_t f) override {
    Add("ldown " + std::to_string(x) + "," + std::to_string(y));
    lastFlags = f;
  }
  void OnLButtonUp(int x, int y, uint32_t f) override {
    Add("lup " + std::to_string(x) + "," + std::to_string(y));
    lastFlags = f;
  }
  void OnLButtonDblClk(int, int, uint32_t) override { Add("ldbl"); }
  void OnRButtonDown(int, int, uint32_t f) override {
    Add("rdown");
    lastFlags = f;
  }
  void OnRButtonUp(int, int, uint32_t) override { Add("rup"); }
  void OnMButtonDown(int, int, uint32_t) override { Add("mdown"); }
  void OnMButtonUp(int, int, uint32_t) override { Add("mup"); }
  void OnKeyDown(uint32_t k, uint32_t r, uint32_t f) override {
    Add("kdown " + std::to_string(k) + " r" + std::to_string(r));
    lastFlags = f;
  }
  void OnKeyUp(uint32_t k, uint32_t, uint32_t f) override {
    Add("kup " + std::to_string(k));
    lastFlags = f;
  }
  void OnChar(uint32_t c, uint32_t, uint32_t) override { chars.push_back(c); }
  void OnSetFocus() override { Add("focus"); }
  void OnKillFocus() override { Add("blur"); }
  bool OnClose() override {
    Add("close");
    return allowClose;
  }
  void OnDestroy() override { destroyed = true; }
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 0);  // headless unless the run says otherwise
    // The quit state is not tied to one window, so it is cleared before the new window's events
    // are pumped.
    platform::ResetQuit();
    platform::WindowOptions o;
    o.titleUtf8 = "test";
    o.width = 64;
    o.height = 48;
    window = platform::Window::Create(o, &rec);
    ASSERT_NE(window, nullptr) << platform::LastWindowError();
    // Events that come from creating the window are delivered here and then dropped from the
    // lists, so a test sees only what it injects. The paint count is not cleared; tests that check
    // it set it to zero themselves.
    Drain();
    rec.log.clear();
    rec.chars.clear();
  }
  // Pumps three times without waiting, so that events raised while one pass runs still get
  // delivered by a later one.
  void Drain() {
    for (int i = 0; i < 3; ++i) platform::PumpOnce(0);
  }
  // Must stay declared before the window: members are destroyed in reverse order, so the handler
  // is still there while the window goes away.
  Recorder rec;
  std::unique_ptr<platform::Window> window;
};

// Buttons are numbered as in SDL: 1 is left, 2 is middle and 3 is right.
TEST_F(WindowTest, MouseMessagesCarryClientPointsAndButtonState) {
  platform::InjectMouseMove(*window, 5, 6);
  platform::InjectMouseButton(*window, 1, true, 10, 20);
  platform::InjectMouseButton(*window, 1, false, 11, 21);
  platform::InjectMouseButton(*window, 3, true, 1, 1);
  platform::InjectMouseButton(*window, 3, false, 1, 1);
  platform::InjectMouseButton(*window, 2, true, 1, 1);
  platform::InjectMouseButton(*window, 2, false, 1, 1);
  // A second quick press is a press, unless the window asks for double clicks.
  platform::InjectMouseButton(*window, 1, true, 10, 20, 2);
  Drain();
  const std::vector<std::string> expected = {"move 5,6", "ldown 10,20", "lup 11,21", "rdown", "rup",
                                             "mdown", "mup", "ldown 10,20"};
  EXPECT_EQ(rec.log, expected);
  // The last callback to store the word is the final left press, which has no release after it.
  EXPECT_TRUE(rec.lastFlags & platform::kMouseLeft) << "the pressed button is in the key-state word";

  // One wheel step counts as 120, so two steps back arrive as -240.
  platform::InjectMouseWheel(*window, -2);
  Drain();
  ASSERT_EQ(rec.log.size(), expected.size() + 1);
  int x = 0, y = 0;
  window->ClientToScreen(x, y);
  // rfind from position 0 can match only at the start of the line, so this compares the prefix and
  // leaves the point after it open.
  EXPECT_EQ(rec.log.back().rfind("wheel -240 at ", 0), 0u) << rec.log.back();
}

TEST_F(WindowTest, KeysMapToVirtualKeyCodes) {
  const std::pair<const char*, uint32_t> keys[] = {
      {"A", 'A'},          {"z", 'Z'},           {"7", '7'},          {"F5", platform::vk::kF1 + 4},
      {"Left", platform::vk::kLeft}, {"Up", platform::vk::kUp}, {"Escape", platform::vk::kEscape},
      {"Space", platform::vk::kSpace}, {"Left Shift", platform::vk::kShift}, {"Delete", platform::vk::kDelete},
      {"Keypad 3", platform::vk::kNumpad0 + 3}, {"PageDown", platform::vk::kNext}, {"Home", platform::vk::kHome},
      {";", platform::vk::kOem1}, {"Tab", platform::vk::kTab},
  };
  // Upper and lower case names give the same kind of code, "z" arriving as 'Z', and Left Shift
  // arrives as the general shift code. F5 is four codes after F1.
  for (auto [name, vk] : keys) {
    rec.log.clear();
    platform::InjectKey(*window, name, true);
    platform::InjectKey(*window, name, false);
    Drain();
    // Exactly one press and one release may arrive. The assertion also stops the test before the
    // log is indexed when there are fewer.
    ASSERT_EQ(rec.log.size(), 2u) << name;
    EXPECT_EQ(rec.log[0], "kdown " + std::to_string(vk) + " r1") << name;
    EXPECT_EQ(rec.log[1], "kup " + std::to_string(vk)) << name;
    // The release is the later of the two callbacks, so the stored word is the one from OnKeyUp.
    EXPECT_TRUE(rec.lastFlags & platform::kKeyReleased) << name;
  }
  rec.log.clear();
  // The last argument marks the press as a repeat from a key that is held down.
  platform::InjectKey(*window, "A", true, true);
  Drain();
  EXPECT_TRUE(rec.lastFlags & platform::kKeyWasDown) << "a repeat says the key was down";
}

TEST_F(WindowTest, TextArrivesAsGbkBytesOneAtATime) {
  platform::InjectText(*window, platform::Utf8(u8"a\u4F60"));  // "a你"
  // These two go in as key presses and not as text, yet they must also reach OnChar, after the
  // characters injected before them.
  platform::InjectKey(*window, "Return", true);
  platform::InjectKey(*window, "Backspace", true);
  Drain();
  // 你 is C4 E3 in GBK; Enter and Backspace come as characters too.
  EXPECT_EQ(rec.chars, (std::vector<uint32_t>{'a', 0xC4, 0xE3, 13, 8}));
}

TEST_F(WindowTest, FocusPaintPresentAndClose) {
  platform::InjectFocus(*window, false);
  platform::InjectFocus(*window, true);
  Drain();
  EXPECT_EQ(rec.log, (std::vector<std::string>{"blur", "focus"}));

  // Setup and the focus changes may have painted already, so counting starts again here.
  rec.paints = 0;
  window->Invalidate();
  window->Invalidate();
  Drain();
  EXPECT_EQ(rec.paints, 1) << "invalidations merge into one paint";

  std::vector<uint32_t> pixels(64 * 48, 0xFF112233u);
  // With no rectangle list the whole picture is copied. The number after the size is the row
  // length in pixels.
  window->Present(pixels.data(), 64, 48, 64, nullptr, 0);
  for (int y = 10; y < 20; ++y)
    for (int x = 5; x < 9; ++x) pixels[static_cast<size_t>(y) * 64 + x] = 0x00ABCDEFu;
  pixels[0] = 0xFF000000u;  // outside the dirty rectangle: not copied
  // Left, top, right and bottom, with the same bounds as the loops above: columns 5 to 8 and rows
  // 10 to 19.
  const platform::Rect dirty{5, 10, 9, 20};
  window->Present(pixels.data(), 64, 48, 64, &dirty, 1);
  std::vector<uint32_t> shown(64 * 48);
  ASSERT_TRUE(window->ReadBack(shown.data(), 64, 48));
  EXPECT_EQ(shown[0], 0xFF112233u);
  // Row 15, column 6 lies inside the rectangle. Its zero top byte comes back unchanged, so
  // presenting neither blends by it nor fills it in.
  EXPECT_EQ(shown[15 * 64 + 6], 0x00ABCDEFu);
  EXPECT_EQ(shown[15 * 64 + 9], 0xFF112233u);
  const platform::Rect wild{-100, -100, 1000, 1000};
  window->Present(pixels.data(), 64, 48, 64, &wild, 1);  // clipped, no overrun
  ASSERT_TRUE(window->ReadBack(shown.data(), 64, 48));
  // Clipped to the window, the rectangle covers everything, so the corner pixel left out of the
  // earlier present is copied now.
  EXPECT_EQ(shown[0], 0xFF000000u);

  rec.allowClose = false;
  platform::InjectClose(*window);
  Drain();
  EXPECT_TRUE(window->IsAlive()) << "the owner may refuse";
  rec.allowClose = true;
  // Kept from before the close to show that the lookup forgets the window once it is destroyed.
  // The Window object itself stays with the fixture, which is why IsAlive can still be asked
  // afterwards.
  const platform::WindowHandle h = window->Handle();
  EXPECT_EQ(platform::Window::FromHandle(h), window.get());
  platform::InjectClose(*window);
  Drain();
  EXPECT_FALSE(window->IsAlive());
  EXPECT_TRUE(rec.destroyed);
  EXPECT_EQ(platform::Window::FromHandle(h), nullptr);
}

TEST_F(WindowTest, ABlockingWaitServesWindowEventsAndKeepsInput) {
  platform::InjectMouseButton(*window, 1, true, 1, 2);
  platform::InjectFocus(*window, false);
  platform::InjectClose(*window);
  window->Invalidate();
  // Invalidate only marks the window; the paint comes with the pumping below, so resetting the
  // count here loses nothing.
  rec.paints = 0;
  platform::PumpWindowEvents();
  EXPECT_EQ(rec.log, (std::vector<std::string>{"blur"}));
  EXPECT_EQ(rec.paints, 1) << "the window still paints";
  EXPECT_TRUE(window->IsAlive());
  // The close request is still waiting. Refusing it keeps the window alive to receive the button
  // press, which is delivered after the close although it was injected first.
  rec.allowClose = false;
  Drain();
  EXPECT_EQ(rec.log, (std::vector<std::string>{"blur", "close", "ldown 1,2"}))
      << "input and the close request come once the wait is over";
}

TEST_F(WindowTest, ClipboardCursorAndPlacement) {
  ASSERT_TRUE(platform::SetClipboardText("\xC4\xE3hi"));
  EXPECT_EQ(platform::GetClipboardText(), "\xC4\xE3hi");
  const int before = platform::ShowCursor(false);
  // The cursor is governed by a count: hiding lowers it, showing raises it, and each call returns
  // the new value. Showing once after hiding once therefore gives one more than the hide returned.
  EXPECT_EQ(platform::ShowCursor(true), before + 1);
  const platform::CursorHandle hand = platform::GetSystemCursor(platform::SystemCursor::Hand);
  platform::SetCursor(hand);
  EXPECT_EQ(platform::GetCurrentCursor(), hand);
  window->SetCapture();
  EXPECT_TRUE(window->HasCapture());
  window->ReleaseCapture();
  EXPECT_FALSE(window->HasCapture());
  int w = 0, h = 0;
  window->GetClientSize(w, h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  window->SetClientSize(80, 60);
  Drain();
  window->GetClientSize(w, h);
  EXPECT_EQ(w, 80);
}

}  // namespace
