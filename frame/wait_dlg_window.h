// CWaitDlgWindow: the wait dialog as the player sees it, a small window
// centred on the desktop with the text over the skin's background and the
// moving wait bar under it. The communication thread owns the dialog's
// state; it may not own a desktop window, so the UI thread draws this one
// from the state on every pass of its pump (also while it waits).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/comm_wait_dlg.h"
#include "platform/window.h"

class FontRender;

class CWaitDlgWindow : public platform::WindowHandler {
 public:
  // The dialog's measures in pixels: its 207 x 45 dialog units in the
  // dialog's 9-point face, the text and bar controls inside it.
  static constexpr int kWidth = 310, kHeight = 67;
  static constexpr int kTextX = 25, kTextY = 18, kTextW = 261, kTextH = 27;
  static constexpr int kBarX = 7, kBarY = 48, kBarW = 295, kBarH = 13;
  static constexpr int kFontSize = 12;
  static constexpr uint32_t kButtonFace = 0xF0F0F0;  // 0xRRGGBB: the fill without a background picture
  static constexpr const char8_t* kTitle = u8"正在等待";

  explicit CWaitDlgWindow(const CCommWaitDlg& dialog);
  ~CWaitDlgWindow() override;
  CWaitDlgWindow(const CWaitDlgWindow&) = delete;
  CWaitDlgWindow& operator=(const CWaitDlgWindow&) = delete;

  // UI thread: shows, hides and redraws the window after the state changed.
  void Sync();

  // The drawn pixels (0xAARRGGBB, kWidth x kHeight) and the window; for tests.
  const std::vector<uint32_t>& Pixels() const { return pixels_; }
  platform::Window* GetWindow() const { return window_.get(); }
  bool IsShown() const { return window_ && window_->IsVisible(); }

  // Draws a look into pixels (kWidth x kHeight), the window's picture.
  void Draw(const CCommWaitDlg::Look& look);

  void OnPaint() override;
  bool OnClose() override { return false; }  // only its state hides it

 private:
  void LoadBackground(const std::string& path);

  const CCommWaitDlg& dialog_;
  std::unique_ptr<platform::Window> window_;
  std::unique_ptr<FontRender> font_;
  bool failed_ = false;
  uint64_t version_ = 0;
  std::vector<uint32_t> pixels_;
  std::string backgroundPath_;
  std::vector<uint32_t> background_;  // decoded, 0xAARRGGBB rows
  int backgroundW_ = 0, backgroundH_ = 0;
};
