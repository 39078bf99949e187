// CFrameMatchHost: the match panel's host in the running program. The
// application keeps the records, the connection takes the requests, and the
// frame object's timed actions bring the panel's timers back to the frame as
// events (EVENT_COUNTDOWN_TICK with the timer's kind in param1; the knock-out
// timeout, the close and the begin show's end with their own codes).
#pragma once

#include "frame/match_panel.h"

class CGameApp;
class CGameFrameObject;

class CFrameMatchHost : public MatchPanelHost {
 public:
  CFrameMatchHost(CGameFrameObject* frame, CGameApp* app) : frame_(frame), app_(app) {}

  // The event code and param1 a timer comes back with.
  static int32_t TimerCode(MatchTimer timer);

  MatchStateBlock* MatchState() override;
  const MatchBlock* Match() override;
  int32_t GetUserID() override;
  ServerPlayerRecord* FindServerPlayer(int32_t userId) override;
  int32_t KnockoutStage() override;
  bool IsGamePlaying() override;
  void StoreMatchResult(int32_t value, int32_t rank) override;
  std::string MatchAwardUrl() override;
  void SortRanking() override;
  bool MatchSignUp() override;
  bool MatchGiveUp() override;
  void SendRequest201221() override;
  void SendRequest201161() override;
  void EnterMatchGame() override;
  void OpenUrlByHall(const std::string& url, int sign) override;
  void AddSystemText(const std::string& markup) override;
  void ShowSystemBoard(const std::string& text, uint32_t colour, int size) override;
  void PlaySound(const char* name) override;
  void DeliverEvent(const char* object, int32_t code, intptr_t param) override;
  void CloseWindow() override;
  uint64_t StartTimer(MatchTimer timer, uint32_t delayMs, int repeats) override;
  void CancelTimer(uint64_t handle) override;
  void PostQueuedShow() override;
  void Log(const std::string& line) override;
  void ModelChanged() override;

 private:
  CGameFrameObject* frame_;
  CGameApp* app_;
};
