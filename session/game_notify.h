// The notification dispatcher of the game frame: every message the game
// server pushes goes through Dispatch, which checks it against the table of
// minimum lengths and hands it to one handler per id. The handlers update
// the records through the application, write chat lines, open message boxes
// and forward to the "GameFrame" scene object. A notification too short for
// its record, or naming a chair or count outside the table, is logged and
// dropped before any handler sees it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "session/frame_events.h"
#include "session/game_links.h"

// The "GameFrame" scene object as the dispatcher forwards to it. Every
// operation does nothing until the frame object overrides it.
class GameFrameNotifyLink {
 public:
  virtual ~GameFrameNotifyLink() = default;
  virtual void PlaySound(const std::string& name) { (void)name; }
  virtual void OnExitRequest(const uint8_t* data, size_t length) { (void)data, (void)length; }
  virtual void NotifyLookerLeave(int32_t userId) { (void)userId; }
  virtual void NotifyRandomTable() {}
  virtual void OnKnockoutRound() {}
  virtual void QueueMatchEnd(const uint8_t* data, size_t length) { (void)data, (void)length; }
  virtual void QueueMatchResult(const uint8_t* data, size_t length) { (void)data, (void)length; }
  virtual void OnMatchBegin(const uint8_t* data, size_t length) { (void)data, (void)length; }
  virtual void ShowSystemCancel() {}
  virtual void OnSignUpOk() {}
  virtual void OnWithdrawOk() {}
  virtual void ShowSystemBoard(const std::string& text, uint32_t colour, int size) { (void)text, (void)colour, (void)size; }
  virtual void OnTablesRemaining(const uint8_t* data, size_t length) { (void)data, (void)length; }
  virtual void ShowStatisticsRecord(const uint8_t* data, size_t length) { (void)data, (void)length; }
  virtual void NotifyTableChanged() {}
  virtual void NotifyUserEnter(int chair) { (void)chair; }
  virtual void NotifyUserLeave(int chair) { (void)chair; }
};

// What the dispatcher reads and changes of the application and its records.
class GameNotifyHost {
 public:
  virtual ~GameNotifyHost() = default;
  virtual int32_t GetUserID() { return 0; }
  virtual int GetChairNO() { return 0; }
  virtual int GetChairCount() { return 4; }
  virtual bool IsLookOn() { return false; }
  virtual bool IsGamePlaying() { return false; }
  virtual void SetGamePlaying() {}
  virtual uint32_t GetRoomConfig() { return 0; }
  virtual bool HasMainWindow() { return true; }
  virtual GameFrameNotifyLink* GetGameFrame() { return nullptr; }
  // Chat, boxes and the hall.
  virtual void AddSystemText(const std::string& markup) { (void)markup; }
  virtual void ShowLeaveNotice(const std::string& text, int seconds, uint32_t flags, const std::string& face) {
    (void)text, (void)seconds, (void)flags, (void)face;
  }
  virtual void ShowMessageBox(const std::string& text) { (void)text; }
  virtual void ShowLinkMessageBox(const std::string& message, const std::string& link, int sign, int seconds,
                                  uint32_t flags, const std::string& okImage, const std::string& cancelImage) {
    (void)message, (void)link, (void)sign, (void)seconds, (void)flags, (void)okImage, (void)cancelImage;
  }
  virtual void PostHallServerNotice(int32_t word) { (void)word; }
  // Sends an event to a named child of the frame ("SubSystem", "MainGame").
  virtual void SendEvent(const char* object, int32_t code, intptr_t param, const uint8_t* data, size_t length) {
    (void)object, (void)code, (void)param, (void)data, (void)length;
  }
  // The frame window's leave handling, the wait text and the connection.
  virtual void ClearLeaveHandling() {}
  virtual void HideWaitText() {}
  virtual void CloseConnection() {}
  virtual void SetExitRequestTick(uint32_t tick) { (void)tick; }
  // Users and seats.
  virtual std::string GetUserName(int32_t userId) { (void)userId; return {}; }
  virtual std::string GetUserDisplayName(int32_t userId) { (void)userId; return {}; }
  // The user's table and chair, and whether the record is a looker-on's; false without a record.
  virtual bool FindUser(int32_t userId, int32_t* table, int32_t* chair, bool* lookOn) {
    (void)userId, (void)table, (void)chair, (void)lookOn;
    return false;
  }
  virtual bool IsSeatTaken(int chair) { (void)chair; return false; }
  virtual int GetSeatCount() { return 0; }
  virtual void SetSeatCount(int n) { (void)n; }
  virtual void ClearSeat(int chair) { (void)chair; }
  // A 136-byte PlayerBlock into the chair's seat record.
  virtual void ApplyPlayerBlock(int chair, const uint8_t* block) { (void)chair, (void)block; }
  virtual void UpdateUserValues(int32_t userId, int32_t score, int32_t silver, int32_t titleId,
                                const std::string& title) {
    (void)userId, (void)score, (void)silver, (void)titleId, (void)title;
  }
  // Record updates of whole records; each receives a record its length covers.
  virtual void SetPlayersFromList(const uint8_t* data, size_t length) { (void)data, (void)length; }
  virtual void SetPlayersFromTable(const uint8_t* data, size_t length) { (void)data, (void)length; }
  virtual bool OnTableInfo(const uint8_t* data, size_t length) { (void)data, (void)length; return true; }
  virtual void StoreRanking(const uint8_t* data, size_t length, int entries) { (void)data, (void)length, (void)entries; }
  virtual void UpdatePlayerResult(const uint8_t* data, size_t length) { (void)data, (void)length; }
  virtual void UpdateChairValue(const uint8_t* data, size_t length) { (void)data, (void)length; }
  virtual void SetMatchState(int state) { (void)state; }
  virtual void SetRankingUrl(const std::string& url) { (void)url; }
};


class CGameNotify : public GameNotifyLink {
 public:
  explicit CGameNotify(GameNotifyHost* host);
  ~CGameNotify() override = default;

  void Dispatch(int32_t id, const uint8_t* data, int32_t length) override { DispatchMessage(id, data, length); }
  // 1 when a handler took the message; 0 for an id without a handler and
  // for a message dropped by its checks.
  virtual int DispatchMessage(int32_t id, const uint8_t* data, int32_t length);
  void SetLastMessage(int32_t id, const uint8_t* data, int32_t length) override;
  const std::array<int32_t, 4>& LastMessage() const { return last_; }

  // The shortest data of a notification's record (0 for ids without a handler
  // or without a record); -1 for an id without a handler.
  static int MinimumLength(int32_t id);
  // Where the dropped-message lines go (the daily log unless replaced).
  void SetLogger(std::function<void(const std::string&)> log) { log_ = std::move(log); }

 protected:
  // The checks of a message before its handler: false (logged) to drop it.
  bool Drop(int32_t id, size_t length, const char* why);
  bool ValidChair(int32_t chair) const;
  // A text field from offset to the first NUL or the end of the data.
  static std::string TextAt(const uint8_t* data, size_t length, size_t offset, size_t limit = 4096);

  virtual int OnPlayerCalled(const uint8_t* data, size_t length);
  virtual int OnRankingUrl(const uint8_t* data, size_t length);
  virtual int OnChatMessage(const uint8_t* data, size_t length);
  virtual int OnPlayersUpdate(const uint8_t* data, size_t length);
  virtual int OnDisconnectOrder(const uint8_t* data, size_t length);
  virtual int OnExitRequest(const uint8_t* data, size_t length);
  virtual int OnExitAnswer(const uint8_t* data, size_t length);
  virtual int OnHallRelay(const uint8_t* data, size_t length);
  virtual int OnLookerLeave(const uint8_t* data, size_t length);
  virtual int OnChairEmpty(const uint8_t* data, size_t length);
  virtual int OnSilverShort(const uint8_t* data, size_t length);
  virtual int OnScoreShort(const uint8_t* data, size_t length);
  virtual int OnScoreOver(const uint8_t* data, size_t length);
  virtual int OnUserBoutsOver(const uint8_t* data, size_t length);
  virtual int OnTableBoutsOver(const uint8_t* data, size_t length);
  virtual int OnOpenHours(const uint8_t* data, size_t length);
  virtual int OnServerTip(const uint8_t* data, size_t length);
  virtual int OnRoomMessage(const uint8_t* data, size_t length);
  virtual int OnGameOverLink(const uint8_t* data, size_t length);
  virtual int OnIdleTooLong(const uint8_t* data, size_t length);
  virtual int OnMemberNotice(const uint8_t* data, size_t length);
  virtual int OnPlayerEnter(const uint8_t* data, size_t length);
  virtual int OnPlayerLeave(const uint8_t* data, size_t length);
  virtual int OnRandomTable(const uint8_t* data, size_t length);
  virtual int OnRandomTableDone(const uint8_t* rest, size_t length) { (void)rest, (void)length; return 1; }
  virtual int OnKnockoutRound(const uint8_t* data, size_t length);
  virtual int OnRankingList(const uint8_t* data, size_t length);
  virtual int OnServerMessageBox(const uint8_t* data, size_t length);
  virtual int OnMatchBegin(const uint8_t* data, size_t length);
  virtual int OnTablesRemaining(const uint8_t* data, size_t length);
  virtual int OnStatisticsRecord(const uint8_t* data, size_t length);
  virtual int OnMatchEnd(const uint8_t* data, size_t length);
  virtual int OnMatchResult(const uint8_t* data, size_t length);
  virtual int OnOutQuotaFull(const uint8_t* data, size_t length);
  virtual int OnGameTimeout(const uint8_t* data, size_t length);
  virtual int OnMatchSystemCancel(const uint8_t* data, size_t length);
  virtual int OnNotify211202(const uint8_t* data, size_t length) { (void)data, (void)length; return 1; }
  virtual int OnSignUpOk(const uint8_t* data, size_t length);
  virtual int OnWithdrawOk(const uint8_t* data, size_t length);
  virtual int OnSignUpFailed(const uint8_t* data, size_t length);
  virtual int OnWithdrawFailed(const uint8_t* data, size_t length);
  virtual int OnSignUpCount(const uint8_t* data, size_t length);
  virtual int OnSystemBoardText(const uint8_t* data, size_t length);
  virtual int OnPlayerResult(const uint8_t* data, size_t length);
  virtual int OnChairValue(const uint8_t* data, size_t length);
  virtual int OnTableChanged(const uint8_t* data, size_t length);

  GameNotifyHost* host_;

 private:
  struct Entry {
    int32_t id;
    int minimum;
    int (CGameNotify::*handler)(const uint8_t*, size_t);
  };
  static const Entry* FindEntry(int32_t id);
  GameFrameNotifyLink* Frame() const { return host_->GetGameFrame(); }
  void LeaveNotice(const std::string& text, int seconds);
  std::array<int32_t, 4> last_{};
  std::function<void(const std::string&)> log_;
};
