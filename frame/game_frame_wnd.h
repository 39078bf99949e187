// CGameFrameWnd: the main window. It hosts the engine, takes the hall's
// copy-data records (only those of the hall itself), handles the server
// messages the communication thread relays in their order, runs the frame's
// timers and decides what closing the window means.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/orbilon_wnd.h"
#include "frame/hall_copy_data.h"
#include "net/qmt_socket.h"
#include "platform/hall.h"
#include "platform/threads.h"
#include "session/game_links.h"
#include "session/hall_link.h"

class CGameApp;
class CNoticeDownloads;
class GameObject;

// Window messages of the frame window.
inline constexpr uint32_t WM_GAME_INIT_DONE = 0x85B1;
inline constexpr uint32_t WM_WAITDLG_SKIN = 0x85B4;
inline constexpr uint32_t WM_GAME_SYSTEM_TEXT = 0x85B5;
inline constexpr uint32_t WM_NOTICE_DOWNLOADED = 0x8617;
inline constexpr uint32_t WM_URL_OPENED = 0x8618;
inline constexpr uint32_t WM_CLOSE = 0x0010;

// Frame-window timers.
enum FrameTimer : uint32_t {
  TIMER_HALL_WATCH = 1,
  TIMER_NOTICE = 2,
  TIMER_CLOSE = 3,
  TIMER_REPORT = 5,
};

class CGameFrameWnd : public COrbilonWnd, public GameMainWnd, public QmtMessageSink {
 public:
  static constexpr uint32_t kHallWatchMs = 1000;
  static constexpr uint32_t kCloseDelayMs = 3000;
  static constexpr uint32_t kExitWaitMs = 30000;
  static constexpr int kReportSeconds = 60;

  explicit CGameFrameWnd(CGameApp& app);
  ~CGameFrameWnd() override;

  // The window's client size (the desktop work area once the frame lays
  // itself out; tests and the command line choose it meanwhile).
  void SetInitialSize(int width, int height) { width_ = width, height_ = height, sizeChosen_ = true; }

  // GameMainWnd.
  bool CreateFrame(const std::string& caption, GameFrameLink* frame) override;
  platform::HallHandle GetHallHandle() const override;
  void PostClose() override;
  void PostConfirmedClose() override;
  void SetTitle(const std::string& title) override;
  void StartReportTimer() override { SetReportTimer(kReportSeconds); }
  std::function<void()> UrlOpenedPoster() override;
  QmtMessageSink* GetNetTarget() override { return this; }

  // The communication thread's relay (any thread): queued for the UI thread.
  bool PostNetMessage(QmtNetHeader* header, QmtMessage* message) override;

  // Virtual operations.
  virtual void SetReportTimer(int seconds);
  virtual void OnServerDisconnected();
  virtual void OnPlayerLeft(const HallLeaveRecord& record);
  // Timer 2: fetches the room's match notice from the notice host.
  virtual void StartNotifyDownload();
  // A finished download: an accepted notice goes to the side bar's chat.
  void OnNoticeDownloaded(int jobId);
  void ShowNotifyText(const std::string& text);

  // Message handlers (UI thread).
  bool OnClose() override;
  void OnDestroy() override;
  std::intptr_t OnCopyData(const CopyData& data) override;
  uint32_t OnHallFrame(const platform::HallFrame& frame, const platform::HallPeer& peer);
  void OnNetMessage(QmtNetHeader* header, QmtMessage* message);
  void OnTimer(uint32_t id);
  void OnGameInitDone();
  // The side bar's advert bar under the root, when there is one, loads its page.
  static void LoadAdvertPage(GameObject* root);

  // The close rules: true when the window is to be destroyed.
  bool RunCloseRules();

  // Tests and diagnostics.
  bool IsTimerRunning(uint32_t id) const;
  uint32_t GetTimerPeriod(uint32_t id) const;
  uint32_t GetLastMessageTick() const { return lastMessageTick_; }
  int GetRefusedCopyData() const { return refused_; }
  bool IsLeaveHandling() const { return leaveHandling_ != 0; }
  void SetLeaveHandling(int flag) { leaveHandling_ = flag; }
  platform::WindowHandle GetPumpHandle() const { return pump_; }
  // Downloads started, finished and notices shown since the window was made.
  int GetNoticeDownloads() const { return noticeStarts_; }
  int GetNoticesFinished() const { return noticesFinished_; }
  int GetNoticesShown() const { return noticesShown_; }

 protected:
  void OnHallGameStart(const std::vector<uint8_t>& data);
  void OnHallMatchStart(const std::vector<uint8_t>& data);
  void OnHallUserEnter(const std::vector<uint8_t>& data);
  void OnHallPlayerLeave(const std::vector<uint8_t>& data);
  void OnHallShowUserCard(const std::vector<uint8_t>& data);
  void StartTimer(uint32_t id, uint32_t periodMs);
  void StopTimer(uint32_t id);
  void DrainNetMessages();
  std::intptr_t HandleMessage(uint32_t message, std::intptr_t wparam, std::intptr_t lparam);
  // Timers, the pump handle, the endpoint and queued messages let go; once.
  void Cleanup();

  CGameApp& app_;
  GameFrameLink* frame_ = nullptr;
  platform::WindowHandle pump_ = 0;
  platform::HallEndpoint endpoint_;
  HallIdentity hall_;
  platform::ThreadQueue netQueue_;
  uint32_t timers_[6] = {};  // period of each running timer, 0 when stopped
  uint32_t lastMessageTick_ = 0;
  int leaveHandling_ = 1;
  std::atomic<int> refused_{0};
  std::unique_ptr<CNoticeDownloads> notices_;
  int noticeStarts_ = 0;
  int noticesFinished_ = 0;
  int noticesShown_ = 0;
  int width_ = 800;
  int height_ = 600;
  bool destroyed_ = false;
  bool sizeChosen_ = false;
  bool closeConfirmed_ = false;
};
