/*
 * Hosts the engine in one platform window: it creates the window, loads the engine modules into
 * the core it owns, and runs the core once per timer tick. Window callbacks go either to the input
 * module, looked up afresh each time, or into the resize and paint paths. Those paths share the
 * view size, the background colour and the root page. With an object module loaded, a size change
 * ends in a full redraw by that module; otherwise the background alone is shown. Create comes
 * before StartEngine, since the timer needs a window.
 */
#include "engine/orbilon_wnd.h"

#include <atomic>

#include "engine/host_input.h"
#include "engine/input_module.h"
#include "engine/music_module.h"
#include "engine/object_module.h"
#include "engine/page_object.h"
#include "engine/paint_module.h"
#include "engine/painter_packet.h"
#include "engine/resource_module.h"
#include "platform/pump.h"
#include "platform/text.h"

namespace {

// Every StartEngine of the process takes the next id.
std::atomic<uint32_t> g_nextTimerId{COrbilonWnd::kFirstTimerId};

// Swaps the red and blue bytes and sets the top byte to opaque: 0x00332211 (red 0x11 in the low
// byte) becomes 0xFF112233.
uint32_t ColorrefToPixel(uint32_t c) {
  return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

}  // namespace

COrbilonWnd::COrbilonWnd(CoreClockSource* clock) : core_(std::make_unique<GameCore>(clock)) {}

COrbilonWnd::~COrbilonWnd() {
  // The window goes first, so its OnDestroy unloads the modules while the
  // core is still there; then the core.
  DestroyWindow();
  core_.reset();
}

bool COrbilonWnd::Create(const char* windowName, uint32_t style, uint32_t exStyle, const platform::Rect& rect,
                         COrbilonWnd* parent) {
  (void)parent;
  // DestroyWindow leaves window_ set, so a host makes one window in its life; only a failed
  // creation can be tried again.
  if (window_) return false;
  platform::WindowOptions o;
  o.titleUtf8 = platform::GbkToUtf8(windowName ? windowName : "");
  o.x = rect.left;
  o.y = rect.top;
  o.width = rect.Width();
  o.height = rect.Height();
  o.visible = (style & kWindowVisible) != 0;
  o.resizable = (style & kWindowSizeFrame) != 0;
  o.borderless = (style & kWindowCaption) == 0;
  window_ = platform::Window::Create(o, this);
  if (!window_) return false;
  if (exStyle & kWindowTopmost) window_->SetTopmost(true);
  // A desktop window announces its first size as the client size.
  int cx = 0, cy = 0;
  window_->GetClientSize(cx, cy);
  // OnSize ignores a size it already has, so this call does no second layout if the size was
  // announced during creation.
  OnSize(cx, cy);
  return true;
}

COrbilonWnd::EngineModules COrbilonWnd::CreateEngineModules(ResourceModule* resourceModule) {
  EngineModules m;
  m.resource = resourceModule ? static_cast<Module*>(resourceModule) : new ResourceModule();
  m.object = new ObjectModule();
  m.paint = new GdiPaintModule();
  m.music = new MusicModule();
  m.input = new InputModule();
  return m;
}

// Fills the core, composes the first picture and then starts the frame timer. Returns what
// SetTimer returns, or 0 without a window; in that case the modules are loaded but no timer drives
// them.
uint32_t COrbilonWnd::StartEngine(CPageObject* root, ResourceModule* resourceModule) {
  const EngineModules m = CreateEngineModules(resourceModule);
  core_->Init(window_.get());
  struct Slot {
    Module* module;
    bool guarded;
  };
  // Load order and guards of the engine; every module is enabled.
  const Slot order[] = {{m.resource, true}, {m.object, false}, {m.paint, true}, {m.music, false}, {m.input, true}};
  for (const Slot& s : order)
    if (s.module) core_->LoadModule(s.module, true, s.guarded);
  if (m.paint && m.object) {
    AttachView(root);
  } else if (m.paint && core_->GetModule(MODULE_PAINT)) {
    // No scene registry yet: the painter still gets its size and shows its
    // background, so the window has the engine's picture from the start.
    ResizePaintModule(viewWidth_, viewHeight_);
  }
  if (!window_) return 0;
  // fetch_add yields the value before the increment, so the first engine gets kFirstTimerId itself
  // and the next one a number higher.
  timerId_ = g_nextTimerId.fetch_add(1);
  return platform::SetTimer(window_->Handle(), timerId_, kEngineInterval, &COrbilonWnd::EngineTimerProc);
}

// The painter gets its size before anything is rendered, because the closing ResizeObjectModule
// redraws at once.
void COrbilonWnd::AttachView(CPageObject* root) {
  if (GdiPaintModule* paint = Painter()) paint->SetSize(viewWidth_, viewHeight_);
  root_ = root;
  // The module owns the root from here on; it lays itself out over the view
  // before the first frame is composed.
  if (root_ != nullptr) {
    if (auto* objects = dynamic_cast<ObjectModule*>(core_->GetModule(MODULE_OBJECT))) objects->AddObject(root_, nullptr);
    LayoutRoot();
  }
  ResizeObjectModule(viewWidth_, viewHeight_);
}

void COrbilonWnd::LayoutRoot() {
  if (root_ == nullptr) return;
  const PageRect view{0, 0, viewWidth_, viewHeight_};
  // The page covers the view from its origin: a view of 800 x 600 gives {0, 0, 800, 600}.
  root_->SetRect(&view);
}

GdiPaintModule* COrbilonWnd::Painter() {
  return core_ ? dynamic_cast<GdiPaintModule*>(core_->GetModule(MODULE_PAINT)) : nullptr;
}

void COrbilonWnd::ResizePaintModule(int width, int height) {
  GdiPaintModule* paint = Painter();
  if (!paint) return;
  paint->SetSize(width, height);
  // With an object module loaded only the size changes here; the picture then comes from that
  // module's own redraw.
  if (!core_->GetModule(MODULE_OBJECT)) PresentBackground();
}

void COrbilonWnd::PresentBackground() {
  GdiPaintModule* paint = Painter();
  if (!paint || viewWidth_ <= 0 || viewHeight_ <= 0) return;
  paint->Fill(backgroundRef_);
  // One packet with the whole view and no items: the background becomes the picture.
  auto* packet = new RenderPacket();
  packet->rects = new ViewRect[1]{ViewRect{0, 0, viewWidth_, viewHeight_}};
  packet->rectCount = 1;
  core_->SendMessage(MODULE_PAINT, MSG_PRESENT, reinterpret_cast<std::intptr_t>(packet), 0);
}
void COrbilonWnd::ResizeObjectModule(int width, int height) {
  auto* objects = core_ ? dynamic_cast<ObjectModule*>(core_->GetModule(MODULE_OBJECT)) : nullptr;
  if (!objects) return;
  // Without a root page to fill it, the painter's background is the window's colour.
  if (GdiPaintModule* paint = Painter(); paint && !root_) paint->Fill(backgroundRef_);
  // The camera sits at the middle of the view, rounded down: 801 x 600 gives (400, 300). Camera
  // and size must both be set before RedrawAll, which marks the whole view and renders
  // immediately.
  objects->SetCamera(width / 2, height / 2);
  objects->SetViewSize(width, height);
  objects->RedrawAll();
}
void COrbilonWnd::PassCopyData(CPageObject* root, const CopyData& data) {
  if (root != nullptr) root->OnCopyData(&data);
}

// The order matters: the painter takes the new size, the root page is laid out in it, and only
// then does the object module render.
void COrbilonWnd::OnViewResize() {
  if (core_->GetModule(MODULE_PAINT)) ResizePaintModule(viewWidth_, viewHeight_);
  if (core_->GetModule(MODULE_OBJECT)) {
    LayoutRoot();
    ResizeObjectModule(viewWidth_, viewHeight_);
  }
  if (window_) window_->Invalidate();
}

void COrbilonWnd::RunFrame() {
  ++frames_;
  core_->Run();
}

// The timer passes only a window handle, so the host is found through the window's handler. A tick
// for an unknown window, or one with another kind of handler, does nothing.
void COrbilonWnd::EngineTimerProc(platform::WindowHandle handle, uint32_t timerId) {
  (void)timerId;
  platform::Window* w = platform::Window::FromHandle(handle);
  if (!w) return;
  if (auto* host = dynamic_cast<COrbilonWnd*>(w->Handler())) host->RunFrame();
}

void COrbilonWnd::DestroyWindow() {
  if (window_) window_->Destroy();
}

void COrbilonWnd::SetBackgroundColor(uint32_t colorref) {
  backgroundRef_ = colorref & 0xFFFFFF;
  background_ = ColorrefToPixel(colorref);
  // An empty buffer can't match the pixel count of a visible view, so the next PaintBackground
  // refills it with the new colour.
  backBuffer_.clear();
  if (core_ && core_->GetModule(MODULE_PAINT)) {
    // With the scene registry the view is redrawn over the new background.
    if (core_->GetModule(MODULE_OBJECT))
      ResizeObjectModule(viewWidth_, viewHeight_);
    else
      PresentBackground();
  }
  if (window_) window_->Invalidate();
}

// Null until an input module is loaded and again after unloading, so every handler below tests the
// result and drops the event.
HostInput* COrbilonWnd::Input() {
  return core_ ? dynamic_cast<HostInput*>(core_->GetModule(MODULE_INPUT)) : nullptr;
}

void COrbilonWnd::PaintBackground() {
  if (!window_ || viewWidth_ <= 0 || viewHeight_ <= 0) return;
  // Both sides are widened before multiplying, so the product isn't computed in int.
  const size_t n = static_cast<size_t>(viewWidth_) * static_cast<size_t>(viewHeight_);
  // Comparing the count alone is enough because all pixels are alike: going from 800 x 600 to 600
  // x 800 keeps the same 480000 entries.
  if (backBuffer_.size() != n) backBuffer_.assign(n, background_);
  window_->Present(backBuffer_.data(), viewWidth_, viewHeight_, viewWidth_, nullptr, 0);
}

void COrbilonWnd::OnPaint() {
  if (!core_) return;
  if (core_->GetModule(MODULE_PAINT))
    core_->SendMessage(MODULE_PAINT, MSG_PAINT, 0, 0);
  else
    PaintBackground();
  if (window_) window_->ValidatePaint();
}

void COrbilonWnd::OnSize(int cx, int cy) {
  if (cx == 0 || cy == 0) return;  // minimised
  if (cx == viewWidth_ && cy == viewHeight_) return;
  // Stored before OnViewResize, which takes no arguments and reads the size from these members.
  viewWidth_ = cx;
  viewHeight_ = cy;
  OnViewResize();
}

void COrbilonWnd::OnDestroy() {
  if (core_) core_->UnloadAllModules();
  // The object module owned the page, so the pointer is dropped along with the modules; OnCopyData
  // then ignores later data.
  root_ = nullptr;
  if (window_ && timerId_) platform::KillTimer(window_->Handle(), timerId_);
}

void COrbilonWnd::OnSetCursor() {
  if (HostInput* in = Input()) in->UpdateCursor();
}

void COrbilonWnd::OnMouseMove(int x, int y, uint32_t flags) {
  if (HostInput* in = Input()) in->OnMouseMove(x, y, flags);
}

void COrbilonWnd::OnMouseWheel(int screenX, int screenY, int delta, uint32_t flags) {
  HostInput* in = Input();
  if (!in) return;
  int x = screenX, y = screenY;
  // The wheel position arrives in screen coordinates, while the input module is given client ones
  // as for the other mouse events.
  if (window_) window_->ScreenToClient(x, y);
  in->OnMouseWheel(x, y, delta, flags);
}

void COrbilonWnd::OnLButtonDown(int x, int y, uint32_t flags) {
  HostInput* in = Input();
  if (!in) return;
  if (window_) {
    window_->SetFocus();
    // Capture keeps the mouse events coming while the button is held outside the window, so a drag
    // still gets its release.
    window_->SetCapture();
  }
  in->OnLButtonDown(x, y, flags);
}

void COrbilonWnd::OnLButtonUp(int x, int y, uint32_t flags) {
  HostInput* in = Input();
  if (!in) return;
  if (window_) window_->ReleaseCapture();
  in->OnLButtonUp(x, y, flags);
}

void COrbilonWnd::OnLButtonDblClk(int x, int y, uint32_t flags) {
  if (HostInput* in = Input()) in->OnLButtonDblClk(x, y, flags);
}

// Captures like the left button but leaves the keyboard focus alone; the middle button does
// neither.
void COrbilonWnd::OnRButtonDown(int x, int y, uint32_t flags) {
  HostInput* in = Input();
  if (!in) return;
  if (window_) window_->SetCapture();
  in->OnRButtonDown(x, y, flags);
}

void COrbilonWnd::OnRButtonUp(int x, int y, uint32_t flags) {
  HostInput* in = Input();
  if (!in) return;
  if (window_) window_->ReleaseCapture();
  in->OnRButtonUp(x, y, flags);
}

void COrbilonWnd::OnMButtonDown(int x, int y, uint32_t flags) {
  if (HostInput* in = Input()) in->OnMButtonDown(x, y, flags);
}

void COrbilonWnd::OnMButtonUp(int x, int y, uint32_t flags) {
  if (HostInput* in = Input()) in->OnMButtonUp(x, y, flags);
}

void COrbilonWnd::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
  if (HostInput* in = Input()) in->OnKeyDown(key, repeat, flags);
}

void COrbilonWnd::OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {
  if (HostInput* in = Input()) in->OnKeyUp(key, repeat, flags);
}

void COrbilonWnd::OnChar(uint32_t ch, uint32_t repeat, uint32_t flags) {
  if (HostInput* in = Input()) in->OnChar(ch, repeat, flags);
}

void COrbilonWnd::OnKillFocus() {
  if (HostInput* in = Input()) in->OnKillFocus();
}

// The result is 0 whether or not a root page took the data.
std::intptr_t COrbilonWnd::OnCopyData(const CopyData& data) {
  if (root_) PassCopyData(root_, data);
  return 0;
}
