// CCommWaitDlg: the wait dialog of the communication thread. It shows one
// text and the wait bar, and hides itself when the seconds of a timed text
// have run. The skin names its background picture and the bar's colours.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "frame/wait_bar.h"

class CCommWaitDlg {
 public:
  static constexpr uint32_t kDefaultFront = 1721902;
  static constexpr uint32_t kDefaultBack = 4363379;
  static constexpr uint32_t kBarPeriodMs = 200;

  // Reads the skin (CommDlgBK of BitmapResource, WaitBarfg and WaitBarbg of
  // CommColors) and starts the bar.
  void OnInitDialog(const std::string& skinIniPath);
  // Shows the text; seconds > 0 starts the hide timer. A later text without
  // seconds leaves a running timer alone, so it still hides the dialog.
  void ShowText(const std::string& text, int seconds, uint32_t now);
  void Hide();
  // The dialog's timers at time now: the hide timer and the bar's tick.
  void OnTimer(uint32_t now);
  // Milliseconds until the next timer is due, 0xFFFFFFFF when none.
  uint32_t NextDue(uint32_t now) const;

  // What a view draws, taken at once; version grows with every change.
  struct Look {
    bool shown = false;
    std::string text;
    std::string background;
    CWaitBar bar;
    uint64_t version = 0;
  };
  Look GetLook() const;
  uint64_t Version() const;

  bool IsShown() const;
  std::string Text() const;
  std::string BackgroundPath() const;
  CWaitBar Bar() const;

 private:
  mutable std::mutex mutex_;
  std::string text_;
  bool shown_ = false;
  bool hideTimer_ = false;
  uint32_t hideAt_ = 0;
  uint32_t nextTick_ = 0;
  std::string background_;
  CWaitBar bar_;
  uint64_t version_ = 0;
};
