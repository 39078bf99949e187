// COrbilonWnd: the window the engine lives in. It embeds one GameCore, loads
// the engine modules in StartEngine, drives GameCore::Run from a 5 ms timer
// and passes its paint, size, mouse, key, focus, cursor and copy-data
// messages to the modules and to the root page.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/game_core.h"
#include "platform/window.h"

class CPageObject;
class GdiPaintModule;
class ResourceModule;
class HostInput;

// A copy-data record as the hall sends it: an id, a size and the bytes.
struct CopyData {
  std::intptr_t id = 0;
  uint32_t size = 0;
  const void* data = nullptr;
};

// Window style bits that Create understands.
inline constexpr uint32_t kWindowVisible = 0x10000000;
inline constexpr uint32_t kWindowCaption = 0x00C00000;
inline constexpr uint32_t kWindowSizeFrame = 0x00040000;
// Extended style: stays above other windows.
inline constexpr uint32_t kWindowTopmost = 0x00000008;

class COrbilonWnd : public platform::WindowHandler {
 public:
  // The engine timer's interval and the first timer id of the process.
  static constexpr uint32_t kEngineInterval = 5;
  static constexpr uint32_t kFirstTimerId = 19840323;

  // clock: where the embedded core reads time (null: the system clock).
  explicit COrbilonWnd(CoreClockSource* clock = nullptr);
  ~COrbilonWnd() override;
  COrbilonWnd(const COrbilonWnd&) = delete;
  COrbilonWnd& operator=(const COrbilonWnd&) = delete;

  // Creates the desktop window: name in GBK, style and exStyle from the bits
  // above, rect in screen coordinates. parent is kept for placement only.
  virtual bool Create(const char* windowName, uint32_t style, uint32_t exStyle, const platform::Rect& rect,
                      COrbilonWnd* parent);
  // Loads the modules, registers the root, composes the first frame and
  // starts the engine timer; returns the timer id (0 without a window).
  virtual uint32_t StartEngine(CPageObject* root, ResourceModule* resourceModule);
  virtual void OnViewResize();
  // One GameCore::Run; a derived window may replace the frame.
  virtual void RunFrame();
  virtual int GetViewWidth() { return viewWidth_; }
  virtual int GetViewHeight() { return viewHeight_; }

  CPageObject* GetRootObject() const { return root_; }
  GameCore* GetCore() { return core_.get(); }
  platform::Window* GetWindow() const { return window_.get(); }
  platform::WindowHandle GetHandle() const { return window_ ? window_->Handle() : 0; }
  uint32_t GetTimerId() const { return timerId_; }
  // Destroys the desktop window (OnDestroy runs first).
  void DestroyWindow();

  // The timer callback: finds the window by handle and runs its frame.
  static void EngineTimerProc(platform::WindowHandle handle, uint32_t timerId);

  // What the window shows while no scene is drawn (COLORREF): the painter's
  // background, or a plain buffer when there is no paint module.
  void SetBackgroundColor(uint32_t colorref);

  // Message handlers.
  void OnPaint() override;
  void OnSize(int cx, int cy) override;
  void OnDestroy() override;
  void OnSetCursor() override;
  void OnMouseMove(int x, int y, uint32_t flags) override;
  void OnMouseWheel(int screenX, int screenY, int delta, uint32_t flags) override;
  void OnLButtonDown(int x, int y, uint32_t flags) override;
  void OnLButtonUp(int x, int y, uint32_t flags) override;
  void OnLButtonDblClk(int x, int y, uint32_t flags) override;
  void OnRButtonDown(int x, int y, uint32_t flags) override;
  void OnRButtonUp(int x, int y, uint32_t flags) override;
  void OnMButtonDown(int x, int y, uint32_t flags) override;
  void OnMButtonUp(int x, int y, uint32_t flags) override;
  void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnChar(uint32_t ch, uint32_t repeat, uint32_t flags) override;
  void OnKillFocus() override;
  // Passes the record to the root's copy-data hook when there is a root;
  // returns the default result (0).
  virtual std::intptr_t OnCopyData(const CopyData& data);

  // How many frames the engine timer has run (diagnostics, tests).
  uint64_t GetFrameCount() const { return frames_; }

 protected:
  // The modules of StartEngine, in load order. Null ones are skipped.
  struct EngineModules {
    Module* resource = nullptr;
    Module* object = nullptr;
    Module* paint = nullptr;
    Module* music = nullptr;
    Module* input = nullptr;
  };
  // Constructs the engine's modules: the resource module (the given one or
  // a new one), the object, paint, music and input modules.
  virtual EngineModules CreateEngineModules(ResourceModule* resourceModule);
  // Step 4 of the start, run only when both the object and the paint module
  // were constructed: size the painter, set camera and view, register the
  // root, lay it out and redraw all.
  virtual void AttachView(CPageObject* root);
  // The resize of the loaded view modules.
  virtual void ResizePaintModule(int width, int height);
  virtual void ResizeObjectModule(int width, int height);
  // The root page's copy-data hook.
  virtual void PassCopyData(CPageObject* root, const CopyData& data);
  // The root page takes the whole view and lays out its children.
  virtual void LayoutRoot();

  // The input module when loaded, else null.
  HostInput* Input();
  // The paint module when loaded, else null.
  GdiPaintModule* Painter();

 private:
  void PaintBackground();
  void PresentBackground();

  CPageObject* root_ = nullptr;
  uint32_t timerId_ = 0;
  int viewWidth_ = 0;
  int viewHeight_ = 0;
  std::unique_ptr<platform::Window> window_;
  std::unique_ptr<GameCore> core_;
  uint32_t background_ = 0xFF000000u;  // 0xAARRGGBB, black until set
  uint32_t backgroundRef_ = 0;         // the same as COLORREF
  std::vector<uint32_t> backBuffer_;
  uint64_t frames_ = 0;
};
