// The record operations of CGameApp: the hall's start data, the server's
// table header and player lists, results, lookups, ranking and score history.
#include <algorithm>
#include <cstring>

#include "net/qmt_log.h"
#include "net/qmt_util.h"
#include "platform/ini.h"
#include "session/frame_events.h"
#include "session/game_app.h"
#include "session/platform_settings.h"

namespace {

// PlayerBlock offset -> UserRecord offset, every 4-byte word the two share.
struct WordPair {
  // Byte offset on the source side: in a PlayerBlock, a ServerPlayerRecord or a raw replay player,
  // depending on which of the tables below the pair stands in.
  size_t block;
  size_t user;
};
// MakePlayerBlock and ApplyPlayerBlock both walk this table, one in each direction, so a pair
// added here is copied both ways. Texts are not words and are copied separately by those two
// methods.
constexpr WordPair kPlayerWords[] = {
    {PlayerBlock::kUserId, UserRecord::kUserId},     {PlayerBlock::kFlags, UserRecord::kFlags},
    {PlayerBlock::kState, UserRecord::kState},       {PlayerBlock::kTable, UserRecord::kTable},
    {PlayerBlock::kChair, UserRecord::kChair},       {PlayerBlock::kValue68, UserRecord::kValue68},
    {PlayerBlock::kValue72, UserRecord::kValue72},   {PlayerBlock::kValue116, UserRecord::kValue116},
    {PlayerBlock::kValue76, UserRecord::kValue76},   {PlayerBlock::kSilver, UserRecord::kSilver},
    {PlayerBlock::kTitleId, UserRecord::kTitleId},   {PlayerBlock::kScore, UserRecord::kScore},
    {PlayerBlock::kValue112, UserRecord::kValue112}, {PlayerBlock::kWon, UserRecord::kWon},
    {PlayerBlock::kLost, UserRecord::kLost},         {PlayerBlock::kDrawn, UserRecord::kDrawn},
    {PlayerBlock::kPlayed, UserRecord::kPlayed},     {PlayerBlock::kSeconds, UserRecord::kSeconds},
};

// ServerPlayerRecord offset -> UserRecord offset.
constexpr WordPair kServerWords[] = {
    {ServerPlayerRecord::kUserId, UserRecord::kUserId},     {ServerPlayerRecord::kFlags, UserRecord::kFlags},
    {ServerPlayerRecord::kValue68, UserRecord::kValue68},   {ServerPlayerRecord::kValue72, UserRecord::kValue72},
    {ServerPlayerRecord::kValue76, UserRecord::kValue76},   {ServerPlayerRecord::kScore, UserRecord::kScore},
    {ServerPlayerRecord::kSilver, UserRecord::kSilver},     {ServerPlayerRecord::kWon, UserRecord::kWon},
    {ServerPlayerRecord::kLost, UserRecord::kLost},         {ServerPlayerRecord::kDrawn, UserRecord::kDrawn},
    {ServerPlayerRecord::kPlayed, UserRecord::kPlayed},     {ServerPlayerRecord::kValue112, UserRecord::kValue112},
    {ServerPlayerRecord::kSeconds, UserRecord::kSeconds},
};

// The replay file's player record (192 bytes) -> UserRecord offset.
constexpr size_t kReplayPlayerSize = 192;
// The gaps hold texts that ConvertMatchPlayer copies itself: bytes 28 to 59, 60 to 75 and 84 to
// 99. The last word starts at 124, well inside the 192 bytes. No pair fills kTable, so a
// conversion leaves the table number of the target as it was.
constexpr WordPair kReplayWords[] = {
    {0, UserRecord::kUserId},     {4, UserRecord::kFlags},   {8, UserRecord::kState},
    {12, UserRecord::kChair},     {16, UserRecord::kValue68}, {20, UserRecord::kValue72},
    {24, UserRecord::kValue76},   {76, UserRecord::kSilver},  {80, UserRecord::kTitleId},
    {100, UserRecord::kScore},    {104, UserRecord::kValue112}, {108, UserRecord::kWon},
    {112, UserRecord::kLost},     {116, UserRecord::kDrawn},  {120, UserRecord::kPlayed},
    {124, UserRecord::kSeconds},
};

// Must come before a chair is cast to size_t for an array index: -1 would otherwise turn into a
// huge index.
bool ValidChair(int chair) { return chair >= 0 && chair < kMaxSeats; }

// Reads without a bounds check, so the caller must already have compared the length with offset +
// 4.
int32_t At(const uint8_t* p, size_t offset) { return platform::GetLeI32(p + offset); }

// Sums of wire values wrap as the 32-bit words they are, never overflow.
int32_t Sum(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
// Goes through Sum, so a counter at 2147483647 moves on to -2147483648 instead of overflowing a
// signed int.
void Bump(WireBlock<UserRecord::kSize>& u, size_t offset) { u.SetWord(offset, Sum(u.Word(offset), 1)); }

}  // namespace

// Nickname "Ann" with second name "Bo" gives "Ann[Bo]"; with an empty second name it gives just
// "Ann", without brackets.
std::string UserRecord::DisplayName() const {
  const std::string second = SecondName();
  return second.empty() ? Nickname() : Nickname() + "[" + second + "]";
}

// What a start-data record becomes before it is taken: nothing of it reaches
// the application's records unless the whole record is accepted.
struct StartStage {
  RoomBlock room;
  TableBlock table;
  std::array<UserRecord, kMaxSeats> seats{};
  std::array<UserRecord, kMaxLookers> lookers{};
  int storedSeats = 0;
  // Doubles as the next free index in lookers, so the stored ones lie without gaps from 0.
  int storedLookers = 0;
  // Keyed by the position in the title list, counted from 0; the records' title ids are looked up
  // with the same numbers.
  std::map<int, std::string> titles;
};

// Unpacks one start-data record into the stage: room, table, n player records, m looker records
// and, if the room says so, the title list, all back to back. It writes only to the stage, so a
// false return leaves the application untouched. It does read chairNo_, which must therefore be
// known from the command line before.
bool CGameApp::ReadStartSeats(const uint8_t* data, size_t length, StartStage& stage) {
  if (!data || length < kStartRoomSize + TableBlock::kSize) return false;
  stage.room.Load(data);
  stage.table.Load(data + kStartRoomSize);
  // The counts are widened to 64 bits because their sum may not fit in 32: two counts of
  // 2000000000 add up to 4000000000. Negative counts are refused before the cast to unsigned
  // below.
  const int64_t n = stage.table.PlayerCount();
  const int64_t m = stage.table.LookerCount();
  if (n < 0 || m < 0) return false;
  const uint64_t need = kStartRoomSize + TableBlock::kSize + static_cast<uint64_t>(n + m) * UserRecord::kSize +
                        (stage.room.HasTitleList() ? kStartTitleListSize : 0);
  // The exact match is what keeps the two loops and the title copy inside the buffer, as none of
  // them checks the end again. With 2 players, 1 looker and no title list, exactly three user
  // records must follow the table block.
  if (need != length) return false;
  const int32_t config = stage.room.RoomConfig();
  // Records may be left out only when bit 6 of the room configuration is set and bit 1 is clear.
  const bool mayskip = (config & kRoomConfigBit6) && !(config & kRoomConfigBit1);
  const uint8_t* at = data + kStartRoomSize + TableBlock::kSize;
  for (int64_t i = 0; i < n; ++i, at += UserRecord::kSize) {
    UserRecord record;
    record.Load(at);
    const int chair = record.Chair();
    // A record without a usable chair is passed over. The read pointer moves in the loop header,
    // so continue still steps to the next record.
    if (!ValidChair(chair)) continue;
    // The own chair is exempt, since OnGameData must find the own record afterwards or it refuses
    // the whole start data.
    if (mayskip && chair != chairNo_ && record.State() == kUserStateSkippable) continue;
    stage.seats[static_cast<size_t>(chair)] = record;
    ++stage.storedSeats;
  }
  for (int64_t i = 0; i < m; ++i, at += UserRecord::kSize) {
    // Lookers beyond the capacity are not stored, but the pointer still has to pass them because
    // the title list starts after the last one.
    if (stage.storedLookers < kMaxLookers) stage.lookers[static_cast<size_t>(stage.storedLookers++)].Load(at);
  }
  if (stage.room.HasTitleList()) {
    // The extra zero byte ends the string even when the list fills its whole field. A local copy
    // is needed because the splitter takes a writable buffer and the input is const.
    char list[kStartTitleListSize + 1] = {};
    std::memcpy(list, at, kStartTitleListSize);
    char* texts[60] = {};
    char* rest = nullptr;
    const int count = QmtSplitString(list, texts, 60, &rest);
    // The first empty text ends the list, so "A", "B", "", "C" gives titles 0 and 1 only.
    for (int i = 0; i < count && texts[i][0]; ++i) stage.titles[i] = texts[i];
  }
  return true;
}

// Takes the hall's start data in three steps: unpack into a stage, check that the own user is in
// it as the command line said, then copy everything over. Both refusals come before the first
// assignment to a member, so after false the former room, table and seats still stand.
bool CGameApp::OnGameData(const uint8_t* data, size_t length) {
  auto stage = std::make_unique<StartStage>();
  if (!ReadStartSeats(data, length, *stage)) {
    QmtLog("start data of %zu bytes refused: the lengths do not add up", length);
    return false;
  }
  // Points into the stage, seats searched before lookers. The titles are moved out of the stage
  // later, but by then this pointer is no longer used.
  const UserRecord* own = nullptr;
  for (const auto& r : stage->seats) {
    if (r.UserId() == userId_) {
      own = &r;
      break;
    }
  }
  for (int i = 0; !own && i < stage->storedLookers; ++i) {
    if (stage->lookers[static_cast<size_t>(i)].UserId() == userId_) own = &stage->lookers[static_cast<size_t>(i)];
  }
  // The look-on flag is compared as a whole word, not as true or false, and the chair must match
  // for a looker-on as well as for a player.
  if (!own || own->LookOn() != lookOn_ || own->Chair() != chairNo_) {
    QmtLog("start data refused: the own record does not match the command line");
    return false;
  }
  room_ = stage->room;
  table_ = stage->table;
  // The counts from the wire are replaced by what was really stored. If four players were sent and
  // one was skipped, the table block says 3 from here on.
  table_.SetWord(TableBlock::kPlayerCount, stage->storedSeats);
  table_.SetWord(TableBlock::kLookerCount, stage->storedLookers);
  tableNo_ = table_.TableNo();
  seats_ = stage->seats;
  lookers_ = stage->lookers;
  titles_ = std::move(stage->titles);
  return true;
}

// The match form of the start data has one fixed size: room, table, one user and the match block
// in a row. That size is its only check and comes before the first write, so no stage is needed.
// The single user is put in seat 0 and chairNo_ follows it.
bool CGameApp::OnMatchGameData(const uint8_t* data, size_t length) {
  if (!data || length != kMatchStartSize) {
    QmtLog("match start data of %zu bytes refused", length);
    return false;
  }
  room_.Load(data);
  table_.Load(data + kMatchRoomSize);
  seats_[0].Load(data + kMatchRoomSize + TableBlock::kSize);
  matchBlock_.Load(data + kMatchRoomSize + TableBlock::kSize + UserRecord::kSize);
  chairNo_ = 0;
  // The title is set only if the window already exists; without one the name stays available in
  // the match block.
  if (mainWnd_) mainWnd_->SetTitle(matchBlock_.MatchName());
  return true;
}

// A user id of 0 marks a free slot. The looker count grows only when a slot was found, so a false
// return changes nothing.
bool CGameApp::AddLooker(const UserRecord& record) {
  for (auto& slot : lookers_) {
    if (slot.UserId() != 0) continue;
    slot = record;
    table_.SetWord(TableBlock::kLookerCount, Sum(table_.LookerCount(), 1));
    return true;
  }
  return false;
}

// Replaces the table's players by the server's: header first, then server records, whose position
// is the chair. The server records are loaded before the seats because the seats are converted
// from them. It returns 1 for a refused record too, so the result does not tell whether anything
// was taken.
int CGameApp::OnTableInfo(const uint8_t* data, size_t length) {
  if (!data || length < TableHeader::kSize) return 1;
  tableHeader_.Load(data);
  const size_t fit = (length - TableHeader::kSize) / ServerPlayerRecord::kSize;
  // Bounded three ways: not below 0, not above kMaxSeats, and not above the whole records that
  // fit. A header claiming 4 records with bytes for three and a half yields 3.
  const int n = std::clamp<int64_t>(tableHeader_.Count(), 0, std::min<int64_t>(kMaxSeats, static_cast<int64_t>(fit)));
  // All slots are emptied first, so a smaller table does not keep players of the one before.
  for (auto& s : serverPlayers_) s.Clear();
  for (int i = 0; i < n; ++i) {
    serverPlayers_[static_cast<size_t>(i)].Load(data + TableHeader::kSize + static_cast<size_t>(i) * ServerPlayerRecord::kSize);
  }
  room_.SetWord(RoomBlock::kRoomId, tableHeader_.RoomId());
  table_.SetWord(TableBlock::kTableNo, tableHeader_.TableNo());
  table_.SetWord(TableBlock::kPlayerCount, n);
  tableNo_ = tableHeader_.TableNo();
  tableInfo_ = tableHeader_.TableInfoWord();
  for (auto& s : seats_) s.Clear();
  for (int i = 0; i < n; ++i) ConvertServerPlayer(seats_[static_cast<size_t>(i)], serverPlayers_[static_cast<size_t>(i)], i, tableNo_);
  return 1;
}

// Besides filling the record this has a side effect: when the record belongs to the own user, the
// application's own chair and table move to the given ones. This is how OnTableInfo learns the own
// chair.
void CGameApp::ConvertServerPlayer(UserRecord& out, const ServerPlayerRecord& in, int chair, int table) {
  for (const auto& w : kServerWords) out.SetWord(w.user, in.Word(w.block));
  out.SetText(UserRecord::kNickname, UserRecord::kNicknameSize, in.Text(ServerPlayerRecord::kNickname, 32));
  out.SetText(UserRecord::kSecondName, UserRecord::kSecondNameSize, in.Text(ServerPlayerRecord::kSecondName, 16));
  out.SetWord(UserRecord::kTable, table);
  out.SetWord(UserRecord::kChair, chair);
  // Zeroes the words from kLookOn up to byte 172, so values of a former user of the record do not
  // survive there. It runs after the word copies, so 0 wins for a word in this stretch.
  for (size_t o = UserRecord::kLookOn; o < 172; o += 4) out.SetWord(o, 0);
  if (in.UserId() == userId_) {
    chairNo_ = chair;
    tableNo_ = table;
  }
}

// The reply carries the own server record in its first 260 bytes, then the match state; the word
// at 296 is also stored in the server record as its match entry. Seat 0 is derived from the
// finished server record, and the frame is told last so that it finds all of them filled.
void CGameApp::OnMatchEntered(const uint8_t* reply, size_t length) {
  constexpr size_t kNeed = 328;
  if (!reply || length < kNeed) return;
  // Only the unset value -1 is replaced here, though the conversion below also sets chair 0 when
  // the record bears the own user id.
  if (chairNo_ == -1) chairNo_ = 0;
  ServerPlayerRecord& first = serverPlayers_[0];
  first.CopyBytes(0, reply, 260);
  matchState_.Load(reply + 260);
  first.SetWord(ServerPlayerRecord::kMatchEntry, At(reply, 296));
  ConvertServerPlayer(seats_[0], first, 0, tableNo_);
  if (frame_) frame_->OnMatchEntered();
}

// The reverse of ApplyPlayerBlock, except that the title goes out as its id alone, without the
// text.
void CGameApp::MakePlayerBlock(PlayerBlock& out, const UserRecord& in) {
  for (const auto& w : kPlayerWords) out.SetWord(w.block, in.Word(w.user));
  out.SetText(PlayerBlock::kNickname, 32, in.Nickname());
  out.SetText(PlayerBlock::kSecondName, 16, in.SecondName());
}

// The title text is looked up in titles_, so the titles have to be loaded before; an id not found
// there gives an empty text.
void CGameApp::ApplyPlayerBlock(UserRecord& out, const PlayerBlock& in) {
  for (const auto& w : kPlayerWords) out.SetWord(w.user, in.Word(w.block));
  out.SetText(UserRecord::kNickname, UserRecord::kNicknameSize, in.Text(PlayerBlock::kNickname, 32));
  out.SetText(UserRecord::kSecondName, UserRecord::kSecondNameSize, in.Text(PlayerBlock::kSecondName, 16));
  out.SetText(UserRecord::kTitleText, UserRecord::kTitleTextSize, GetTitleText(in.Word(PlayerBlock::kTitleId)));
  // Whole minutes, rounded towards zero: 3599 seconds give 59.
  out.SetWord(UserRecord::kMinutes, in.Word(PlayerBlock::kSeconds) / 60);
}

// Rebuilds the seats from a list with a 64-byte head: table number at 4, count at 8, user ids from
// 12 on. The position in the list is the chair. If the own id is not among those counted, chairNo_
// keeps its former value.
void CGameApp::SetPlayersFromList(const uint8_t* list, size_t length) {
  constexpr size_t kBlocks = 64;
  if (!list || length < kBlocks) return;
  const size_t fit = (length - kBlocks) / PlayerBlock::kSize;
  const int count = std::clamp<int64_t>(At(list, 8), 0, std::min<int64_t>(kMaxSeats, static_cast<int64_t>(fit)));
  for (int i = 0; i < count; ++i) {
    if (At(list, 12 + 4 * static_cast<size_t>(i)) == userId_) chairNo_ = i;
  }
  tableNo_ = At(list, 4);
  table_.SetWord(TableBlock::kTableNo, tableNo_);
  table_.SetWord(TableBlock::kPlayerCount, count);
  for (auto& s : seats_) s.Clear();
  for (int i = 0; i < count; ++i) {
    PlayerBlock block;
    block.Load(list + kBlocks + static_cast<size_t>(i) * PlayerBlock::kSize);
    ApplyPlayerBlock(seats_[static_cast<size_t>(i)], block);
  }
}

// Unlike SetPlayersFromList this neither clears the seats nor touches the table number, the player
// count or the own chair, and the blocks start at byte 60, not 64.
void CGameApp::UpdatePlayersFromList(const uint8_t* list, size_t length) {
  constexpr size_t kBlocks = 60;
  if (!list || length < kBlocks) return;
  const size_t fit = (length - kBlocks) / PlayerBlock::kSize;
  const int count = std::clamp<int64_t>(At(list, 8), 0, std::min<int64_t>(kMaxSeats, static_cast<int64_t>(fit)));
  for (int i = 0; i < count; ++i) {
    PlayerBlock block;
    block.Load(list + kBlocks + static_cast<size_t>(i) * PlayerBlock::kSize);
    if (block.Chair() != chairNo_) ApplyPlayerBlock(seats_[static_cast<size_t>(i)], block);
  }
}

// Here the record states the own chair directly, and each block names its own seat instead of
// taking it from its position. Blocks for chairs 0 and 2 therefore leave seat 1 empty.
void CGameApp::SetPlayersFromTable(const uint8_t* record, size_t length) {
  constexpr size_t kBlocks = 68;
  if (!record || length < kBlocks) return;
  const size_t fit = (length - kBlocks) / PlayerBlock::kSize;
  const int count = std::clamp<int64_t>(At(record, 16), 0, std::min<int64_t>(kMaxSeats, static_cast<int64_t>(fit)));
  tableNo_ = At(record, 8);
  chairNo_ = At(record, 12);
  table_.SetWord(TableBlock::kTableNo, tableNo_);
  table_.SetWord(TableBlock::kPlayerCount, count);
  for (auto& s : seats_) s.Clear();
  for (int i = 0; i < count; ++i) {
    PlayerBlock block;
    block.Load(record + kBlocks + static_cast<size_t>(i) * PlayerBlock::kSize);
    if (ValidChair(block.Chair())) ApplyPlayerBlock(seats_[static_cast<size_t>(block.Chair())], block);
  }
}

// Changes single words of the room and table blocks and leaves the seats alone. The limit of 68
// bytes is the end of the last word read, the one at 64.
void CGameApp::SetRoomInfo(const uint8_t* record, size_t length) {
  if (!record || length < 68) return;
  room_.SetWord(RoomBlock::kRoomId, At(record, 0));
  tableNo_ = At(record, 4);
  table_.SetWord(TableBlock::kTableNo, tableNo_);
  table_.SetWord(TableBlock::kPlayerCount, At(record, 8));
  room_.SetWord(RoomBlock::kRoomOption, At(record, 16));
  room_.SetWord(RoomBlock::kRoomConfig, At(record, 64));
}

// Takes the title text from the record itself, not from titles_ as ApplyPlayerBlock does, so it
// needs no loaded title list. Too short an input leaves the target unchanged.
void CGameApp::ConvertMatchPlayer(UserRecord& out, const uint8_t* replayPlayer, size_t length) {
  if (!replayPlayer || length < kReplayPlayerSize) return;
  for (const auto& w : kReplayWords) out.SetWord(w.user, At(replayPlayer, w.block));
  WireBlock<kReplayPlayerSize> in;
  in.Load(replayPlayer);
  out.SetText(UserRecord::kNickname, UserRecord::kNicknameSize, in.Text(28, 32));
  out.SetText(UserRecord::kSecondName, UserRecord::kSecondNameSize, in.Text(60, 16));
  out.SetText(UserRecord::kTitleText, UserRecord::kTitleTextSize, in.Text(84, 16));
}

// Books a finished bout: keeps the result, updates the server records in a match or the seats
// otherwise, then extends the score history. The refreshes come last because the views they call
// read these records.
void CGameApp::OnGameResult(const uint8_t* result, size_t length) {
  if (!result || length < LastBoutResult::kSize) return;
  lastResult_.Load(result);
  const LastBoutResult& r = lastResult_;
  const bool silver = IsSilverRoom();
  int32_t changes[kMaxSeats] = {};
  for (int c = 0; c < kMaxSeats; ++c) {
    // In a silver room the silver change counts, elsewhere the score change. The choice also
    // decides won or lost below: score +5 with silver -100 is a lost bout in a silver room.
    changes[c] = r.ChairWord(silver ? LastBoutResult::kSilverChange : LastBoutResult::kScoreChange, c);
  }
  if (IsMatch()) {
    const int n = std::clamp(r.ChairCount(), 0, kMaxSeats);
    for (int c = 0; c < n; ++c) {
      ServerPlayerRecord& p = serverPlayers_[static_cast<size_t>(c)];
      // Computed from the value before the bout, not from the one held, so a stale record is
      // corrected: 100 before and a change of -30 give 70 whatever stood here.
      p.SetWord(ServerPlayerRecord::kScore, Sum(r.ChairWord(LastBoutResult::kScoreBefore, c), r.ChairWord(LastBoutResult::kScoreChange, c)));
      // Silver after the bout is the silver before it plus its change.
      p.SetWord(ServerPlayerRecord::kSilver, Sum(r.ChairWord(LastBoutResult::kSilverBefore, c), r.ChairWord(LastBoutResult::kSilverChange, c)));
    }
  } else {
    // Outside a match the number of chairs comes from the game, not from the result.
    const int n = std::clamp(GetChairCount(), 0, kMaxSeats);
    for (int c = 0; c < n; ++c) {
      UserRecord& u = seats_[static_cast<size_t>(c)];
      // Each chair has one bit in the mask: a mask of 4 leaves out chair 2. Such a chair and an
      // empty one keep their record, but their changes still enter the history below.
      if (u.UserId() == 0 || (r.SkipMask() >> c & 1)) continue;
      u.SetWord(UserRecord::kTitleId, r.ChairWord(LastBoutResult::kTitleId, c));
      u.SetText(UserRecord::kTitleText, UserRecord::kTitleTextSize, r.TitleText(c));
      u.SetWord(UserRecord::kScore, Sum(r.ChairWord(LastBoutResult::kScoreBefore, c), r.ChairWord(LastBoutResult::kScoreChange, c)));
      u.SetWord(UserRecord::kSilver, Sum(r.ChairWord(LastBoutResult::kSilverBefore, c), r.ChairWord(LastBoutResult::kSilverChange, c)));
      Bump(u, UserRecord::kPlayed);
      Bump(u, changes[c] > 0 ? UserRecord::kWon : changes[c] < 0 ? UserRecord::kLost : UserRecord::kDrawn);
    }
  }
  AddScoreHistory(changes);
  RefreshAdvertBar();
  RefreshUserList();
  ClearWatchPermissions();
  if (frame_) frame_->OpenPanelUserCard();
}

// Settles one occupied chair outside the normal bout result: new score and silver are again value
// before plus change, from words 24 + 32 and 28 + 36. The score history is not touched.
void CGameApp::UpdatePlayerResult(const uint8_t* record, size_t length) {
  if (!record || length < 64) return;
  const int chair = At(record, 4);
  if (!ValidChair(chair) || !IsChairOccupied(chair)) return;
  UserRecord& u = seats_[static_cast<size_t>(chair)];
  WireBlock<64> in;
  in.Load(record);
  u.SetWord(UserRecord::kTitleId, in.Word(44));
  u.SetText(UserRecord::kTitleText, UserRecord::kTitleTextSize, in.Text(48, 16));
  u.SetWord(UserRecord::kScore, Sum(in.Word(24), in.Word(32)));
  u.SetWord(UserRecord::kSilver, Sum(in.Word(28), in.Word(36)));
  // Counted as a lost and played bout in every case; the signs of the changes are not looked at.
  Bump(u, UserRecord::kLost);
  Bump(u, UserRecord::kPlayed);
  RefreshUserList();
  if (frame_) frame_->OpenPanelUserCard();
}

// Replaces the silver of one chair by the amount at byte 16; it is the new value, not a change. A
// zero word at 8, a bad chair or an empty seat ends it without any refresh.
void CGameApp::UpdateChairValue(const uint8_t* record, size_t length) {
  if (!record || length < 20) return;
  const int chair = At(record, 4);
  if (At(record, 8) == 0 || !ValidChair(chair) || !IsChairOccupied(chair)) return;
  // A match keeps its silver in the server records, as OnGameResult does, so the update has to go
  // to the same place.
  if (IsMatch()) {
    serverPlayers_[static_cast<size_t>(chair)].SetWord(ServerPlayerRecord::kSilver, At(record, 16));
  } else {
    seats_[static_cast<size_t>(chair)].SetWord(UserRecord::kSilver, At(record, 16));
  }
  RefreshUserList();
  if (frame_) {
    frame_->OpenPanelUserCard();
    frame_->NotifySafeBoxChange(record, length);
  }
}

void CGameApp::ResetScoreHistory() {
  std::memset(history_, 0, sizeof history_);
  std::memset(totals_, 0, sizeof totals_);
  boutCount_ = 0;
}

// The history is a ring over the bouts: with 30 columns, the 31st bout overwrites column 0. The
// totals still include overwritten bouts, so they cannot be recomputed from the columns. The
// values must hold one entry for each chair of the game.
int CGameApp::AddScoreHistory(const int32_t* values) {
  const int n = std::clamp(GetChairCount(), 0, kMaxSeats);
  for (int i = 0; i < n; ++i) {
    history_[i][boutCount_ % kScoreHistoryBouts] = values[i];
    totals_[i] = Sum(totals_[i], values[i]);
  }
  return ++boutCount_;
}

// Both inputs are read without a length, so the caller must supply the full arrays. Rows are
// chairs: with 30 bouts a row, chair 1 and bout 2 is word 32, at byte 128.
void CGameApp::SetScoreHistory(const uint8_t* history, const uint8_t* totals, int boutCount) {
  for (int c = 0; c < kMaxSeats; ++c) {
    totals_[c] = platform::GetLeI32(totals + 4 * static_cast<size_t>(c));
    for (int b = 0; b < kScoreHistoryBouts; ++b)
      history_[c][b] = platform::GetLeI32(history + 4 * static_cast<size_t>(c * kScoreHistoryBouts + b));
  }
  // A negative count would give AddScoreHistory a negative column index from its remainder.
  boutCount_ = std::max(boutCount, 0);
}

void CGameApp::RefreshAdvertBar() {
  if (frame_) frame_->DeliverEvent("AdvertBar", EVENT_SCORE_HISTORY, 0);
}
void CGameApp::RefreshUserList() {
  if (frame_) frame_->DeliverEvent("UserListBar", EVENT_REFRESH_LIST, 0);
}
void CGameApp::ClearWatchPermissions() {
  if (frame_) frame_->DeliverEvent("UserListBar", EVENT_CLEAR_WATCHERS, 0);
}

// Two requests are the limit: with a count of 0 or 1 another may go out, with 2 it may not. Bit 1
// of the room configuration forbids it altogether.
bool CGameApp::CanRequestForceExit() {
  return !(GetRoomConfig() & kRoomConfigBit1) && GetExitRequestCount() < 2;
}

bool CGameApp::IsSafeBoxEnabled() {
  return !IsLookOn() && IsSilverRoom() && (GetRoomConfig() & kRoomConfigSafeBox);
}

void CGameApp::SetRankingList(const uint8_t* data, size_t length) {
  if (!data || length < RankingList::kHeadSize) return;
  ranking_.head.Load(data);
  const size_t fit = (length - RankingList::kHeadSize) / RankingEntry::kSize;
  const int n = std::clamp<int64_t>(ranking_.Count(), 0, std::min<int64_t>(kMaxRankingEntries, static_cast<int64_t>(fit)));
  // The corrected count is written back to the head, so later readers of Count() do not run past
  // the entries really loaded.
  ranking_.head.SetWord(RankingList::kCount, n);
  for (int i = 0; i < kMaxRankingEntries; ++i) {
    RankingEntry& e = ranking_.entries[static_cast<size_t>(i)];
    if (i < n) e.Load(data + RankingList::kHeadSize + static_cast<size_t>(i) * RankingEntry::kSize); else e.Clear();
  }
}

void CGameApp::StoreRankingList(const uint8_t* data, size_t length) {
  SetRankingList(data, length);
  // Each player's standing goes to its server record too, where the match
  // views read a player's own rank and score.
  const int n = std::clamp(ranking_.Count(), 0, kMaxRankingEntries);
  for (int i = 0; i < n; ++i) {
    const RankingEntry& e = ranking_.entries[static_cast<size_t>(i)];
    // An id of 0 is excluded because it would match an unused server record.
    ServerPlayerRecord* record = e.UserId() != 0 ? FindServerPlayer(e.UserId()) : nullptr;
    if (!record) continue;
    record->SetWord(ServerPlayerRecord::kScore, e.Word(RankingEntry::kScore));
    record->SetWord(ServerPlayerRecord::kSilver, e.Word(RankingEntry::kValue));
    record->SetWord(ServerPlayerRecord::kRank, e.Rank());
  }
  SortRanking();
}

// Sorts by a key made from the rank: the own entry first, then the leading entries if the list
// wants them on top, then the rest. Own rank 57 becomes -9999943, a leading rank 3 becomes
// -999997, and another rank 4 stays 4. The entries themselves keep their true ranks.
int CGameApp::SortRanking() {
  const int n = std::clamp(ranking_.Count(), 0, kMaxRankingEntries);
  if (n > 0) {
    // 64 bits wide, so the subtractions below cannot overflow whatever rank the wire delivers.
    int64_t keys[kMaxRankingEntries];
    const int leading = ranking_.Leading();
    // Leading entries are known only by their position in the list, so all keys must be made
    // before the first swap.
    for (int i = 0; i < n; ++i) {
      const RankingEntry& e = ranking_.entries[static_cast<size_t>(i)];
      keys[i] = e.Rank();
      if (e.UserId() == userId_) keys[i] -= 10000000;
      else if (ranking_.LeadingAreTop() && i < leading) keys[i] -= 1000000;
    }
    for (int i = 0; i < n; ++i) {
      for (int j = i + 1; j < n; ++j) {
        if (keys[j] < keys[i]) {
          // Key and entry have to be swapped together, or later comparisons would use another
          // entry's key.
          std::swap(keys[i], keys[j]);
          std::swap(ranking_.entries[static_cast<size_t>(i)], ranking_.entries[static_cast<size_t>(j)]);
        }
      }
    }
  }
  if (!frame_) return 0;
  frame_->DeliverEvent("SubSystem", EVENT_MATCH_LIST_REFRESH, 0);
  return frame_->DeliverEvent("MainGame", EVENT_MATCH_LIST_REFRESH, 0);
}

// ---- Lookups -----------------------------------------------------------------

UserRecord* CGameApp::FindUserRecord(int32_t id) {
  // Seats are searched before lookers, so a seat wins if an id stands in both. The pointer goes
  // into the member arrays: it is not owned by the caller, and its content changes when the
  // records are reloaded.
  for (auto& s : seats_) if (s.UserId() == id) return &s;
  for (auto& l : lookers_) if (l.UserId() == id) return &l;
  return nullptr;
}

ServerPlayerRecord* CGameApp::FindServerPlayer(int32_t id) {
  for (auto& s : serverPlayers_) if (s.UserId() == id) return &s;
  return nullptr;
}

int CGameApp::GetUserChair(int32_t id) {
  const UserRecord* r = FindUserRecord(id);
  return r ? r->Chair() : -1;
}

std::string CGameApp::GetUserName(int32_t id) {
  const UserRecord* r = FindUserRecord(id);
  return r ? r->Nickname() : std::string();
}

std::string CGameApp::GetUserDisplayName(int32_t id) {
  const UserRecord* r = FindUserRecord(id);
  return r ? r->DisplayName() : std::string();
}

std::string CGameApp::GetPlayerName(int chair) {
  return ValidChair(chair) ? seats_[static_cast<size_t>(chair)].Nickname() : std::string();
}

std::string CGameApp::GetPlayerDisplayName(int chair) {
  return ValidChair(chair) ? seats_[static_cast<size_t>(chair)].DisplayName() : std::string();
}

int32_t CGameApp::GetChairUserID(int chair) {
  // 0 stands for a bad chair as well as an empty one, which lets IsChairOccupied rely on it
  // without a range check.
  return ValidChair(chair) ? seats_[static_cast<size_t>(chair)].UserId() : 0;
}

bool CGameApp::IsPlayerUser(int32_t id) {
  return std::any_of(seats_.begin(), seats_.end(), [id](const UserRecord& r) { return r.UserId() == id; });
}

bool CGameApp::IsLookOnUser(int32_t id) {
  // A user who also has a seat counts as a player, not as a looker-on.
  return !IsPlayerUser(id) &&
         std::any_of(lookers_.begin(), lookers_.end(), [id](const UserRecord& r) { return r.UserId() == id; });
}

bool CGameApp::IsMemberUser(int32_t id) {
  const UserRecord* r = FindUserRecord(id);
  return r && (r->Flags() & kUserFlagMember);
}

bool CGameApp::IsPrivilegedUser(int32_t id) {
  // Lookers come first here, the reverse of FindUserRecord, and the first match decides: a looker
  // record without the flag gives false even if a seat has it.
  for (const auto& l : lookers_) if (l.UserId() == id) return (l.Flags() & kUserFlagPrivileged) != 0;
  for (const auto& s : seats_) if (s.UserId() == id) return (s.Flags() & kUserFlagPrivileged) != 0;
  return false;
}

int32_t CGameApp::GetUserOption(int32_t id) {
  const UserRecord* r = FindUserRecord(id);
  return r ? r->Option() : 0;
}

int CGameApp::GetChairRankLevel(int chair) {
  if (!IsMatch() || !ValidChair(chair)) return -1;
  const ServerPlayerRecord& p = serverPlayers_[static_cast<size_t>(chair)];
  // A separate flag word tells whether a level exists, so level 0 remains distinct from none,
  // which is -1.
  return p.Word(ServerPlayerRecord::kRankLevelFlag) ? p.Word(ServerPlayerRecord::kRankLevel) : -1;
}

std::string CGameApp::GetTitleText(int id) const {
  const auto it = titles_.find(id);
  return it == titles_.end() ? std::string() : it->second;
}

// An address in the game ini wins. One made only of spaces is empty after trimming and falls back
// to the address built from the room's advert host and the game id.
std::string CGameApp::GetAdvertUrl() {
  std::string url = platform::IniReadString(GetGameIniPath(), "ADVERT", "WWW3", "");
  TrimSpaces(url);
  if (!url.empty()) return url;
  return "http://" + room_.AdvertHost() + "/advert/window/" + std::to_string(gameId_) + "/ob.htm";
}

std::string CGameApp::GetPayUrl() {
  // There is no fallback as in GetAdvertUrl: unset means an empty string.
  std::string url = platform::IniReadString(GetGameIniPath(), "ADVERT", "Pay", "");
  return TrimSpaces(url);
}

void CGameApp::ReadSkinColours() {
  struct Colour {
    const char* key;
    uint32_t def;
  };
  // The position is the index in colours_, which the colour getters use as fixed numbers, so
  // entries must not be reordered.
  static constexpr Colour kColours[7] = {
      {"AdvHeader", 3495944}, {"AdvText", 0},       {"AdvBk", 15069665}, {"AdvGrid", 14280408},
      {"PlayerViewHeader", 0}, {"PlayerViewText", 0}, {"TitleText", 0},
  };
  for (int i = 0; i < 7; ++i) {
    std::string text = skinIniPath_.empty() ? std::string()
                                            : platform::IniReadString(skinIniPath_, "CommColors", kColours[i].key, "");
    if (text.size() > 258) text.resize(258);
    colours_[i] = ParseRgb(text, kColours[i].def);
  }
}

// ---- replay checkpoints ------------------------------------------------------------

namespace {

// Walks the records of the state in one fixed order, for both directions.
template <typename Visit>
void VisitReplayState(Visit&& visit, RoomBlock& room, TableBlock& table, LastBoutResult& last,
                      std::array<UserRecord, kMaxSeats>& seats, std::array<UserRecord, kMaxLookers>& lookers,
                      TableHeader& header, std::array<ServerPlayerRecord, kMaxSeats>& servers,
                      MatchStateBlock& matchState, RankingList& ranking) {
  // This order is the layout of a checkpoint. Saving and restoring both run through it, so they
  // cannot drift apart, but a change here makes states saved before unreadable.
  visit(room.bytes.data(), room.bytes.size());
  visit(table.bytes.data(), table.bytes.size());
  visit(last.bytes.data(), last.bytes.size());
  for (auto& s : seats) visit(s.bytes.data(), s.bytes.size());
  for (auto& l : lookers) visit(l.bytes.data(), l.bytes.size());
  visit(header.bytes.data(), header.bytes.size());
  for (auto& p : servers) visit(p.bytes.data(), p.bytes.size());
  visit(matchState.bytes.data(), matchState.bytes.size());
  visit(ranking.head.bytes.data(), ranking.head.bytes.size());
  for (auto& e : ranking.entries) visit(e.bytes.data(), e.bytes.size());
}

// Written low byte first, the bytes are 52 45 50 53, which read as "REPS".
constexpr uint32_t kReplayStateMark = 0x53504552;  // "REPS"

}  // namespace

// Writes the mark, the record blocks, seven single words, and then for each chair its total
// followed by its row of the history. Former content of the vector is dropped, so a derived class
// has to call this before appending its own data.
void CGameApp::SaveReplayState(std::vector<uint8_t>* out) {
  out->clear();
  platform::AppendLe32(*out, kReplayStateMark);
  VisitReplayState([&](const uint8_t* p, size_t n) { out->insert(out->end(), p, p + n); }, room_, table_,
                   lastResult_, seats_, lookers_, tableHeader_, serverPlayers_, matchState_, ranking_);
  const int32_t words[] = {tableInfo_, userId_, tableNo_, chairNo_, gamePlaying_, inBout_, boutCount_};
  for (int32_t w : words) platform::AppendLe32(*out, static_cast<uint32_t>(w));
  for (int c = 0; c < kMaxSeats; ++c) {
    platform::AppendLe32(*out, static_cast<uint32_t>(totals_[c]));
    for (int b = 0; b < kScoreHistoryBouts; ++b) platform::AppendLe32(*out, static_cast<uint32_t>(history_[c][b]));
  }
}

// All checks come before the first write, so a refused state leaves the records as they are. The
// needed length is measured by saving the present state, which works because the layout has a
// fixed size.
bool CGameApp::RestoreReplayState(const uint8_t* in, size_t length) {
  std::vector<uint8_t> probe;
  // The qualified call measures this class's part only, even if a game overrides the method. Input
  // may be longer than that, which leaves room for the data a game appends.
  CGameApp::SaveReplayState(&probe);
  // Our own bytes in our own order: the length tells a state of this build.
  if (!in || length < probe.size() || platform::GetLe32(in) != kReplayStateMark) return false;
  // Starts behind the four bytes of the mark.
  size_t at = 4;
  VisitReplayState([&](uint8_t* p, size_t n) { std::memcpy(p, in + at, n), at += n; }, room_, table_,
                   lastResult_, seats_, lookers_, tableHeader_, serverPlayers_, matchState_, ranking_);
  auto next = [&] {
    const int32_t v = platform::GetLeI32(in + at);
    at += 4;
    return v;
  };
  // The comma operator evaluates from left to right, so the words are read in the order
  // SaveReplayState wrote them. The same calls as function arguments would have no such guarantee.
  tableInfo_ = next(), userId_ = next(), tableNo_ = next(), chairNo_ = next();
  gamePlaying_ = next(), inBout_ = next(), boutCount_ = next();
  for (int c = 0; c < kMaxSeats; ++c) {
    // The total comes before the chair's row, as it was saved.
    totals_[c] = next();
    for (int b = 0; b < kScoreHistoryBouts; ++b) history_[c][b] = next();
  }
  return true;
}
