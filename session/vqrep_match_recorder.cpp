/*
 * Writes a match table's replay as header, match record and player records, and turns those
 * records back into the application's table when a replay is restored. BeginRecord has to run
 * before WriteGameRecord, since it empties the byte buffer and puts the header in front; event
 * records are appended after both. RestorePlayers goes the other way: it merges the stored fields
 * over the kept header and server players, hands the joined bytes to the application and then
 * rewinds the playback cursor.
 */
#include "session/vqrep_match_recorder.h"

#include <algorithm>

#include "session/game_app.h"

namespace {

using R = VqRepMatchPlayerRecord;
using S = ServerPlayerRecord;

// Match player record offset and ServerPlayerRecord offset of each word.
struct WordPair {
  size_t record, server;
};
// Recording and restoring both walk this table, so a pair added here takes effect in both
// directions. Each entry moves one 4-byte word: the last, R::kRanking + 28, covers record bytes
// 112 to 115.
constexpr WordPair kServerWords[] = {
    {R::kUserId, S::kUserId},          {R::kFlags, S::kFlags},         {R::kValue8, 8},
    {R::kValue8 + 4, 12},              {R::kValue8 + 8, 16},           {R::kRankLevel, S::kRankLevel},
    {R::kValue100, 100},               {R::kMatchEntry, S::kMatchEntry}, {R::kRanking, S::kRank},
    {R::kRanking + 4, S::kRank + 4},   {R::kRanking + 8, S::kRank + 8},  {R::kRanking + 12, S::kRank + 12},
    {R::kRanking + 16, S::kRank + 16}, {R::kRanking + 20, S::kRank + 20}, {R::kRanking + 24, S::kRank + 24},
    {R::kRanking + 28, S::kRank + 28},
};

// The kept table header's fields that the match record carries.
void CopyHeaderFields(const TableHeader& from, VqRepMatchRecord& to) {
  to.SetWord(VqRepMatchRecord::kRoomId, from.RoomId());
  to.SetWord(VqRepMatchRecord::kTableInfo, from.TableInfoWord());
  to.SetWord(VqRepMatchRecord::kTableNo, from.TableNo());
  to.SetWord(VqRepMatchRecord::kCount, from.Count());
  // Seven words, header bytes 116 to 143, land in record bytes 16 to 43, right before the first
  // text at 44.
  for (int k = 0; k < VqRepMatchRecord::kIntCount; ++k)
    to.SetWord(VqRepMatchRecord::kInts + 4 * k, from.Word(VqRepMatchRecord::kHeaderInts + 4 * k));
  to.CopyBytes(VqRepMatchRecord::kText1, from.bytes.data() + VqRepMatchRecord::kHeaderText1, 16);
  to.CopyBytes(VqRepMatchRecord::kText2, from.bytes.data() + VqRepMatchRecord::kHeaderText2, 16);
}

}  // namespace

void CVqRepMatchRecorder::BeginRecord() {
  std::vector<uint8_t> h = StartHeader();
  const std::string name = app_.GetMatchName();
  // At most 63 bytes go into the 64-byte field, so the zeroed header still ends a longer name with
  // a NUL.
  std::copy_n(name.begin(), std::min<size_t>(name.size(), VqRepMatchHeader::kMatchNameSize - 1),
              h.begin() + VqRepMatchHeader::kMatchName);
  platform::PutLeI32(h.data() + VqRepMatchHeader::kTableInfo, app_.GetTableInfoWord());
  Append(h.data(), h.size());
}

int CVqRepMatchRecorder::WriteGameRecord() {
  if (!IsRecording()) return 0;
  VqRepMatchRecord m;
  CopyHeaderFields(app_.GetTableHeader(), m);
  Append(m.bytes.data(), m.bytes.size());
  const int n = std::clamp(app_.GetTableHeader().Count(), 0, kMaxSeats);
  for (int i = 0; i < n; ++i) WritePlayerRecord(i);
  return n;
}

void CVqRepMatchRecorder::WritePlayerRecord(int i) {
  if (!IsRecording() || i < 0 || i >= kMaxSeats) return;
  const ServerPlayerRecord& s = app_.ServerPlayer(i);
  VqRepMatchPlayerRecord p;
  for (const WordPair& w : kServerWords) p.SetWord(w.record, s.Word(w.server));
  p.SetText(R::kNickname, 32, s.Text(S::kNickname, 32));
  const std::string second = s.Text(S::kSecondName, 16);
  p.CopyBytes(R::kSecondName, second.data(), second.size());
  // Playback finds player i by position alone, so these records must be appended in index order
  // without gaps.
  Append(p.bytes.data(), p.bytes.size());
}

void CVqRepMatchRecorder::RestorePlayers() {
  const uint8_t* g = GetGameRecord();
  if (!g) return;
  VqRepMatchRecord m;
  m.Load(g);
  // A copy: the merged header reaches the application through OnTableInfo below, not by editing
  // the kept one here.
  TableHeader header = app_.GetTableHeader();
  header.SetWord(TableHeader::kRoomId, m.Word(VqRepMatchRecord::kRoomId));
  header.SetWord(TableHeader::kTableInfo, m.Word(VqRepMatchRecord::kTableInfo));
  header.SetWord(TableHeader::kTableNo, m.Word(VqRepMatchRecord::kTableNo));
  header.SetWord(TableHeader::kCount, m.Word(VqRepMatchRecord::kCount));
  for (int k = 0; k < VqRepMatchRecord::kIntCount; ++k)
    header.SetWord(VqRepMatchRecord::kHeaderInts + 4 * k, m.Word(VqRepMatchRecord::kInts + 4 * k));
  header.CopyBytes(VqRepMatchRecord::kHeaderText1, m.bytes.data() + VqRepMatchRecord::kText1, 16);
  header.CopyBytes(VqRepMatchRecord::kHeaderText2, m.bytes.data() + VqRepMatchRecord::kText2, 16);

  // The kept server players take the file's fields (the rest of each stays),
  // then the application seats them from the header as it does live.
  const int n = std::clamp(header.Count(), 0, kMaxSeats);
  std::vector<uint8_t> table(header.bytes.begin(), header.bytes.end());
  for (int i = 0; i < n; ++i) {
    ServerPlayerRecord& s = app_.ServerPlayer(i);
    if (const uint8_t* rec = GetPlayerRecord(i)) {
      VqRepMatchPlayerRecord p;
      p.Load(rec);
      for (const WordPair& w : kServerWords) s.SetWord(w.server, p.Word(w.record));
      s.SetText(S::kNickname, 32, p.Text(R::kNickname, 32));
      s.CopyBytes(S::kSecondName, p.bytes.data() + R::kSecondName, 16);
    }
    // A player with no stored record still goes in, unchanged, so the buffer is a header followed
    // by n player records.
    table.insert(table.end(), s.bytes.begin(), s.bytes.end());
  }
  // Rewind comes last because its first checkpoint has to capture the table after seating.
  app_.OnTableInfo(table.data(), table.size());
  site_->OnKnockoutRound();
  Rewind();
}
