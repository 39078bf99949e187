/*
 * Wraps SDL2 windows, input, painting, cursors, clipboard and message boxes behind handles and
 * WindowHandler callbacks. SDL starts on first need through EnsureVideo, and Windows() maps each
 * live handle to its Window, entered by Create and erased by Destroy. SDL's queue is drained by
 * detail::DispatchDesktopEvents, which finds the Window by SDL id and passes the event to
 * WindowInternals::Dispatch, where it becomes a handler call. Painting is separate: Invalidate
 * marks the window and wakes the pump, PaintInvalidWindows calls OnPaint, and Present uploads
 * pixels. The Inject functions queue made-up events that take the same path as real ones. Handlers
 * may destroy windows while being called, so loops over windows copy the list first.
 */
#include "platform/window.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/pump.h"
#include "platform/text.h"
#include "platform/window_events.h"

namespace platform {

namespace {

// Holds the text of the last failure; a later success does not clear it, so it means something
// only right after a call that failed.
std::string g_lastError;
// The event type SDL assigned to PushDesktopWake; 0 means none was assigned, and wake-ups are then
// not sent.
std::atomic<uint32_t> g_wakeEvent{0};
std::atomic<bool> g_videoUp{false};
std::map<WindowHandle, Window*>& Windows() {
  static std::map<WindowHandle, Window*> m;
  return m;
}

// Runs its setup once; a failed start leaves g_videoUp false, so the next caller tries again.
bool EnsureVideo() {
  if (g_videoUp) return true;
  // With this hint, closing the last window gives only its own close event. An added SDL_QUIT
  // would make DispatchDesktopEvents ask OnClose a second time.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The click that brings a window to the front is delivered as a button press too, instead of
  // being swallowed.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The software renderer works on every desktop, Xvfb included; the
  // SDL_RENDER_DRIVER environment variable still overrides it.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    g_lastError = SDL_GetError();
    return false;
  }
  uint32_t type = SDL_RegisterEvents(1);
  // SDL_RegisterEvents returns -1 cast to unsigned when it has no types left; g_wakeEvent then
  // stays 0 and start-up still succeeds.
  if (type != static_cast<uint32_t>(-1)) g_wakeEvent = type;
  g_videoUp = true;
  return true;
}

SDL_Window* Sdl(void* p) { return static_cast<SDL_Window*>(p); }

uint32_t MouseFlags() {
  uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
  SDL_Keymod mod = SDL_GetModState();
  uint32_t f = 0;
  if (buttons & SDL_BUTTON_LMASK) f |= kMouseLeft;
  if (buttons & SDL_BUTTON_RMASK) f |= kMouseRight;
  if (buttons & SDL_BUTTON_MMASK) f |= kMouseMiddle;
  if (mod & KMOD_SHIFT) f |= kMouseShift;
  if (mod & KMOD_CTRL) f |= kMouseControl;
  return f;
}

// The key-state word of an injected or real button event, corrected for the
// button the event itself changes (SDL's state may lag for synthetic events).
uint32_t ButtonFlags(uint8_t button, bool down) {
  uint32_t f = MouseFlags();
  // Only the bit of the event's own button is forced. If SDL still reports the left button held
  // when its release arrives, f & ~bit drops kMouseLeft and keeps Shift or the right button. Side
  // buttons map to 0 and change nothing.
  uint32_t bit = button == SDL_BUTTON_LEFT ? kMouseLeft : button == SDL_BUTTON_RIGHT ? kMouseRight
                                                      : button == SDL_BUTTON_MIDDLE ? kMouseMiddle
                                                                                    : 0;
  return down ? (f | bit) : (f & ~bit);
}

struct KeyPair {
  SDL_Keycode sdl;
  uint32_t vk;
};

// Keys that VirtualKeyFromSdl cannot compute from a contiguous range. Several keys may share one
// code: Return and keypad Enter both give vk::kReturn and are told apart by kKeyExtended in
// KeyFlags.
constexpr KeyPair kKeyTable[] = {
    {SDLK_BACKSPACE, vk::kBack},     {SDLK_TAB, vk::kTab},           {SDLK_RETURN, vk::kReturn},
    {SDLK_KP_ENTER, vk::kReturn},    {SDLK_LSHIFT, vk::kShift},      {SDLK_RSHIFT, vk::kShift},
    {SDLK_LCTRL, vk::kControl},      {SDLK_RCTRL, vk::kControl},     {SDLK_LALT, vk::kMenu},
    {SDLK_RALT, vk::kMenu},          {SDLK_PAUSE, vk::kPause},       {SDLK_CAPSLOCK, vk::kCapital},
    {SDLK_ESCAPE, vk::kEscape},      {SDLK_SPACE, vk::kSpace},       {SDLK_PAGEUP, vk::kPrior},
    {SDLK_PAGEDOWN, vk::kNext},      {SDLK_END, vk::kEnd},           {SDLK_HOME, vk::kHome},
    {SDLK_LEFT, vk::kLeft},          {SDLK_UP, vk::kUp},             {SDLK_RIGHT, vk::kRight},
    {SDLK_DOWN, vk::kDown},          {SDLK_PRINTSCREEN, vk::kSnapshot}, {SDLK_INSERT, vk::kInsert},
    {SDLK_DELETE, vk::kDelete},      {SDLK_LGUI, vk::kLWin},         {SDLK_RGUI, vk::kRWin},
    {SDLK_APPLICATION, vk::kApps},   {SDLK_KP_MULTIPLY, vk::kMultiply}, {SDLK_KP_PLUS, vk::kAdd},
    {SDLK_KP_MINUS, vk::kSubtract},  {SDLK_KP_PERIOD, vk::kDecimal}, {SDLK_KP_DIVIDE, vk::kDivide},
    {SDLK_NUMLOCKCLEAR, vk::kNumLock}, {SDLK_SCROLLLOCK, vk::kScroll}, {SDLK_SEMICOLON, vk::kOem1},
    {SDLK_EQUALS, vk::kOemPlus},     {SDLK_COMMA, vk::kOemComma},    {SDLK_MINUS, vk::kOemMinus},
    {SDLK_PERIOD, vk::kOemPeriod},   {SDLK_SLASH, vk::kOem2},        {SDLK_BACKQUOTE, vk::kOem3},
    {SDLK_LEFTBRACKET, vk::kOem4},   {SDLK_BACKSLASH, vk::kOem5},    {SDLK_RIGHTBRACKET, vk::kOem6},
    {SDLK_QUOTE, vk::kOem7},
};

// The character a key gives besides any text: the control characters that
// desktops deliver as characters (Enter, Backspace, Tab, Escape, Ctrl+letter).
uint32_t ControlChar(SDL_Keycode key, uint16_t mod) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 13;
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_TAB:
      return 9;
    case SDLK_ESCAPE:
      return 27;
    default:
      break;
  }
  // Ctrl+C gives 'c' - 'a' + 1 = 3. Ctrl together with Alt gives no control character.
  if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT) && key >= SDLK_a && key <= SDLK_z)
    return static_cast<uint32_t>(key - SDLK_a + 1);
  return 0;
}

uint32_t KeyFlags(const SDL_KeyboardEvent& k) {
  // The low byte is SDL's own scancode, cut to 8 bits: the A key gives 4. The remaining flags are
  // OR-ed on top of it.
  uint32_t f = static_cast<uint32_t>(k.keysym.scancode) & 0xFF;
  if (k.keysym.mod & KMOD_ALT) f |= kKeyAltDown;
  if (k.keysym.mod & KMOD_CTRL) f |= kKeyControlDown;
  if (k.repeat) f |= kKeyWasDown;
  // A release also counts as "was down", since the key was held until this event; a first press
  // has neither flag and an auto-repeat has only kKeyWasDown.
  if (k.type == SDL_KEYUP) f |= kKeyWasDown | kKeyReleased;
  switch (k.keysym.sym) {
    case SDLK_RCTRL:
    case SDLK_RALT:
    case SDLK_INSERT:
    case SDLK_DELETE:
    case SDLK_HOME:
    case SDLK_END:
    case SDLK_PAGEUP:
    case SDLK_PAGEDOWN:
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_UP:
    case SDLK_DOWN:
    case SDLK_KP_ENTER:
    case SDLK_KP_DIVIDE:
      f |= kKeyExtended;
      break;
    default:
      break;
  }
  return f;
}

// Null for an unknown id and for a window without our back-pointer, so callers drop the event.
Window* FromSdlId(uint32_t id) {
  SDL_Window* w = SDL_GetWindowFromID(id);
  if (!w) return nullptr;
  return static_cast<Window*>(SDL_GetWindowData(w, "zorp"));
}

// Close requests taken from SDL's queue while input was held back. They are kept as events, not
// Window pointers, so a window that dies in the meantime is simply not found later.
std::vector<SDL_Event>& DeferredCloses() {
  static std::vector<SDL_Event> v;
  return v;
}

// Show/hide balance kept by ShowCursor; the pointer is visible while it is 0 or more.
int g_cursorCount = 0;
CursorHandle g_currentCursor = 0;

}  // namespace

struct WindowInternals {
  static void Dispatch(Window& w, const SDL_Event& e);
  static SDL_Window* Get(const Window& w) { return static_cast<SDL_Window*>(w.sdlWindow_); }
};

uint32_t VirtualKeyFromSdl(int32_t key) {
  // Letters become upper case whatever the shift state: SDLK_c gives 'C'. Digits keep their ASCII
  // value, and F5 gives vk::kF1 + 4.
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint32_t>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint32_t>(key);
  if (key >= SDLK_F1 && key <= SDLK_F12) return vk::kF1 + static_cast<uint32_t>(key - SDLK_F1);
  // SDL orders the keypad 1 to 9 and then 0, so 0 falls outside this range and has its own test
  // below. Keypad 3 gives vk::kNumpad0 + 1 + 2.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return vk::kNumpad0 + 1 + static_cast<uint32_t>(key - SDLK_KP_1);
  if (key == SDLK_KP_0) return vk::kNumpad0;
  for (const KeyPair& p : kKeyTable)
    if (p.sdl == key) return p.vk;
  return 0;
}

std::string LastWindowError() { return g_lastError; }

// Returns null with the reason in LastWindowError() when SDL, the window or its renderer fails.
// The caller owns the result; the handler is only borrowed.
std::unique_ptr<Window> Window::Create(const WindowOptions& o, WindowHandler* handler) {
  if (!EnsureVideo()) return nullptr;
  uint32_t flags = o.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.borderless) flags |= SDL_WINDOW_BORDERLESS;
  // A negative coordinate asks for centring on that axis alone: x = -1, y = 50 centres across and
  // puts the window 50 down.
  int x = o.x < 0 ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : o.x;
  int y = o.y < 0 ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : o.y;
  SDL_Window* sw = SDL_CreateWindow(o.titleUtf8.c_str(), x, y, std::max(1, o.width), std::max(1, o.height), flags);
  if (!sw) {
    g_lastError = SDL_GetError();
    return nullptr;
  }
  SDL_Renderer* r = SDL_CreateRenderer(sw, -1, 0);
  if (!r) {
    g_lastError = SDL_GetError();
    SDL_DestroyWindow(sw);
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window());
  w->handle_ = AllocateHandle();
  w->handler_ = handler;
  w->sdlWindow_ = sw;
  w->renderer_ = r;
  w->doubleClicks_ = o.doubleClicks;
  // The back-pointer serves events, which carry an SDL id, and the map serves our handles. Both
  // are raw pointers to the same object, so Destroy has to clear both.
  SDL_SetWindowData(sw, "zorp", w.get());
  Windows()[w->handle_] = w.get();
  return w;
}

Window* Window::FromHandle(WindowHandle handle) {
  auto it = Windows().find(handle);
  return it == Windows().end() ? nullptr : it->second;
}

Window::~Window() { Destroy(); }

bool Window::IsAlive() const { return sdlWindow_ != nullptr; }

// Closes the desktop window but leaves the Window object to its owner; a later call, such as the
// one from the destructor, does nothing. destroying_ stops OnDestroy from re-entering.
void Window::Destroy() {
  if (!sdlWindow_ || destroying_) return;
  destroying_ = true;
  // Called first, while the handle, the renderer and the SDL window still work, so the handler can
  // use them one last time.
  if (handler_) handler_->OnDestroy();
  if (captured_) ReleaseCapture();
  // Texture before renderer before window, since each belongs to the next.
  if (texture_) SDL_DestroyTexture(static_cast<SDL_Texture*>(texture_));
  SDL_DestroyRenderer(static_cast<SDL_Renderer*>(renderer_));
  SDL_SetWindowData(Sdl(sdlWindow_), "zorp", nullptr);
  SDL_DestroyWindow(Sdl(sdlWindow_));
  texture_ = renderer_ = sdlWindow_ = nullptr;
  Windows().erase(handle_);
  RemoveHandle(handle_);
  destroying_ = false;
}

// Shows a width x height picture whose rows are stride words apart, not bytes. The dirty
// rectangles limit what is uploaded; a null list or a count of 0 uploads everything. Bad arguments
// or a destroyed window are ignored.
void Window::Present(const uint32_t* pixels, int width, int height, int stride, const Rect* dirty, int count) {
  if (!sdlWindow_ || !pixels || width <= 0 || height <= 0 || stride < width) return;
  auto* r = static_cast<SDL_Renderer*>(renderer_);
  // The texture is kept between calls and made anew only when the picture size changes. If
  // creation fails, texture_ is null and the next Present tries again.
  if (!texture_ || textureWidth_ != width || textureHeight_ != height) {
    if (texture_) SDL_DestroyTexture(static_cast<SDL_Texture*>(texture_));
    // RGB888 is 0x00RRGGBB in a 32-bit word: the alpha byte is ignored.
    texture_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture_) {
      g_lastError = SDL_GetError();
      return;
    }
    textureWidth_ = width;
    textureHeight_ = height;
    // A zeroed copy of what has been presented, packed with width words a row, which ReadBack
    // serves without asking the renderer.
    shown_.reset(new uint32_t[static_cast<size_t>(width) * height]());
    shownWidth_ = width;
    shownHeight_ = height;
    count = 0;  // a new texture takes the whole buffer
  }
  auto* tex = static_cast<SDL_Texture*>(texture_);
  auto copyRect = [&](Rect rc) {
    // rc is a copy, so clamping leaves the caller's list alone. With width 10, left -5 and right
    // 20 become 0 and 10; a rectangle wholly outside shrinks to nothing and is skipped.
    rc.left = std::clamp(rc.left, 0, width);
    rc.right = std::clamp(rc.right, 0, width);
    rc.top = std::clamp(rc.top, 0, height);
    rc.bottom = std::clamp(rc.bottom, 0, height);
    if (rc.Width() <= 0 || rc.Height() <= 0) return;
    // Offset in words: top 3, left 2 and stride 100 start at word 302. SDL wants its pitch in
    // bytes, hence stride * 4.
    const uint32_t* src = pixels + static_cast<size_t>(rc.top) * stride + rc.left;
    SDL_Rect sr{rc.left, rc.top, rc.Width(), rc.Height()};
    SDL_UpdateTexture(tex, &sr, src, stride * 4);
    // Row by row, because the source rows are stride words apart and those of shown_ are width
    // words apart.
    for (int y = rc.top; y < rc.bottom; ++y)
      std::memcpy(&shown_[static_cast<size_t>(y) * width + rc.left], pixels + static_cast<size_t>(y) * stride + rc.left,
                  static_cast<size_t>(rc.Width()) * 4);
  };
  if (count <= 0 || !dirty) {
    copyRect(Rect{0, 0, width, height});
  } else {
    for (int i = 0; i < count; ++i) copyRect(dirty[i]);
  }
  // The whole texture is drawn even for a small dirty area, since SDL does not promise to keep the
  // back buffer after a present. The picture is drawn unscaled from the top left corner, and the
  // clear covers what it leaves bare.
  SDL_RenderClear(r);
  SDL_Rect dst{0, 0, width, height};
  SDL_RenderCopy(r, tex, nullptr, &dst);
  SDL_RenderPresent(r);
}

bool Window::ReadBack(uint32_t* out, int width, int height) const {
  // The size must match the last picture exactly; there is no partial or scaled copy. False also
  // before the first Present.
  if (!shown_ || width != shownWidth_ || height != shownHeight_ || !out) return false;
  std::memcpy(out, shown_.get(), static_cast<size_t>(width) * height * 4);
  return true;
}

// Paints nothing itself: several calls before the next PaintInvalidWindows end in a single
// OnPaint.
void Window::Invalidate() {
  needsPaint_ = true;
  WakePump();
}

void Window::GetClientSize(int& width, int& height) const {
  width = height = 0;
  if (sdlWindow_) SDL_GetWindowSize(Sdl(sdlWindow_), &width, &height);
}

// The frame included, as SDL's position and size cover only the client area. A client of 800 x 600
// at (100, 100) with a top border of 30 and the others 1 gives {99, 70, 901, 701}. Unknown borders
// count as 0.
Rect Window::GetScreenRect() const {
  Rect rc;
  if (!sdlWindow_) return rc;
  int x = 0, y = 0, w = 0, h = 0, top = 0, left = 0, bottom = 0, right = 0;
  SDL_GetWindowPosition(Sdl(sdlWindow_), &x, &y);
  SDL_GetWindowSize(Sdl(sdlWindow_), &w, &h);
  if (SDL_GetWindowBordersSize(Sdl(sdlWindow_), &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  return Rect{x - left, y - top, x + w + right, y + h + bottom};
}

// Adds the client area's screen position; for a destroyed window the point stays as it was.
void Window::ClientToScreen(int& x, int& y) const {
  int wx = 0, wy = 0;
  if (sdlWindow_) SDL_GetWindowPosition(Sdl(sdlWindow_), &wx, &wy);
  x += wx;
  y += wy;
}

void Window::ScreenToClient(int& x, int& y) const {
  int wx = 0, wy = 0;
  if (sdlWindow_) SDL_GetWindowPosition(Sdl(sdlWindow_), &wx, &wy);
  x -= wx;
  y -= wy;
}

void Window::SetPosition(int x, int y) {
  if (sdlWindow_) SDL_SetWindowPosition(Sdl(sdlWindow_), x, y);
}
void Window::SetClientSize(int width, int height) {
  if (sdlWindow_) SDL_SetWindowSize(Sdl(sdlWindow_), std::max(1, width), std::max(1, height));
}
void Window::SetTitle(const std::string& t) {
  if (sdlWindow_) SDL_SetWindowTitle(Sdl(sdlWindow_), t.c_str());
}
void Window::Show() {
  if (sdlWindow_) SDL_ShowWindow(Sdl(sdlWindow_));
}
void Window::Hide() {
  if (sdlWindow_) SDL_HideWindow(Sdl(sdlWindow_));
}
bool Window::IsVisible() const {
  return sdlWindow_ && (SDL_GetWindowFlags(Sdl(sdlWindow_)) & SDL_WINDOW_SHOWN);
}
void Window::Minimize() {
  if (sdlWindow_) SDL_MinimizeWindow(Sdl(sdlWindow_));
}
void Window::Maximize() {
  if (sdlWindow_) SDL_MaximizeWindow(Sdl(sdlWindow_));
}
void Window::Restore() {
  if (sdlWindow_) SDL_RestoreWindow(Sdl(sdlWindow_));
}
bool Window::IsMinimized() const {
  return sdlWindow_ && (SDL_GetWindowFlags(Sdl(sdlWindow_)) & SDL_WINDOW_MINIMIZED);
}
void Window::SetTopmost(bool topmost) {
  if (sdlWindow_) SDL_SetWindowAlwaysOnTop(Sdl(sdlWindow_), topmost ? SDL_TRUE : SDL_FALSE);
}
void Window::Raise() {
  if (sdlWindow_) SDL_RaiseWindow(Sdl(sdlWindow_));
}
bool Window::HasFocus() const {
  return sdlWindow_ && SDL_GetKeyboardFocus() == Sdl(sdlWindow_);
}
void Window::SetFocus() {
  if (sdlWindow_ && !HasFocus()) SDL_SetWindowInputFocus(Sdl(sdlWindow_));
}
void Window::SetCapture() {
  captured_ = true;
  // Only possible while the window has the focus; capture stays logical otherwise.
  SDL_CaptureMouse(SDL_TRUE);
}
// Harmless without a capture, so Destroy and handlers can call it in any order. The flag follows
// our own SetCapture calls, not whether SDL granted them.
void Window::ReleaseCapture() {
  if (!captured_) return;
  captured_ = false;
  SDL_CaptureMouse(SDL_FALSE);
}
void Window::SetImePoint(int x, int y) {
  // A caret-like box, 1 wide and 16 high, beside which the input method can place its candidates.
  SDL_Rect rc{x, y, 1, 16};
  SDL_SetTextInputRect(&rc);
}
void Window::Flash() {
  if (sdlWindow_) SDL_FlashWindow(Sdl(sdlWindow_), SDL_FLASH_BRIEFLY);
}

// Turns one SDL event into handler calls. A callback may take the handler away, so code that makes
// a second call for the same event reads w.handler_ again instead of using h.
void WindowInternals::Dispatch(Window& w, const SDL_Event& e) {
  WindowHandler* h = w.handler_;
  if (!h) return;
  switch (e.type) {
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
          w.Invalidate();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          h->OnSize(e.window.data1, e.window.data2);
          w.Invalidate();
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          // Minimizing is reported as size 0 x 0. The restored event carries no size, so that case
          // asks for the current one and repaints.
          h->OnSize(0, 0);
          break;
        case SDL_WINDOWEVENT_RESTORED: {
          int cx = 0, cy = 0;
          w.GetClientSize(cx, cy);
          h->OnSize(cx, cy);
          w.Invalidate();
          break;
        }
        case SDL_WINDOWEVENT_MOVED:
          h->OnMove(e.window.data1, e.window.data2);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          h->OnSetFocus();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          h->OnKillFocus();
          break;
        case SDL_WINDOWEVENT_ENTER:
          h->OnSetCursor();
          break;
        case SDL_WINDOWEVENT_CLOSE:
          // The handler decides: false from OnClose keeps the window open.
          if (h->OnClose()) w.Destroy();
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEMOTION:
      h->OnSetCursor();
      if (w.handler_) w.handler_->OnMouseMove(e.motion.x, e.motion.y, MouseFlags());
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      const int x = e.button.x, y = e.button.y;
      const uint32_t f = ButtonFlags(e.button.button, down);
      if (e.button.button == SDL_BUTTON_LEFT) {
        if (!down)
          h->OnLButtonUp(x, y, f);
        else if (w.doubleClicks_ && e.button.clicks == 2)
          h->OnLButtonDblClk(x, y, f);
        else
          h->OnLButtonDown(x, y, f);
      } else if (e.button.button == SDL_BUTTON_RIGHT) {
        down ? h->OnRButtonDown(x, y, f) : h->OnRButtonUp(x, y, f);
      } else if (e.button.button == SDL_BUTTON_MIDDLE) {
        down ? h->OnMButtonDown(x, y, f) : h->OnMButtonUp(x, y, f);
      }
      break;
    }
    case SDL_MOUSEWHEEL: {
      int delta = e.wheel.y * kWheelDelta;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
      // Purely sideways scrolling has y = 0 and is dropped.
      if (delta == 0) break;
      int x = e.wheel.mouseX, y = e.wheel.mouseY;
      // OnMouseWheel gets screen coordinates, while the other mouse callbacks get client ones.
      w.ClientToScreen(x, y);
      h->OnMouseWheel(x, y, delta, MouseFlags());
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const uint32_t key = VirtualKeyFromSdl(e.key.keysym.sym);
      const uint32_t flags = KeyFlags(e.key);
      if (e.type == SDL_KEYUP) {
        if (key) h->OnKeyUp(key, 1, flags);
        break;
      }
      if (key) h->OnKeyDown(key, 1, flags);
      // Comes after OnKeyDown, so Enter gives OnKeyDown(vk::kReturn) and then OnChar(13). Ordinary
      // letters give nothing here; their text arrives as SDL_TEXTINPUT.
      if (uint32_t ch = ControlChar(e.key.keysym.sym, e.key.keysym.mod); ch && w.handler_)
        w.handler_->OnChar(ch, 1, flags);
      break;
    }
    case SDL_TEXTINPUT: {
      // Text arrives in UTF-8; the engine takes GBK, one byte per call.
      const std::string gbk = Utf8ToGbk(e.text.text);
      // A two-byte character makes two OnChar calls, lead byte first: U+4E2D arrives as 0xD6 and
      // then 0xD0, and the receiver has to join them.
      for (unsigned char c : gbk) {
        if (!w.handler_) break;
        w.handler_->OnChar(c, 1, 0);
      }
      break;
    }
    default:
      break;
  }
}

namespace detail {

bool DesktopActive() { return g_videoUp; }

// With deliverInput false, only window events are handled, so windows keep repainting during a
// blocking wait; mouse, key and text events stay queued for a later call. Returns whether it took
// an event from SDL's queue.
bool DispatchDesktopEvents(bool deliverInput) {
  if (!g_videoUp) return false;
  bool any = false;
  SDL_Event e;
  if (!deliverInput) {
    // SDL_PeepEvents only reads the queue and, unlike SDL_PollEvent, does not gather new events
    // itself.
    SDL_PumpEvents();
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) == 1) {
      any = true;
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        // OnClose could tear down a window whose code is still waiting further up the stack, so it
        // is put off until input is delivered again.
        DeferredCloses().push_back(e);
        continue;
      }
      if (Window* w = FromSdlId(e.window.windowID)) WindowInternals::Dispatch(*w, e);
    }
    // A wake event left in the queue would end the next wait at once.
    if (g_wakeEvent) SDL_FlushEvent(g_wakeEvent);
    return any;
  }
  // Close requests that came during a wait, in their order.
  std::vector<SDL_Event> closes;
  // Swapped out before the loop, so a handler that waits and defers more closes adds to a fresh
  // list instead of the one being walked.
  closes.swap(DeferredCloses());
  for (const SDL_Event& c : closes)
    if (Window* w = FromSdlId(c.window.windowID)) WindowInternals::Dispatch(*w, c);
  while (SDL_PollEvent(&e)) {
    any = true;
    if (e.type == g_wakeEvent) continue;
    if (e.type == SDL_QUIT) {
      // A signal or the session asked the program to end: ask every window.
      std::vector<WindowHandle> handles;
      // OnClose and Destroy can change Windows(), so the handles are copied and each is looked up
      // again before use.
      for (auto& [handle, win] : Windows()) handles.push_back(handle);
      for (WindowHandle handle : handles)
        if (Window* win = Window::FromHandle(handle); win && win->Handler() && win->Handler()->OnClose())
          win->Destroy();
      continue;
    }
    uint32_t id = 0;
    switch (e.type) {
      case SDL_WINDOWEVENT:
        id = e.window.windowID;
        break;
      case SDL_MOUSEMOTION:
        id = e.motion.windowID;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        id = e.button.windowID;
        break;
      case SDL_MOUSEWHEEL:
        id = e.wheel.windowID;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        id = e.key.windowID;
        break;
      case SDL_TEXTINPUT:
        id = e.text.windowID;
        break;
      default:
        // Events without a window of ours to go to are dropped.
        continue;
    }
    if (Window* w = FromSdlId(id)) WindowInternals::Dispatch(*w, e);
  }
  return any;
}

void WaitDesktopEvent(uint32_t timeoutMs) {
  if (!g_videoUp) return;
  // A null event leaves what arrived in the queue for DispatchDesktopEvents. The cap matters
  // because SDL takes an int: 0xFFFFFFFF would turn into -1, which waits without limit.
  SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<uint32_t>(timeoutMs, 0x7FFFFFFF)));
}

// Adds an event with no content whose only effect is to end WaitDesktopEvent;
// DispatchDesktopEvents throws it away.
void PushDesktopWake() {
  if (!g_videoUp || !g_wakeEvent) return;
  SDL_Event e{};
  e.type = g_wakeEvent;
  SDL_PushEvent(&e);
}

bool DesktopQuitPending() {
  if (!g_videoUp) return false;
  // SDL turns a pending signal into its quit event while it pumps.
  SDL_PumpEvents();
  // Only looks: the quit event stays queued until DispatchDesktopEvents asks the windows.
  return SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
}

void PaintInvalidWindows() {
  std::vector<WindowHandle> handles;
  for (auto& [handle, win] : Windows())
    if (win->NeedsPaint()) handles.push_back(handle);
  // Works from copied handles, because OnPaint may create or destroy windows.
  for (WindowHandle handle : handles) {
    Window* w = Window::FromHandle(handle);
    if (!w) continue;
    // Validated before OnPaint, not after, so an Invalidate made while painting stands for the
    // next round.
    w->ValidatePaint();
    if (w->Handler()) w->Handler()->OnPaint();
  }
}

}  // namespace detail

// ---- cursors ----------------------------------------------------------------

namespace {
std::map<int, SDL_Cursor*>& SystemCursors() {
  static std::map<int, SDL_Cursor*> cache;
  return cache;
}
}  // namespace

// Cursors are made once for each SDL shape and shared. The cache owns them until ShutdownDesktop,
// so these handles must not go to DestroyCursor. Returns 0 when SDL cannot start or lacks the
// shape; a failed shape is tried again on the next call.
CursorHandle GetSystemCursor(SystemCursor shape) {
  std::map<int, SDL_Cursor*>& cache = SystemCursors();
  if (!EnsureVideo()) return 0;
  SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
  switch (shape) {
    case SystemCursor::Arrow: id = SDL_SYSTEM_CURSOR_ARROW; break;
    case SystemCursor::IBeam: id = SDL_SYSTEM_CURSOR_IBEAM; break;
    case SystemCursor::Wait: id = SDL_SYSTEM_CURSOR_WAIT; break;
    case SystemCursor::Cross: id = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
    case SystemCursor::Hand: id = SDL_SYSTEM_CURSOR_HAND; break;
    case SystemCursor::SizeAll: id = SDL_SYSTEM_CURSOR_SIZEALL; break;
    case SystemCursor::SizeNS: id = SDL_SYSTEM_CURSOR_SIZENS; break;
    case SystemCursor::SizeWE: id = SDL_SYSTEM_CURSOR_SIZEWE; break;
    case SystemCursor::No: id = SDL_SYSTEM_CURSOR_NO; break;
  }
  SDL_Cursor*& c = cache[id];
  if (!c) c = SDL_CreateSystemCursor(id);
  return reinterpret_cast<CursorHandle>(c);
}

CursorHandle CreateCursorFromPixels(const uint32_t* pixels, int width, int height, int hotX, int hotY) {
  if (!EnsureVideo() || !pixels || width <= 0 || height <= 0) return 0;
  // The surface borrows the caller's pixels, packed with no gap between rows. SDL builds the
  // cursor from them at once, so the buffer need only live through this call.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32, width * 4,
                                                      SDL_PIXELFORMAT_ARGB8888);
  if (!s) return 0;
  SDL_Cursor* c = SDL_CreateColorCursor(s, hotX, hotY);
  SDL_FreeSurface(s);
  return reinterpret_cast<CursorHandle>(c);
}

// Takes any picture SDL_image can read; one without a cursor header gets its hot spot at (0, 0).
// Returns 0 when the file cannot be opened, read or decoded.
CursorHandle LoadCursorFromFile(const char* path) {
  if (!path || !EnsureVideo()) return 0;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return 0;
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  // A cursor file: reserved 0, type 2, count, then entries whose planes and
  // bit-count words hold the hot spot.
  int hotX = 0, hotY = 0;
  // 22 bytes are the 6-byte header and the first 16-byte entry. The hot spot words are
  // little-endian: 0x10 0x00 is 16.
  if (bytes.size() >= 22 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 2 && bytes[3] == 0) {
    hotX = bytes[10] | (bytes[11] << 8);
    hotY = bytes[12] | (bytes[13] << 8);
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 makes IMG_Load_RW close rw, also when loading fails.
  SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!loaded) return 0;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!argb) return 0;
  // SDL refuses a cursor whose hot spot lies outside the picture; 40 in a picture 32 wide becomes
  // 31.
  hotX = std::clamp(hotX, 0, argb->w - 1);
  hotY = std::clamp(hotY, 0, argb->h - 1);
  SDL_Cursor* c = SDL_CreateColorCursor(argb, hotX, hotY);
  SDL_FreeSurface(argb);
  return reinterpret_cast<CursorHandle>(c);
}

CursorHandle GetNumberedSystemCursor(int number) {
  struct Numbered {
    int number;
    SystemCursor shape;
  };
  static constexpr Numbered kNumbered[] = {
      {32512, SystemCursor::Arrow},   {32513, SystemCursor::IBeam},  {32514, SystemCursor::Wait},
      {32515, SystemCursor::Cross},   {32640, SystemCursor::SizeAll}, {32644, SystemCursor::SizeWE},
      {32645, SystemCursor::SizeNS},  {32646, SystemCursor::SizeAll}, {32648, SystemCursor::No},
      {32649, SystemCursor::Hand},
  };
  // An unlisted number gives 0 rather than an arrow, so the caller can tell that it is unknown.
  for (const Numbered& n : kNumbered)
    if (n.number == number) return GetSystemCursor(n.shape);
  return 0;
}

void DestroyCursor(CursorHandle cursor) {
  if (!cursor) return;
  // The current handle is forgotten first, so GetCurrentCursor never returns a freed one.
  if (cursor == g_currentCursor) g_currentCursor = 0;
  SDL_FreeCursor(reinterpret_cast<SDL_Cursor*>(cursor));
}

void SetCursor(CursorHandle cursor) {
  g_currentCursor = cursor;
  // Handle 0 is recorded but leaves the pointer looking as it did; hiding it is ShowCursor's job.
  if (cursor && g_videoUp) SDL_SetCursor(reinterpret_cast<SDL_Cursor*>(cursor));
}

CursorHandle GetCurrentCursor() { return g_currentCursor; }

// Calls nest: from 0, two hides give -2, one show gives -1 and the pointer stays hidden, and a
// second show gives 0 and brings it back.
int ShowCursor(bool show) {
  g_cursorCount += show ? 1 : -1;
  if (g_videoUp) SDL_ShowCursor(g_cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return g_cursorCount;
}

void GetCursorScreenPos(int& x, int& y) {
  x = y = 0;
  if (!g_videoUp) return;
  // Over one of our windows its own pointer state is current; the global one
  // may still hold where the pointer last left them.
  if (SDL_Window* over = SDL_GetMouseFocus()) {
    int wx = 0, wy = 0;
    SDL_GetMouseState(&x, &y);
    SDL_GetWindowPosition(over, &wx, &wy);
    x += wx;
    y += wy;
    return;
  }
  SDL_GetGlobalMouseState(&x, &y);
}

Rect GetWorkArea() {
  if (!EnsureVideo()) return Rect{};
  SDL_Rect r{};
  // The first display, without panels and docks if SDL knows them, else its full area. An origin
  // of (0, 40) and a size of 1920 x 1040 give {0, 40, 1920, 1080}.
  if (SDL_GetDisplayUsableBounds(0, &r) != 0 && SDL_GetDisplayBounds(0, &r) != 0) return Rect{};
  return Rect{r.x, r.y, r.x + r.w, r.y + r.h};
}

void GetWindowPosition(const Window& w, int& x, int& y) {
  // The client area's corner, which is client point (0, 0) in screen coordinates; borders are not
  // included.
  x = y = 0;
  w.ClientToScreen(x, y);
}

void ShutdownDesktop() {
  if (!g_videoUp) return;
  // Destroy erases from Windows(), so the pointers are gathered before the first call. The Window
  // objects stay with their owners.
  std::vector<Window*> open;
  for (auto& [handle, win] : Windows()) open.push_back(win);
  for (Window* w : open) w->Destroy();
  for (auto& [id, c] : SystemCursors())
    if (c) SDL_FreeCursor(c);
  SystemCursors().clear();
  g_currentCursor = 0;
  DeferredCloses().clear();
  // The desktop connection itself stays until the process ends: closing it
  // unloads the display libraries, whose caches then read as leaks.
}

// ---- clipboard and boxes ------------------------------------------------------

bool SetClipboardText(const std::string& gbk) {
  if (!EnsureVideo()) return false;
  // Callers work in GBK and SDL in UTF-8, so text is converted on the way in and out.
  return SDL_SetClipboardText(GbkToUtf8(gbk).c_str()) == 0;
}

std::string GetClipboardText() {
  if (!EnsureVideo()) return std::string();
  char* t = SDL_GetClipboardText();
  std::string out = t ? Utf8ToGbk(t) : std::string();
  SDL_free(t);
  return out;
}

bool ShowMessageBox(Window* owner, const std::string& title, const std::string& text, BoxKind kind) {
  uint32_t flags = kind == BoxKind::Error ? SDL_MESSAGEBOX_ERROR
                   : kind == BoxKind::Warning ? SDL_MESSAGEBOX_WARNING
                                              : SDL_MESSAGEBOX_INFORMATION;
  SDL_Window* parent = owner ? WindowInternals::Get(*owner) : nullptr;
  // Title and text go to SDL unconverted, so they must be UTF-8, unlike the clipboard functions'
  // GBK. Without a desktop the message goes to stderr and the result is false.
  if (SDL_ShowSimpleMessageBox(flags, title.c_str(), text.c_str(), parent) == 0) return true;
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  return false;
}

bool AskYesNo(Window* owner, const std::string& title, const std::string& text) {
  const SDL_MessageBoxButtonData buttons[2] = {
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
  };
  SDL_MessageBoxData box{};
  box.flags = SDL_MESSAGEBOX_INFORMATION;
  box.window = owner ? WindowInternals::Get(*owner) : nullptr;
  box.title = title.c_str();
  box.message = text.c_str();
  box.numbuttons = 2;
  box.buttons = buttons;
  int chosen = 0;
  // Only the button with id 1 means Yes; Escape picks id 0, and any other outcome is also No.
  if (SDL_ShowMessageBox(&box, &chosen) == 0) return chosen == 1;
  // No desktop to ask: the question goes to the terminal and the answer is No.
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  return false;
}

// ---- synthetic input ------------------------------------------------------------

namespace {

// A destroyed window gives 0, which FromSdlId does not find, so events injected for it vanish
// quietly.
uint32_t SdlId(const Window& w) {
  SDL_Window* sw = WindowInternals::Get(w);
  return sw ? SDL_GetWindowID(sw) : 0;
}

void Push(SDL_Event& e) {
  e.common.timestamp = SDL_GetTicks();
  // SDL copies the event into its queue, so the callers can pass a local.
  SDL_PushEvent(&e);
}

}  // namespace

// The real pointer does not move and SDL's button state does not change: the flags OnMouseMove
// gets come from the real mouse, not from presses injected before.
void InjectMouseMove(const Window& w, int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SdlId(w);
  e.motion.x = x;
  e.motion.y = y;
  Push(e);
}

void InjectMouseButton(const Window& w, int button, bool down, int x, int y, int clicks) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = SdlId(w);
  // SDL's numbering: 1 left, 2 middle, 3 right. clicks = 2 makes a left press a double click if
  // the window was created with doubleClicks.
  e.button.button = static_cast<uint8_t>(button);
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = static_cast<uint8_t>(clicks);
  e.button.x = x;
  e.button.y = y;
  Push(e);
}

void InjectMouseWheel(const Window& w, int notches) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = SdlId(w);
  e.wheel.y = notches;
  e.wheel.preciseY = static_cast<float>(notches);
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  // The wheel event takes the real pointer position, not that of an earlier InjectMouseMove.
  SDL_GetMouseState(&e.wheel.mouseX, &e.wheel.mouseY);
  Push(e);
}

void InjectKey(const Window& w, const char* keyName, bool down, bool repeat) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = SdlId(w);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  // Takes SDL key names such as "Return" or "Left". An unknown name gives key 0, which Dispatch
  // turns into no callback. A letter gives no text either; that needs InjectText.
  e.key.keysym.sym = SDL_GetKeyFromName(keyName);
  e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
  e.key.keysym.mod = static_cast<uint16_t>(SDL_GetModState());
  Push(e);
}

void InjectText(const Window& w, const std::string& utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = SdlId(w);
  // SDL's text field has 32 bytes, so 31 fit before the terminator, or ten three-byte characters;
  // longer text has to be sent in pieces.
  std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8.c_str());
  Push(e);
}

// Only the handler is told; the real focus, which HasFocus reports, stays where it is.
void InjectFocus(const Window& w, bool gained) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SdlId(w);
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  Push(e);
}

// Treated as a click on the close button: OnClose may refuse it, and during a blocking wait it is
// deferred.
void InjectClose(const Window& w) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SdlId(w);
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  Push(e);
}

}  // namespace platform
