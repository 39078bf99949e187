// Top-level desktop windows over SDL2: a window that shows a 32-bit buffer
// (0xAARRGGBB words, alpha ignored on screen), delivers mouse, key, character,
// focus, size and close events to its handler with the virtual-key codes and
// key-state words the engine uses, and offers cursors, capture, the IME point,
// the clipboard, simple message boxes, placement and the taskbar flash.
// Everything here runs on the UI thread; events arrive through platform/pump.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// A window handle: a non-zero number, unique in the process.
using WindowHandle = uint32_t;

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// Bits of the key-state word of mouse messages.
inline constexpr uint32_t kMouseLeft = 0x1;
inline constexpr uint32_t kMouseRight = 0x2;
inline constexpr uint32_t kMouseShift = 0x4;
inline constexpr uint32_t kMouseControl = 0x8;
inline constexpr uint32_t kMouseMiddle = 0x10;

// Bits of the flags word of key messages (the upper half of a key message's
// long parameter): the low byte is the scan code.
inline constexpr uint32_t kKeyExtended = 0x100;
inline constexpr uint32_t kKeyAltDown = 0x2000;
inline constexpr uint32_t kKeyWasDown = 0x4000;
inline constexpr uint32_t kKeyReleased = 0x8000;

// One wheel notch.
inline constexpr int kWheelDelta = 120;

// Virtual-key codes. Letters and digits are their upper-case ASCII codes.
namespace vk {
inline constexpr uint32_t kBack = 0x08;
inline constexpr uint32_t kTab = 0x09;
inline constexpr uint32_t kReturn = 0x0D;
inline constexpr uint32_t kShift = 0x10;
inline constexpr uint32_t kControl = 0x11;
inline constexpr uint32_t kMenu = 0x12;  // Alt
inline constexpr uint32_t kPause = 0x13;
inline constexpr uint32_t kCapital = 0x14;
inline constexpr uint32_t kEscape = 0x1B;
inline constexpr uint32_t kSpace = 0x20;
inline constexpr uint32_t kPrior = 0x21;  // Page Up
inline constexpr uint32_t kNext = 0x22;   // Page Down
inline constexpr uint32_t kEnd = 0x23;
inline constexpr uint32_t kHome = 0x24;
inline constexpr uint32_t kLeft = 0x25;
inline constexpr uint32_t kUp = 0x26;
inline constexpr uint32_t kRight = 0x27;
inline constexpr uint32_t kDown = 0x28;
inline constexpr uint32_t kSnapshot = 0x2C;
inline constexpr uint32_t kInsert = 0x2D;
inline constexpr uint32_t kDelete = 0x2E;
inline constexpr uint32_t kLWin = 0x5B;
inline constexpr uint32_t kRWin = 0x5C;
inline constexpr uint32_t kApps = 0x5D;
inline constexpr uint32_t kNumpad0 = 0x60;  // .. kNumpad0 + 9
inline constexpr uint32_t kMultiply = 0x6A;
inline constexpr uint32_t kAdd = 0x6B;
inline constexpr uint32_t kSubtract = 0x6D;
inline constexpr uint32_t kDecimal = 0x6E;
inline constexpr uint32_t kDivide = 0x6F;
inline constexpr uint32_t kF1 = 0x70;  // .. kF1 + 11 for F12
inline constexpr uint32_t kNumLock = 0x90;
inline constexpr uint32_t kScroll = 0x91;
inline constexpr uint32_t kOem1 = 0xBA;       // ;
inline constexpr uint32_t kOemPlus = 0xBB;    // =
inline constexpr uint32_t kOemComma = 0xBC;   // ,
inline constexpr uint32_t kOemMinus = 0xBD;   // -
inline constexpr uint32_t kOemPeriod = 0xBE;  // .
inline constexpr uint32_t kOem2 = 0xBF;       // /
inline constexpr uint32_t kOem3 = 0xC0;       // `
inline constexpr uint32_t kOem4 = 0xDB;       // [
inline constexpr uint32_t kOem5 = 0xDC;       // backslash
inline constexpr uint32_t kOem6 = 0xDD;       // ]
inline constexpr uint32_t kOem7 = 0xDE;       // '
}  // namespace vk

// The virtual-key code of an SDL key code, 0 when it has none.
uint32_t VirtualKeyFromSdl(int32_t sdlKeycode);

// What a window tells its owner. Coordinates are client pixels unless said.
class WindowHandler {
 public:
  virtual ~WindowHandler() = default;
  virtual void OnPaint() {}
  // cx = cy = 0 when minimised.
  virtual void OnSize(int cx, int cy) { (void)cx, (void)cy; }
  virtual void OnMove(int x, int y) { (void)x, (void)y; }
  virtual void OnMouseMove(int x, int y, uint32_t flags) { (void)x, (void)y, (void)flags; }
  // The pointer in screen coordinates, as a wheel message brings it.
  virtual void OnMouseWheel(int screenX, int screenY, int delta, uint32_t flags) {
    (void)screenX, (void)screenY, (void)delta, (void)flags;
  }
  virtual void OnLButtonDown(int x, int y, uint32_t flags) { (void)x, (void)y, (void)flags; }
  virtual void OnLButtonUp(int x, int y, uint32_t flags) { (void)x, (void)y, (void)flags; }
  virtual void OnLButtonDblClk(int x, int y, uint32_t flags) { (void)x, (void)y, (void)flags; }
  virtual void OnRButtonDown(int x, int y, uint32_t flags) { (void)x, (void)y, (void)flags; }
  virtual void OnRButtonUp(int x, int y, uint32_t flags) { (void)x, (void)y, (void)flags; }
  virtual void OnMButtonDown(int x, int y, uint32_t flags) { (void)x, (void)y, (void)flags; }
  virtual void OnMButtonUp(int x, int y, uint32_t flags) { (void)x, (void)y, (void)flags; }
  virtual void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) { (void)key, (void)repeat, (void)flags; }
  virtual void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) { (void)key, (void)repeat, (void)flags; }
  // One GBK byte at a time: a two-byte character comes as two calls.
  virtual void OnChar(uint32_t ch, uint32_t repeat, uint32_t flags) { (void)ch, (void)repeat, (void)flags; }
  virtual void OnSetFocus() {}
  virtual void OnKillFocus() {}
  // The pointer entered the window or moved in it: the owner sets the cursor.
  virtual void OnSetCursor() {}
  // The user asked to close the window; true lets it be destroyed.
  virtual bool OnClose() { return true; }
  // The window is going away; its handle is still valid.
  virtual void OnDestroy() {}
};

struct WindowOptions {
  std::string titleUtf8;
  int x = -1;  // -1: centred
  int y = -1;
  int width = 640;
  int height = 480;
  bool visible = true;
  bool resizable = false;
  bool borderless = false;
  // Deliver a second quick press as OnLButtonDblClk; off, it is a second press.
  bool doubleClicks = false;
};

using CursorHandle = std::intptr_t;
enum class SystemCursor { Arrow, IBeam, Wait, Cross, Hand, SizeAll, SizeNS, SizeWE, No };

class Window {
 public:
  // Null when the desktop cannot give a window (the reason in LastWindowError).
  static std::unique_ptr<Window> Create(const WindowOptions& options, WindowHandler* handler);
  // The window with that handle, or null.
  static Window* FromHandle(WindowHandle handle);

  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  WindowHandle Handle() const { return handle_; }
  void SetHandler(WindowHandler* handler) { handler_ = handler; }
  WindowHandler* Handler() const { return handler_; }
  // Destroys the window now: OnDestroy, then the desktop window goes. Safe
  // to call twice; the destructor calls it.
  void Destroy();
  bool IsAlive() const;

  // Shows pixels (0xAARRGGBB words, stride in words) in the client area: the
  // given dirty rectangles are copied into the window's texture (all of it
  // when count is 0), then the window is presented.
  void Present(const uint32_t* pixels, int width, int height, int stride, const Rect* dirty, int count);
  // Asks for OnPaint once the pending events are handled.
  void Invalidate();
  bool NeedsPaint() const { return needsPaint_; }
  void ValidatePaint() { needsPaint_ = false; }
  // The last shown pixels, row by row (for tests); empty before the first Present.
  bool ReadBack(uint32_t* out, int width, int height) const;

  void GetClientSize(int& width, int& height) const;
  // The window's rectangle on the screen, frame included.
  Rect GetScreenRect() const;
  void ClientToScreen(int& x, int& y) const;
  void ScreenToClient(int& x, int& y) const;
  void SetPosition(int x, int y);
  void SetClientSize(int width, int height);
  void SetTitle(const std::string& titleUtf8);
  void Show();
  void Hide();
  bool IsVisible() const;
  void Minimize();
  void Maximize();
  void Restore();
  bool IsMinimized() const;
  void SetTopmost(bool topmost);
  void Raise();

  bool HasFocus() const;
  void SetFocus();
  void SetCapture();
  void ReleaseCapture();
  bool HasCapture() const { return captured_; }
  // Where the IME shows its candidate window, in client coordinates.
  void SetImePoint(int x, int y);
  // Flashes the taskbar entry once.
  void Flash();

 private:
  Window() = default;
  friend struct WindowInternals;

  WindowHandle handle_ = 0;
  WindowHandler* handler_ = nullptr;
  void* sdlWindow_ = nullptr;
  void* renderer_ = nullptr;
  void* texture_ = nullptr;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  bool needsPaint_ = false;
  bool captured_ = false;
  bool destroying_ = false;
  bool doubleClicks_ = false;
  std::unique_ptr<uint32_t[]> shown_;  // copy of the presented pixels
  int shownWidth_ = 0;
  int shownHeight_ = 0;
};

std::string LastWindowError();

// At the end of the program: destroys the windows still open and frees the
// cursors.
void ShutdownDesktop();

// Cursors: handles of the system shapes, or made from 0xAARRGGBB pixels.
CursorHandle GetSystemCursor(SystemCursor shape);
CursorHandle CreateCursorFromPixels(const uint32_t* pixels, int width, int height, int hotX, int hotY);
// A cursor file (.cur with its hot spot, or any picture the decoder reads,
// hot spot at the top-left); 0 when it cannot be read. Path in UTF-8.
CursorHandle LoadCursorFromFile(const char* path);
// The desktop's numbered cursors (arrow 32512, I-beam 32513, wait 32514,
// cross 32515, size 32640-32646, no 32648, hand 32649); 0 for another number.
CursorHandle GetNumberedSystemCursor(int number);
void DestroyCursor(CursorHandle cursor);
void SetCursor(CursorHandle cursor);
CursorHandle GetCurrentCursor();
// A display counter as desktops keep it: the cursor shows while it is >= 0.
// Returns the new count.
int ShowCursor(bool show);
// The pointer on the screen.
void GetCursorScreenPos(int& x, int& y);
// The desktop's work area: the first display less its panels, in screen
// coordinates; 0 x 0 without a desktop.
Rect GetWorkArea();
// The window's top-left corner on the screen (its client area: the frame's
// windows have no decorations).
void GetWindowPosition(const Window& w, int& x, int& y);

// The clipboard in GBK (converted to and from the desktop's UTF-8).
bool SetClipboardText(const std::string& gbk);
std::string GetClipboardText();

enum class BoxKind { Info, Warning, Error };
// A modal box with an OK button; title and text UTF-8. False when the
// desktop could not show it (headless runs).
bool ShowMessageBox(Window* owner, const std::string& titleUtf8, const std::string& textUtf8, BoxKind kind);
// A Yes/No question; true for Yes. Without a desktop it prints the question
// to stderr and answers No.
bool AskYesNo(Window* owner, const std::string& titleUtf8, const std::string& textUtf8);

// Synthetic input for tests: pushed through the desktop's event queue, so it
// takes the same path as real input. Keys by SDL key name ("Return", "A").
void InjectMouseMove(const Window& w, int x, int y);
void InjectMouseButton(const Window& w, int button, bool down, int x, int y, int clicks = 1);  // 1 L, 2 M, 3 R
void InjectMouseWheel(const Window& w, int notches);
void InjectKey(const Window& w, const char* keyName, bool down, bool repeat = false);
void InjectText(const Window& w, const std::string& utf8);
void InjectFocus(const Window& w, bool gained);
void InjectClose(const Window& w);

}  // namespace platform
