/*
 * Holds the state of the wait dialog behind one mutex and draws nothing itself. The owner passes
 * in the time, asks NextDue how long to sleep and then calls OnTimer; a view takes a copy with
 * GetLook and can tell by the version whether anything changed. Times are 32-bit milliseconds that
 * may wrap round.
 */
#include "frame/comm_wait_dlg.h"

#include <algorithm>

#include "net/qmt_util.h"
#include "platform/ini.h"
#include "session/platform_settings.h"

void CCommWaitDlg::OnInitDialog(const std::string& skinIniPath) {
  std::lock_guard<std::mutex> g(mutex_);
  uint32_t front = kDefaultFront, back = kDefaultBack;
  if (!skinIniPath.empty()) {
    const std::string picture = platform::IniReadString(skinIniPath, "BitmapResource", "CommDlgBK", "");
    // The skin names the picture relative to the ini file's own folder.
    if (!picture.empty()) background_ = QmtSplitPath(skinIniPath, QMT_PATH_DRIVE | QMT_PATH_DIR) + picture;
    front = ParseRgb(platform::IniReadString(skinIniPath, "CommColors", "WaitBarfg", ""), kDefaultFront);
    back = ParseRgb(platform::IniReadString(skinIniPath, "CommColors", "WaitBarbg", ""), kDefaultBack);
  }
  bar_.SetColors(front, back);
  // The bar is started here, but OnTimer ticks it only once ShowText has shown the dialog.
  bar_.Start(kBarPeriodMs);
  ++version_;
}

void CCommWaitDlg::ShowText(const std::string& text, int seconds, uint32_t now) {
  std::lock_guard<std::mutex> g(mutex_);
  text_ = text;
  shown_ = true;
  bar_.Start(kBarPeriodMs);
  nextTick_ = now + kBarPeriodMs;
  if (seconds > 0) {
    hideTimer_ = true;
    hideAt_ = now + static_cast<uint32_t>(seconds) * 1000u;
  }
  ++version_;
}

void CCommWaitDlg::Hide() {
  std::lock_guard<std::mutex> g(mutex_);
  shown_ = false;
  bar_.Stop();
  ++version_;
}

void CCommWaitDlg::OnTimer(uint32_t now) {
  std::lock_guard<std::mutex> g(mutex_);
  // The signed difference stays right across the wrap: with hideAt_ 0x10 and now 0xFFFFFFF0 it is
  // -32, so not yet due. This holds for spans below 2^31 ms, about 24 days. Hiding comes before
  // the tick, so a dialog that has just been hidden does not tick again.
  if (hideTimer_ && static_cast<int32_t>(now - hideAt_) >= 0) {
    hideTimer_ = false;
    shown_ = false;
    bar_.Stop();
    ++version_;
  }
  if (shown_ && static_cast<int32_t>(now - nextTick_) >= 0) {
    bar_.Tick();
    // Counted from now and not from the missed time, so a late call gives one tick and no burst.
    nextTick_ = now + kBarPeriodMs;
    ++version_;
  }
}

uint32_t CCommWaitDlg::NextDue(uint32_t now) const {
  std::lock_guard<std::mutex> g(mutex_);
  uint32_t due = 0xFFFFFFFFu;
  // An overdue time gives 0; the plain unsigned difference would be a huge wait.
  auto until = [now](uint32_t at) { return static_cast<int32_t>(at - now) <= 0 ? 0u : at - now; };
  if (hideTimer_) due = std::min(due, until(hideAt_));
  if (shown_) due = std::min(due, until(nextTick_));
  return due;
}

CCommWaitDlg::Look CCommWaitDlg::GetLook() const {
  std::lock_guard<std::mutex> g(mutex_);
  // Copied under a single lock so that the parts belong together; separate getter calls could
  // straddle a change.
  return Look{shown_, text_, background_, bar_, version_};
}

uint64_t CCommWaitDlg::Version() const {
  std::lock_guard<std::mutex> g(mutex_);
  return version_;
}

bool CCommWaitDlg::IsShown() const {
  std::lock_guard<std::mutex> g(mutex_);
  return shown_;
}
std::string CCommWaitDlg::Text() const {
  std::lock_guard<std::mutex> g(mutex_);
  return text_;
}
std::string CCommWaitDlg::BackgroundPath() const {
  std::lock_guard<std::mutex> g(mutex_);
  return background_;
}
CWaitBar CCommWaitDlg::Bar() const {
  std::lock_guard<std::mutex> g(mutex_);
  return bar_;
}
