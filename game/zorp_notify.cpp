/*
 * Takes four message ids itself and passes the rest to the mahjong dispatcher. Each handler checks
 * the length first, then updates the host and the game data, and tells the view last, because the
 * view draws from what was just stored. The game data and the view may both be absent, and the
 * handlers then skip those steps.
 */
#include "game/zorp_notify.h"

#include <algorithm>
#include <cstring>

#include "game/zorp_game_data.h"
#include "platform/bytes.h"
#include "session/format_text.h"

namespace {
// One buffer for the whole program, shared by every dispatcher object.
std::array<uint8_t, CZorpNotify::kReplayStateBytes> g_replayState{};
// The amount taken off shown as a positive number (wraps for the lowest).
int Negated(int32_t v) { return static_cast<int32_t>(0u - static_cast<uint32_t>(v)); }
}  // namespace

const std::array<uint8_t, CZorpNotify::kReplayStateBytes>& CZorpNotify::ReplayState() { return g_replayState; }

int CZorpNotify::DispatchMessage(int32_t id, const uint8_t* data, int32_t length) {
  const bool ours = id == kNotifyHandStart || id == kNotifyHandResult || id == kNotifyTableRecord ||
                    id == kNotifyReplayState;
  if (!ours) return CMahjongNotify::DispatchMessage(id, data, length);
  // A null pointer passes only with length 0, which the handlers' own length checks then deal
  // with.
  if (length < 0 || (length > 0 && !data)) return Drop(id, 0, "no data");
  const auto n = static_cast<size_t>(length);
  switch (id) {
    case kNotifyHandStart: return OnGameStart(data, n);
    case kNotifyHandResult: return OnGameResult(data, n);
    case kNotifyTableRecord: return OnTableSnapshot(data, n);
    default: return OnReplayRecord(data, n);
  }
}

int CZorpNotify::OnGameStart(const uint8_t* record, size_t length) {
  CZorpGameData* data = zhost_->GetZorpData();
  if (length < kHandStartBytes) return Drop(kNotifyHandStart, length, "shorter than the hand start");
  host_->SetGamePlaying();
  if (data) data->SetTableInfo(record, length);
  if (MahjongViewLink* view = View()) view->WriteRoundHeader();
  return 1;
}

int CZorpNotify::OnGameResult(const uint8_t* record, size_t length) {
  if (length < kResultRecordBytes) return Drop(kNotifyHandResult, length, "shorter than the result");
  zhost_->ClearGamePlaying();
  if (CZorpGameData* data = zhost_->GetZorpData()) data->SetResult(record, length);
  zhost_->OnAppGameResult(record, length);
  if (MahjongViewLink* view = View()) view->OnRoundEnd(record, length);
  return 1;
}

int CZorpNotify::OnTableSnapshot(const uint8_t* record, size_t length) {
  if (length < kTableRecordBytes) return Drop(kNotifyTableRecord, length, "shorter than the table record");
  MahjongViewLink* view = View();
  // The old sprites go before the record is replaced; the view enters the running game only once
  // the new record is in place.
  if (view) view->ClearTableSprites();
  if (CZorpGameData* data = zhost_->GetZorpData()) data->StoreTableRecord(record, length);
  if (zhost_->IsMatch()) zhost_->ResumeMatchClock();
  if (view) view->OnEnterRunningGame();
  return 1;
}

int CZorpNotify::OnRandomTableDone(const uint8_t* rest, size_t length) {
  // The frame has checked the player list; what follows it is a hand start.
  if (length < kHandStartBytes) return Drop(211028, length, "no hand start after the players");
  return OnGameStart(rest, length);
}

int CZorpNotify::OnReplayRecord(const uint8_t* data, size_t length) {
  const size_t n = std::min(length, kReplayStateBytes);
  if (n) std::memcpy(g_replayState.data(), data, n);
  // Reports the full length, not the bytes kept: 600 bytes store 512 and return 600. A shorter
  // record overwrites only the start of the buffer.
  return static_cast<int>(length);
}

int CZorpNotify::OnDisconnectOrder(const uint8_t* data, size_t length) {
  // The base handling and raising the window happen even when the record turns out too short for
  // the notice.
  CMahjongNotify::OnDisconnectOrder(data, length);
  zhost_->BringMainWindowToFront();
  // The last field read is the int32 at offset 24, which ends at byte 28.
  if (length < 28) return Drop(211000, length, "shorter than the leave record");
  const int32_t chair = platform::GetLeI32(data + 4);
  if (!ValidChair(chair)) return Drop(211000, length, "names no chair of the table");
  const std::string name = zhost_->GetPlayerDisplayName(chair);
  // A nonzero word at offset 8 selects the forced-exit text. With -50 at offset 24 and -20 at
  // offset 20 it reads 扣除50两,20分.
  const std::string text =
      platform::GetLeI32(data + 8)
          ? FormatText("%s 已经强行退出，游戏结束。(扣除%d两,%d分)", name.c_str(), Negated(platform::GetLeI32(data + 24)),
                       Negated(platform::GetLeI32(data + 20)))
          : FormatText("%s 已经离开，游戏结束。", name.c_str());
  host_->ShowLeaveNotice(text, 10, 0x30, "obf抱歉");
  return 1;
}
