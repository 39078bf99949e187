/*
 * Builds the replay of a table as a header, a game record and one player record per chair, and on
 * playback turns those records back into filled seats. The pieces go out through Append in call
 * order, so the order of calls is the layout of the recording: BeginRecord first, then
 * WriteGameRecord, which calls WritePlayerRecord for its chairs. Room words come from the
 * application and round words from the site. Reading goes the other way through
 * ConvertMatchPlayer.
 */
#include "session/vqrep_recorder.h"

#include <algorithm>

#include "session/game_app.h"

namespace {

// Player record offset and UserRecord offset of each word.
struct WordPair {
  size_t record, user;
};
// The five counters sit four bytes apart from kCounters: won, lost, drawn, played, seconds at +0
// to +16. Texts are not words and are copied separately in WritePlayerRecord.
constexpr WordPair kPlayerWords[] = {
    {VqRepPlayerRecord::kUserId, UserRecord::kUserId},     {VqRepPlayerRecord::kFlags, UserRecord::kFlags},
    {VqRepPlayerRecord::kState, UserRecord::kState},       {VqRepPlayerRecord::kChair, UserRecord::kChair},
    {VqRepPlayerRecord::kValue68, UserRecord::kValue68},   {VqRepPlayerRecord::kValue72, UserRecord::kValue72},
    {VqRepPlayerRecord::kValue76, UserRecord::kValue76},   {VqRepPlayerRecord::kSilver, UserRecord::kSilver},
    {VqRepPlayerRecord::kTitleId, UserRecord::kTitleId},   {VqRepPlayerRecord::kScore, UserRecord::kScore},
    {VqRepPlayerRecord::kValue112, UserRecord::kValue112}, {VqRepPlayerRecord::kCounters, UserRecord::kWon},
    {VqRepPlayerRecord::kCounters + 4, UserRecord::kLost}, {VqRepPlayerRecord::kCounters + 8, UserRecord::kDrawn},
    {VqRepPlayerRecord::kCounters + 12, UserRecord::kPlayed},
    {VqRepPlayerRecord::kCounters + 16, UserRecord::kSeconds},
};

}  // namespace

void CVqRepRecorder::BeginRecord() {
  const std::vector<uint8_t> header = StartHeader();
  Append(header.data(), header.size());
}

int CVqRepRecorder::WriteGameRecord() {
  if (!IsRecording()) return 0;
  VqRepGameRecord g;
  // The clamped count is stored, looped over and returned, so the record's kChairCount agrees with
  // the number of player records behind it.
  const int chairs = std::clamp(app_.GetChairCount(), 0, kMaxSeats);
  const VqRepRound round = site_->GetRound();
  g.SetWord(VqRepGameRecord::kRoomId, app_.GetRoomID());
  g.SetWord(VqRepGameRecord::kTableNo, app_.GetTableNO());
  g.SetWord(VqRepGameRecord::kChairCount, chairs);
  g.SetWord(VqRepGameRecord::kRoomOption, app_.GetRoomOption());
  g.SetWord(VqRepGameRecord::kSilverRoom, app_.IsSilverRoom() ? 1 : 0);
  g.SetWord(VqRepGameRecord::kRoundNo, round.roundNo);
  g.SetWord(VqRepGameRecord::kBanker, round.banker);
  g.SetWord(VqRepGameRecord::kBaseScore, round.baseScore);
  g.SetWord(VqRepGameRecord::kBaseSilver, round.baseSilver);
  g.SetWord(VqRepGameRecord::kRoomConfig, app_.GetRoomConfig());
  Append(g.bytes.data(), g.bytes.size());
  for (int i = 0; i < chairs; ++i) WritePlayerRecord(i);
  return chairs;
}

void CVqRepRecorder::WritePlayerRecord(int i) {
  if (!IsRecording() || i < 0 || i >= kMaxSeats) return;
  const UserRecord& u = app_.Seat(i);
  VqRepPlayerRecord p;
  for (const WordPair& w : kPlayerWords) p.SetWord(w.record, u.Word(w.user));
  p.SetText(VqRepPlayerRecord::kNickname, 32, u.Nickname());
  // The second name fills its 16 bytes without a terminator when it is that long.
  const std::string second = u.SecondName();
  p.CopyBytes(VqRepPlayerRecord::kSecondName, second.data(), std::min<size_t>(second.size(), 16));
  p.SetText(VqRepPlayerRecord::kTitleText, 16, u.TitleText());
  Append(p.bytes.data(), p.bytes.size());
}

void CVqRepRecorder::RestorePlayers() {
  const uint8_t* g = GetGameRecord();
  // Without a game record the seats stay as they are and the site is not notified.
  if (!g) return;
  app_.SetRoomInfo(g, VqRepGameRecord::kSize);
  // Clears up to kMaxSeats, not just the recorded chairs, so a seat without a record ends up empty
  // instead of keeping its former player.
  for (int i = 0; i < kMaxSeats; ++i) {
    app_.Seat(i).Clear();
    if (const uint8_t* p = GetPlayerRecord(i)) app_.ConvertMatchPlayer(app_.Seat(i), p, VqRepPlayerRecord::kSize);
  }
  site_->NotifyPlayersRestored();
  Rewind();
}
