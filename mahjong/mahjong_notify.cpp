/*
 * Checks each play notification before the view may act on it and hands the accepted ones over.
 * DispatchMessage first sorts out a replay's own records, then looks up the id's minimum length;
 * ids not in the table go to the base class. The handlers read fixed offsets without further
 * length checks, so they rely on that minimum having been met. They add what a length alone cannot
 * prove, such as valid chairs, payload size and tile count, and their return value goes back to
 * the caller.
 */
#include "mahjong/mahjong_notify.h"

#include "mahjong/mahjong_data.h"
#include "mahjong/own_play_records.h"
#include "platform/bytes.h"
#include "platform/clock.h"

namespace {

// The shortest record of each play notification: the last field its
// handler (or the view behind it) reads, plus its four bytes.
struct PlayLength {
  int32_t id;
  int minimum;
};
// For records with a variable tail the minimum covers just the head: 20 bytes for a game message
// and 12 for shown cards. Their handlers check the rest. A new notification needs an entry here as
// well as a case in DispatchMessage.
constexpr PlayLength kPlayLengths[] = {
    {kNotifyPlayerReady, 16},    {kNotifyCardsThrown, 88},   {kNotifyCardCaught, 12},
    {kNotifyPassed, 0},          {kNotifyPengClaimed, 16},   {kNotifyChiClaimed, 16},
    {kNotifyGangClaimed, 48},    {kNotifyPengDone, 16},      {kNotifyChiDone, 16},
    {kNotifyGangDone, 48},       {kNotifyGangDone2, 48},     {kNotifyGangDone3, 48},
    {kNotifyFlower, 28},         {kNotifyGameMessage, 20},   {kNotifyPlayerOffline, 4},
    {kNotifyAskSeeCards, 4},     {kNotifyShowPermission, 24}, {kNotifyShowCards, 12},
    {kNotifyTableRefresh, 0},
};

// Has no bounds check: the caller must know that offset + 4 bytes are present.
int32_t Word(const uint8_t* r, size_t offset) { return platform::GetLeI32(r + offset); }

constexpr int kMaxShownTiles = 32;

// The notifications that move tiles on the table.
bool MovesTiles(int32_t id) {
  // A pass or a player's ready signal is left out, so the view gets no BeforePlay for them.
  switch (id) {
    case kNotifyCardsThrown: case kNotifyCardCaught: case kNotifyPengClaimed: case kNotifyChiClaimed:
    case kNotifyGangClaimed: case kNotifyPengDone: case kNotifyChiDone: case kNotifyGangDone:
    case kNotifyGangDone2: case kNotifyGangDone3: case kNotifyFlower: case kNotifyShowCards: return true;
    default: return false;
  }
}

}  // namespace

// The same host is kept twice: the base holds it for the general calls, mhost_ for the mahjong
// ones.
CMahjongNotify::CMahjongNotify(MahjongNotifyHost* host) : CGameNotify(host), mhost_(host) {}

int CMahjongNotify::PlayMinimumLength(int32_t id) {
  for (const PlayLength& e : kPlayLengths) {
    if (e.id == id) return e.minimum;
  }
  // -1 marks an id that is no play notification, while 0 is a known one that may be empty.
  return -1;
}

bool CMahjongNotify::ChairsValid(int32_t id, const uint8_t* r, std::initializer_list<size_t> offsets) {
  // Each offset must lie at least four bytes inside the id's minimum length: a chair at 12 needs
  // the 16 listed for a peng claim. The first bad chair ends the check.
  for (size_t offset : offsets) {
    if (!ValidChair(Word(r, offset))) return Drop(id, offset, "names no chair of the table");
  }
  return true;
}

int CMahjongNotify::DispatchMessage(int32_t id, const uint8_t* data, int32_t length) {
  if (own_play::IsOwnPlayRecord(id)) {
    // Ours, from a replay file only: a server never sends them.
    if (!mhost_->IsReplaying()) return Drop(id, 0, "is a replay's own record outside a replay");
    // The sign is tested before the cast, since a negative length would become a huge size_t and
    // pass as long enough.
    if (length < 0 || !data || static_cast<size_t>(length) < own_play::MinimumLength(id))
      return Drop(id, 0, "shorter than its record");
    MahjongViewLink* view = View();
    return view ? view->OnOwnPlayRecord(id, data, static_cast<size_t>(length)) : 0;
  }
  const int minimum = PlayMinimumLength(id);
  if (minimum < 0) return CGameNotify::DispatchMessage(id, data, length);
  // An empty record may come with a null pointer; the length test below then decides whether the
  // id allows it.
  if (length < 0 || (length > 0 && !data)) return Drop(id, 0, "no data");
  const auto n = static_cast<size_t>(length);
  if (n < static_cast<size_t>(minimum)) return Drop(id, n, "shorter than its record");
  // Most handlers use View() without a null test, so nothing but the ready signal passes without a
  // view; that one still has to update the bout data.
  if (!View() && id != kNotifyPlayerReady) return 0;
  // This runs before the handler checks chairs and counts, so BeforePlay can also come for a
  // record that is then dropped.
  if (MovesTiles(id)) View()->BeforePlay(id);
  switch (id) {
    case kNotifyPlayerReady: return OnPlayerReady(data, n);
    case kNotifyCardsThrown: return OnCardsThrown(data, n);
    case kNotifyCardCaught: return OnCardCaught(data, n);
    case kNotifyPassed: return OnPassed(data, n);
    case kNotifyPengClaimed: return OnPengClaimed(data, n);
    case kNotifyPengDone: return OnPengDone(data, n);
    case kNotifyChiClaimed: return OnChiClaimed(data, n);
    case kNotifyChiDone: return OnChiDone(data, n);
    case kNotifyGangClaimed: return OnGangClaimed(data, n);
    case kNotifyGangDone:
    case kNotifyGangDone2:
    case kNotifyGangDone3: return OnGangDone(id, data, n);
    case kNotifyFlower: return OnFlower(data, n);
    case kNotifyGameMessage: return OnGameMessage(data, n);
    case kNotifyPlayerOffline: return OnPlayerOffline(data, n);
    case kNotifyAskSeeCards: return OnAskSeeCards(data, n);
    case kNotifyShowPermission: return OnShowCardsPermission(data, n);
    case kNotifyShowCards: return OnShowCards(data, n);
    case kNotifyTableRefresh: return OnTableRefresh(data, n);
    default: return 0;
  }
}

void CMahjongNotify::SetLastMessage(int32_t id, const uint8_t* data, int32_t length) {
  CGameNotify::SetLastMessage(id, data, length);
  // The inner id occupies bytes 8 to 11, so 12 bytes are enough to read it. The check is made here
  // because this function does not rely on the dispatcher's minimum; other ids store 0.
  const int32_t inner = id == kNotifyGameMessage && data && length >= 12 ? Word(data, 8) : 0;
  // The order is id, inner id, length, tick count; readers of the array depend on it.
  remembered_ = {id, inner, length, static_cast<int32_t>(platform::TickCount())};
}

int CMahjongNotify::OnPlayerReady(const uint8_t* r, size_t n) {
  if (!ChairsValid(kNotifyPlayerReady, r, {12})) return 0;
  // The data is updated before the view is told, so a view that reads it back sees the new state.
  if (CMahjongData* data = mhost_->GetMahjongData()) data->SetPlayerReady(r, n);
  MahjongViewLink* view = View();
  return view ? view->OnPlayerReady(Word(r, 12)) : 1;
}

int CMahjongNotify::OnCardsThrown(const uint8_t* r, size_t n) {
  if (!ChairsValid(kNotifyCardsThrown, r, {4})) return 0;
  return View()->OnCardsThrown(r, n);
}

int CMahjongNotify::OnCardCaught(const uint8_t* r, size_t n) {
  if (!ChairsValid(kNotifyCardCaught, r, {0})) return 0;
  return View()->OnCardCaught(r, n);
}

int CMahjongNotify::OnPassed(const uint8_t* r, size_t n) { return View()->OnPassed(r, n); }

int CMahjongNotify::OnPengClaimed(const uint8_t* r, size_t n) {
  if (!ChairsValid(kNotifyPengClaimed, r, {12})) return 0;
  return View()->OnPengClaimed(r, n);
}

int CMahjongNotify::OnPengDone(const uint8_t* r, size_t n) {
  if (!ChairsValid(kNotifyPengDone, r, {12})) return 0;
  return View()->OnPengDone(r, n);
}

int CMahjongNotify::OnChiClaimed(const uint8_t* r, size_t n) {
  if (!ChairsValid(kNotifyChiClaimed, r, {12})) return 0;
  return View()->OnChiClaimed(r, n);
}

int CMahjongNotify::OnChiDone(const uint8_t* r, size_t n) {
  if (!ChairsValid(kNotifyChiDone, r, {12})) return 0;
  return View()->OnChiDone(r, n);
}

int CMahjongNotify::OnGangClaimed(const uint8_t* r, size_t n) {
  // This record names two chairs, at 0 and 4, and both must be valid.
  if (!ChairsValid(kNotifyGangClaimed, r, {0, 4})) return 0;
  return View()->OnGangClaimed(r, n);
}

int CMahjongNotify::OnGangDone(int32_t id, const uint8_t* r, size_t n) {
  // Three ids share this handler, so the actual id is passed on for the drop report and for the
  // view to tell them apart.
  if (!ChairsValid(id, r, {12})) return 0;
  return View()->OnGangDone(id, r, n);
}

int CMahjongNotify::OnFlower(const uint8_t* r, size_t n) {
  if (!ChairsValid(kNotifyFlower, r, {12})) return 0;
  return View()->OnFlower(r, n);
}

int CMahjongNotify::OnGameMessage(const uint8_t* r, size_t n) {
  // The payload must lie inside the record it came in.
  const int32_t payload = Word(r, 16);
  // The dispatcher guarantees n >= 20, so n - 20 cannot wrap. A 50-byte record allows a payload of
  // up to 30 bytes.
  if (payload < 0 || static_cast<size_t>(payload) > n - 20) return Drop(kNotifyGameMessage, n, "payload beyond the record");
  return View()->OnGameMessage(r, n);
}

int CMahjongNotify::OnPlayerOffline(const uint8_t* r, size_t) { return View()->OnPlayerOffline(Word(r, 0)); }

int CMahjongNotify::OnAskSeeCards(const uint8_t* r, size_t n) {
  // A general refusal or a non-zero option for the asking user ends the request quietly with 1,
  // and the view never hears of it.
  if (mhost_->IsRejectKanPaiAsk() || mhost_->GetUserOption(Word(r, 0)) != 0) return 1;
  return View()->OnAskSeeCards(r, n);
}

int CMahjongNotify::OnShowCardsPermission(const uint8_t* r, size_t n) {
  if (!ChairsValid(kNotifyShowPermission, r, {12})) return 0;
  return View()->OnShowCardsPermission(r, n);
}

int CMahjongNotify::OnShowCards(const uint8_t* r, size_t n) {
  if (!ChairsValid(kNotifyShowCards, r, {4})) return 0;
  const int32_t count = Word(r, 8);
  // The limit of 32 guards the local array and the last test guards the record: 13 tiles need 12 +
  // 52 = 64 bytes. Negative counts go first so that the cast is sound.
  if (count < 0 || count > kMaxShownTiles || 12 + 4 * static_cast<size_t>(count) > n) {
    return Drop(kNotifyShowCards, n, "tile count beyond the record");
  }
  int32_t tiles[kMaxShownTiles];
  // The tiles are decoded into a stack array, so the pointer given to the view is good only during
  // the call.
  for (int i = 0; i < count; ++i) tiles[i] = Word(r, 12 + 4 * static_cast<size_t>(i));
  return View()->OnShowCards(Word(r, 4), tiles, count);
}

int CMahjongNotify::OnTableRefresh(const uint8_t*, size_t) {
  // During play a refresh is answered with 1 and leaves the table as it is.
  if (host_->IsGamePlaying()) return 1;
  return View()->OnTableRefresh();
}
