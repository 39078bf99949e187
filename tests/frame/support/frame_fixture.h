// The frame window, the communication thread and the application in the test
// process, with a scripted hall beside them; fakes of the connection, the
// dispatcher and the frame object record what reaches them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "frame/game_comm_thread.h"
#include "frame/game_frame_wnd.h"
#include "frame/support/frame_home.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "session/game_app.h"
#include "tools/hall/scripted_hall.h"

struct FakeConnection : GameServerLink {
  void LoadProxySettings(const std::string&) override {}
  void InitCodec() override {}
  void SetNotifyThread(QmtMessageSink*) override {}
  bool Connect(const std::string&, const std::string&, int, bool*) override { return true; }
  std::string GetProxyHost() const override { return {}; }
  bool CheckVersion(std::string*, int*, int*) override { return true; }
  bool EnterGame(std::string*) override { ++enters; return true; }
  bool EnterMatch(std::string*) override { ++enters; return true; }
  void Disconnect() override { ++disconnects; }
  void SendLeaveTable(int32_t user, int32_t chair) override { leaves.emplace_back(user, chair); }
  bool RequestLeave(std::string*, int32_t, int32_t) override { ++leaveRequests; return false; }
  bool QueryGameRunning() override { return running; }
  void ReportNetStats() override {}
  void ReportDispatchError(int32_t id, const uint8_t*, int32_t) override { dispatchErrors.push_back(id); }
  int32_t GetId() const override { return id; }

  int32_t id = 5;
  bool running = false;
  int enters = 0, disconnects = 0, leaveRequests = 0;
  std::vector<std::pair<int32_t, int32_t>> leaves;
  std::vector<int32_t> dispatchErrors;
};

struct FakeNotify : GameNotifyLink {
  void Dispatch(int32_t id, const uint8_t*, int32_t) override {
    dispatched.push_back(id);
    if (id == throwOn) throw std::runtime_error("handler fault");
  }
  void SetLastMessage(int32_t id, const uint8_t*, int32_t) override { last.push_back(id); }
  std::vector<int32_t> dispatched, last;
  int32_t throwOn = -1;
};

struct RecordingFrame : GameFrameLink {
  int DeliverEvent(const char* name, int32_t code, std::intptr_t p1) override {
    if (code == 80000057 && p1) systemTexts.push_back(reinterpret_cast<const char*>(p1));
    if (code == 80000062 && p1) noticeTexts.push_back(reinterpret_cast<const char*>(p1));
    events.emplace_back(name, code);
    return 0;
  }
  void OnGameDataReady() override { ++ready; }
  void NotifyLookerEnter(const UserRecord& r) override { lookerEnters.push_back(r.UserId()); }
  void ShowLeaveNotice(const std::string& text, int, uint32_t, const std::string&) override { notices.push_back(text); }
  void ShowMessageBox(const std::string& text, int32_t, int32_t, int, uint32_t, const std::string&) override {
    boxes.push_back(text);
  }
  void ShowForceExitDialog() override { ++forceExit; }
  std::vector<std::string> systemTexts, notices, boxes, noticeTexts;
  std::vector<std::pair<std::string, int32_t>> events;
  std::vector<int32_t> lookerEnters;
  int ready = 0, forceExit = 0;
};

class FrameApp : public CGameApp {
 public:
  FrameApp() : CGameApp("zorp", 21464, 1, 0) {}
  int GetChairCount() override { return 4; }
  GameServerLink* GetConnection() override { return connection; }
  GameNotifyLink* GetNotify() override { return &notify; }
  GameFrameLink* CreateGameFrame() override { return &frame; }
  uint32_t GetExitRequestTick() override { return exitTick; }
  void SleepMs(uint32_t ms) override { slept += ms; }
  void SetMatch(int flag) { match_ = flag; }

  FakeConnection* connection = nullptr;
  FakeNotify notify;
  RecordingFrame frame;
  uint32_t exitTick = 0;
  uint32_t slept = 0;
};

class FrameTest : public testing::Test {
 protected:
  // Opens the hall, starts the thread and the window; with waitStart the
  // hall's start data have been handled when it returns.
  void Start(bool waitStart = true);
  void TearDown() override;
  // Pumps the UI thread until done() or the time-out; false on time-out.
  bool PumpUntil(const std::function<bool()>& done, uint32_t timeoutMs = 10000);
  // Runs work on another thread (a sender that waits for the UI thread)
  // while the UI thread pumps; returns its result.
  template <typename F>
  auto OffThread(F work) {
    auto f = std::async(std::launch::async, work);
    PumpUntil([&] { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000);
    return f.get();
  }
  // Bytes of every record the hall's copy data may change.
  std::vector<uint8_t> Snapshot();
  CGameFrameWnd* Window() { return static_cast<CGameFrameWnd*>(app.GetMainWnd()); }
  CGameCommThread* Comm() { return static_cast<CGameCommThread*>(app.GetCommThread()); }

  FrameHome home;
  HallScriptOptions options;
  std::unique_ptr<ScriptedHall> hall;
  FakeConnection connection;
  FrameApp app;
};
