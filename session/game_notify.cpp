/*
 * Turns the game server's notifications into calls on the host and on the frame object.
 * DispatchMessage finds the id in one table, compares the length with that row's minimum and runs
 * the row's handler; an unknown id or a dropped message gives 0. The handlers read little-endian
 * words with W and texts with TextAt, then act through host_ and, where one exists, the object
 * from Frame(). Handlers whose records carry a count check it again before they walk the list or
 * pass it on.
 */
#include "session/game_notify.h"

#include <algorithm>
#include <cstdio>
#include <cstdarg>
#include <cstring>

#include "net/qmt_log.h"
#include "platform/bytes.h"
#include "platform/clock.h"

namespace {

constexpr uint32_t kWhite = 16777215;
// Record sizes in bytes as they lie in the messages; the length checks multiply them by the count
// a message claims.
constexpr size_t kPlayerBlock = 136;
constexpr size_t kPlayerEntry = 52;
constexpr size_t kTableHeader = 244;
constexpr size_t kServerPlayer = 288;
// OnRankingList subtracts this from the length, so the minimum of 211170 in the table must not
// fall below it.
constexpr size_t kRankingHead = 24;
constexpr size_t kRankingEntry = 64;
constexpr int kMaxRanking = 100;
constexpr int kMaxPeriods = 8;
constexpr int kMaxSeats = 8;

// Reads the word at a byte offset, or 0 when its four bytes would pass the end. A missing field
// therefore looks like a zero one, which is why the table's minimums cover the fixed fields.
int32_t W(const uint8_t* data, size_t length, size_t at) {
  return at + 4 <= length ? platform::GetLeI32(data + at) : 0;
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The result is cut to 1023 bytes, as vsnprintf keeps the last byte of the buffer for the
// terminator. Long names can thus shorten a text but not overrun it.
std::string Printf(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  return buffer;
}

}  // namespace

// Minimum lengths: the furthest field each handler reads. Lists with a count
// are checked again against their count in the handler.
#define NOTIFY(id, min, fn) {id, min, &CGameNotify::fn}
// Scans the table from the top and returns null for an id without a row. A minimum is the last
// fixed offset plus its size: 211010 reads a word at 32, hence 36; 211205 reads text from 16,
// hence 17. Raise the minimum when a handler starts to read further.
const CGameNotify::Entry* CGameNotify::FindEntry(int32_t id) {
  static const Entry kNotifyTable[] = {
    NOTIFY(201200, 20, OnPlayerCalled),     NOTIFY(201210, 48, OnChatMessage),
    NOTIFY(201212, 20, OnExitRequest),      NOTIFY(201213, 24, OnExitAnswer),
    NOTIFY(210530, 1, OnServerMessageBox),  NOTIFY(211000, 0, OnDisconnectOrder),
    NOTIFY(211010, 36, OnPlayerLeave),      NOTIFY(211011, 136, OnPlayerEnter),
    NOTIFY(211020, 4, OnLookerLeave),       NOTIFY(211025, 4, OnHallRelay),
    NOTIFY(211028, 64, OnRandomTable),      NOTIFY(211030, 20, OnPlayersUpdate),
    NOTIFY(211110, 4, OnSilverShort),       NOTIFY(211120, 0, OnChairEmpty),
    NOTIFY(211130, 4, OnScoreShort),        NOTIFY(211132, 4, OnScoreOver),
    NOTIFY(211134, 16, OnUserBoutsOver),    NOTIFY(211136, 12, OnTableBoutsOver),
    NOTIFY(211137, 28, OnOpenHours),        NOTIFY(211138, 9, OnServerTip),
    NOTIFY(211150, 244, OnKnockoutRound),   NOTIFY(211170, 24, OnRankingList),
    NOTIFY(211190, 40, OnMatchEnd),         NOTIFY(211191, 224, OnMatchResult),
    NOTIFY(211199, 4, OnMatchBegin),        NOTIFY(211200, 48, OnRoomMessage),
    NOTIFY(211201, 0, OnMatchSystemCancel), NOTIFY(211202, 0, OnNotify211202),
    NOTIFY(211203, 0, OnSignUpOk),          NOTIFY(211204, 0, OnWithdrawOk),
    NOTIFY(211205, 17, OnSignUpFailed),     NOTIFY(211206, 17, OnWithdrawFailed),
    NOTIFY(211210, 12, OnOutQuotaFull),     NOTIFY(211220, 28, OnTablesRemaining),
    NOTIFY(211230, 0, OnGameTimeout),       NOTIFY(211241, 4, OnStatisticsRecord),
    NOTIFY(211242, 12, OnSignUpCount),      NOTIFY(211243, 25, OnSystemBoardText),
    NOTIFY(211400, 33, OnRankingUrl),       NOTIFY(211410, 33, OnGameOverLink),
    NOTIFY(211510, 48, OnPlayerResult),     NOTIFY(211600, 8, OnChairValue),
    NOTIFY(211700, 16, OnTableChanged),     NOTIFY(211800, 12, OnIdleTooLong),
    NOTIFY(211900, 4, OnMemberNotice),
};
#undef NOTIFY
  for (const Entry& e : kNotifyTable)
    if (e.id == id) return &e;
  return nullptr;
}

// The host is held as a plain pointer and used without a null test, so it must outlive this
// object. The log line goes through "%s" so that a percent sign in it is not taken as a format.
CGameNotify::CGameNotify(GameNotifyHost* host)
    : host_(host), log_([](const std::string& line) { QmtLog("%s", line.c_str()); }) {}

// Gives -1 for an unknown id, because 0 is a real minimum for notifications that need no data.
int CGameNotify::MinimumLength(int32_t id) {
  const Entry* e = FindEntry(id);
  return e ? e->minimum : -1;
}

// Returns false so that a handler can write "return Drop(...)": this becomes 0, the same result as
// for an unknown id.
bool CGameNotify::Drop(int32_t id, size_t length, const char* why) {
  if (log_) log_(Printf("notification %d dropped: %s (%zu bytes)", id, why, length));
  return false;
}

// Both limits apply: with 4 chairs 0 to 3 pass, and a host that reports more than kMaxSeats still
// gets only 0 to 7.
bool CGameNotify::ValidChair(int32_t chair) const {
  return chair >= 0 && chair < std::min(host_->GetChairCount(), kMaxSeats);
}

// The text ends at the first zero byte, at the limit or at the end of the data, whichever comes
// first, so the server need not send a terminator. An offset at or past the end gives an empty
// text.
std::string CGameNotify::TextAt(const uint8_t* data, size_t length, size_t offset, size_t limit) {
  if (!data || offset >= length) return {};
  const size_t n = std::min(length - offset, limit);
  const auto* begin = reinterpret_cast<const char*>(data + offset);
  return std::string(begin, strnlen(begin, n));
}

int CGameNotify::DispatchMessage(int32_t id, const uint8_t* data, int32_t length) {
  // A negative length has to be refused before the cast below, which would turn it into a huge
  // size and let it pass the minimum check.
  if (length < 0 || (length > 0 && !data)) {
    Drop(id, 0, "no data");
    return 0;
  }
  const auto n = static_cast<size_t>(length);
  const Entry* e = FindEntry(id);
  // An unknown id is not logged, unlike a message that is too short.
  if (!e) return 0;
  if (n < static_cast<size_t>(e->minimum)) {
    Drop(id, n, "shorter than its record");
    return 0;
  }
  return (this->*e->handler)(data, n);
}

// Keeps only the id, the length and the time, not the data; the second word stays 0.
// DispatchMessage does not call this, so whoever delivers messages has to.
void CGameNotify::SetLastMessage(int32_t id, const uint8_t*, int32_t length) {
  last_ = {id, 0, length, static_cast<int32_t>(platform::TickCount())};
}

void CGameNotify::LeaveNotice(const std::string& text, int seconds) {
  // Without a main window the notice is dropped silently.
  if (host_->HasMainWindow()) host_->ShowLeaveNotice(text, seconds, 1, "");
}

// ---- handlers ----------------------------------------------------------------------

int CGameNotify::OnPlayerCalled(const uint8_t* d, size_t n) {
  const int32_t caller = W(d, n, 0), called = W(d, n, 16);
  host_->AddSystemText(Printf(" %s呼叫 <c=%d>%s\n", host_->GetUserDisplayName(caller).c_str(), 32768,
                              host_->GetUserDisplayName(called).c_str()));
  // Everyone sees the call as text, but the sound plays only for the user who is called.
  if (called == host_->GetUserID())
    if (GameFrameNotifyLink* f = Frame()) f->PlaySound("SndAhoo");
  return 1;
}

int CGameNotify::OnChatMessage(const uint8_t* d, size_t n) {
  host_->SendEvent("SubSystem", EVENT_CHAT_MESSAGE, 0, d, n);
  return 1;
}

int CGameNotify::OnExitRequest(const uint8_t* d, size_t n) {
  if (GameFrameNotifyLink* f = Frame()) f->OnExitRequest(d, n);
  return 1;
}

int CGameNotify::OnExitAnswer(const uint8_t* d, size_t n) {
  const int32_t answerer = W(d, n, 0), asker = W(d, n, 16), answer = W(d, n, 20);
  host_->AddSystemText(Printf(" <c=%d>%s%s%s的退出请求 \r\n", 2906200, host_->GetUserName(answerer).c_str(),
                              answer ? "答应" : "拒绝", host_->GetUserName(asker).c_str()));
  // A refusal clears the tick of the exit request; an agreement leaves it as it is.
  if (!answer) host_->SetExitRequestTick(0);
  return 1;
}

int CGameNotify::OnServerMessageBox(const uint8_t* d, size_t n) {
  host_->ShowMessageBox(TextAt(d, n, 0));
  return 1;
}

int CGameNotify::OnDisconnectOrder(const uint8_t*, size_t) {
  host_->ClearLeaveHandling();
  host_->HideWaitText();
  host_->CloseConnection();
  return 1;
}

int CGameNotify::OnPlayerLeave(const uint8_t* d, size_t n) {
  // While a game is being played, seat changes are ignored unless the room's 0x1000 bit is set.
  // OnPlayerEnter applies the same test, so keep the two alike.
  if (host_->IsGamePlaying() && !(host_->GetRoomConfig() & 0x1000)) return 1;
  const int32_t user = W(d, n, 0), chair = W(d, n, 4), table = W(d, n, 28), agreed = W(d, n, 32);
  if (!ValidChair(chair)) return Drop(211010, n, "chair out of range");
  int32_t recordTable = -1, recordChair = -1;
  bool lookOn = false;
  if (!host_->FindUser(user, &recordTable, &recordChair, &lookOn)) return 1;
  // The user's record must still name this table and chair, and as a player, not a looker. A late
  // notice about someone who has since moved would otherwise empty the wrong seat.
  if (recordTable != table || recordChair != chair || lookOn) return 1;
  // For a looker, the own chair is that of the watched player, so this departure ends the
  // watching. For a seated player it is their own leave, announced only when the others agreed.
  if (chair == host_->GetChairNO() && host_->HasMainWindow()) {
    if (host_->IsLookOn())
      host_->ShowLeaveNotice(Printf("%s 已经离开，旁观结束。", host_->GetUserDisplayName(user).c_str()), 10, 48,
                             "obf抱歉");
    else if (agreed)
      host_->ShowLeaveNotice("其他玩家同意您退出游戏！", 10, 48, "obf胜利");
  }
  if (host_->IsSeatTaken(chair)) {
    // The frame is told before the seat is cleared, so it can still look up who sat there. The
    // count is held at 0 or above.
    if (GameFrameNotifyLink* f = Frame()) f->NotifyUserLeave(chair);
    host_->ClearSeat(chair);
    host_->SetSeatCount(std::max(host_->GetSeatCount() - 1, 0));
  }
  return 1;
}

int CGameNotify::OnPlayerEnter(const uint8_t* d, size_t n) {
  if (host_->IsGamePlaying() && !(host_->GetRoomConfig() & 0x1000)) return 1;
  // A user id of zero or less names nobody; the message counts as handled.
  if (W(d, n, 0) <= 0) return 1;
  const int32_t chair = W(d, n, 16);
  // A chair past the seats would write past the seat records.
  if (!ValidChair(chair)) return Drop(211011, n, "chair out of range");
  // The count rises only when the chair was free, so a repeated enter or a replaced occupant is
  // not counted twice. The test has to come before ClearSeat because it asks about the previous
  // occupant.
  if (!host_->IsSeatTaken(chair)) host_->SetSeatCount(std::min(host_->GetSeatCount() + 1, host_->GetChairCount()));
  host_->ClearSeat(chair);
  host_->ApplyPlayerBlock(chair, d);
  // Comes last so that the frame finds the new player already in the seat.
  if (GameFrameNotifyLink* f = Frame()) f->NotifyUserEnter(chair);
  return 1;
}

int CGameNotify::OnLookerLeave(const uint8_t* d, size_t n) {
  const int32_t user = W(d, n, 0);
  int32_t table = 0, chair = 0;
  bool lookOn = false;
  // Only asks whether the user is known; the table, chair and look-on values are not used.
  if (!host_->FindUser(user, &table, &chair, &lookOn)) return 1;
  if (GameFrameNotifyLink* f = Frame()) f->NotifyLookerLeave(user);
  return 1;
}

int CGameNotify::OnHallRelay(const uint8_t* d, size_t n) {
  host_->PostHallServerNotice(W(d, n, 0));
  return 1;
}

int CGameNotify::OnRandomTable(const uint8_t* d, size_t n) {
  const int32_t count = W(d, n, 8);
  // Checked before the cast, where a negative count would become a huge size.
  if (count < 0 || count > kMaxSeats) return Drop(211028, n, "player count out of range");
  // The player blocks start at 64 and whatever follows them goes to OnRandomTableDone, whose
  // result is returned. With 2 players the list ends at 64 + 272 = 336, so a 400-byte message
  // hands on 64 bytes.
  const size_t end = 64 + kPlayerBlock * static_cast<size_t>(count);
  if (end > n) return Drop(211028, n, "player list longer than the data");
  host_->SetPlayersFromList(d, n);
  if (GameFrameNotifyLink* f = Frame()) f->NotifyRandomTable();
  return OnRandomTableDone(d + end, n - end);
}

int CGameNotify::OnPlayersUpdate(const uint8_t* d, size_t n) {
  const int32_t count = W(d, n, 0);
  // Entries start at 20 and take 52 bytes each, so 2 entries need 124 bytes. The count has no
  // limit of its own; only the data bounds it.
  if (count < 0 || 20 + kPlayerEntry * static_cast<size_t>(count) > n)
    return Drop(211030, n, "entry count past the data");
  for (int32_t i = 0; i < count; ++i) {
    const size_t at = 20 + kPlayerEntry * static_cast<size_t>(i);
    int32_t table = 0, chair = 0;
    bool lookOn = false;
    const int32_t user = W(d, n, at);
    // An entry for an unknown user is skipped and the rest are still applied.
    if (!host_->FindUser(user, &table, &chair, &lookOn)) continue;
    // The text is limited to 15 bytes so that an unterminated one does not run on into the next
    // entry.
    host_->UpdateUserValues(user, W(d, n, at + 8), W(d, n, at + 12), W(d, n, at + 16), TextAt(d, n, at + 20, 15));
  }
  return 1;
}

int CGameNotify::OnSilverShort(const uint8_t* d, size_t n) {
  LeaveNotice(Printf("%s的银子不够了，这一桌游戏结束。", host_->GetUserName(W(d, n, 0)).c_str()), 5);
  return 1;
}

int CGameNotify::OnChairEmpty(const uint8_t*, size_t) {
  LeaveNotice("有玩家未入座，游戏结束。", 5);
  return 1;
}

int CGameNotify::OnScoreShort(const uint8_t* d, size_t n) {
  LeaveNotice(Printf("%s的积分不够了，这一桌游戏结束。", host_->GetUserName(W(d, n, 0)).c_str()), 5);
  return 1;
}

int CGameNotify::OnScoreOver(const uint8_t* d, size_t n) {
  LeaveNotice(Printf("%s的积分超出限制，这一桌游戏结束。", host_->GetUserName(W(d, n, 0)).c_str()), 5);
  return 1;
}

int CGameNotify::OnUserBoutsOver(const uint8_t* d, size_t n) {
  // The word at 0 names the user and the one at 12 is the limit shown in the text.
  LeaveNotice(Printf("%s的总局数超出限制(%d局)，这一桌游戏结束。", host_->GetUserName(W(d, n, 0)).c_str(),
                     W(d, n, 12)),
              30);
  return 1;
}

int CGameNotify::OnTableBoutsOver(const uint8_t* d, size_t n) {
  LeaveNotice(Printf("这一桌的局数超出限制(%d局)，游戏结束。", W(d, n, 8)), 30);
  return 1;
}

// Start times lie from 28 and end times from 60, with room for 8 words each (28 + 32 = 60). A
// count of 0 is valid and leaves only the closing sentence.
int CGameNotify::OnOpenHours(const uint8_t* d, size_t n) {
  const int32_t count = W(d, n, 8);
  if (count < 0 || count > kMaxPeriods) return Drop(211137, n, "period count out of range");
  // Checking the end times is enough, as the start times lie before them. Three periods need 60 +
  // 12 = 72 bytes.
  if (count > 0 && 60 + 4 * static_cast<size_t>(count) > n) return Drop(211137, n, "periods past the data");
  std::string text;
  if (count > 0) {
    text = "下列时间段开放：\r\n\r\n";
    for (int32_t i = 0; i < count; ++i) {
      const int32_t start = W(d, n, 28 + 4 * static_cast<size_t>(i)), end = W(d, n, 60 + 4 * static_cast<size_t>(i));
      // A time is hour * 100 + minute: 930 prints as 9 and 30, 2205 as 22 and 05.
      text += Printf("%d点%02d分 ~ %d点%02d分\r\n", start / 100, start % 100, end / 100, end % 100);
    }
  }
  text += "已超出限定时间，不能继续游戏。";
  LeaveNotice(text, 60);
  return 1;
}

int CGameNotify::OnServerTip(const uint8_t* d, size_t n) {
  LeaveNotice(TextAt(d, n, 8), 60);
  return 1;
}

int CGameNotify::OnKnockoutRound(const uint8_t* d, size_t n) {
  const int32_t count = W(d, n, 12);
  if (count < 0 || count > kMaxSeats) return Drop(211150, n, "player count out of range");
  // Four players need 244 + 4 * 288 = 1396 bytes. The whole list must be present before the host
  // reads it.
  if (kTableHeader + kServerPlayer * static_cast<size_t>(count) > n) return Drop(211150, n, "players past the data");
  // When the host does not accept the table, neither the frame nor the playing state is touched.
  if (host_->OnTableInfo(d, n)) {
    if (GameFrameNotifyLink* f = Frame()) f->OnKnockoutRound();
    host_->SetGamePlaying();
  }
  return 1;
}

int CGameNotify::OnRankingList(const uint8_t* d, size_t n) {
  // The entries that the data holds, at most 100.
  const int entries = static_cast<int>(std::min<size_t>((n - kRankingHead) / kRankingEntry, kMaxRanking));
  host_->StoreRanking(d, n, entries);
  return 1;
}

int CGameNotify::OnMatchEnd(const uint8_t* d, size_t n) {
  // The state changes first, so the event's receiver and the frame already see the match as over.
  // OnMatchBegin keeps the same order with 500.
  host_->SetMatchState(600);
  host_->SendEvent("SubSystem", EVENT_MATCH_OVER, 0, nullptr, 0);
  if (GameFrameNotifyLink* f = Frame()) f->QueueMatchEnd(d, n);
  return 1;
}

int CGameNotify::OnMatchResult(const uint8_t* d, size_t n) {
  if (GameFrameNotifyLink* f = Frame()) f->QueueMatchResult(d, n);
  return 1;
}

int CGameNotify::OnMatchBegin(const uint8_t* d, size_t n) {
  host_->SetMatchState(500);
  if (GameFrameNotifyLink* f = Frame()) f->OnMatchBegin(d, n);
  return 1;
}

int CGameNotify::OnRoomMessage(const uint8_t* d, size_t n) {
  host_->SendEvent("SubSystem", EVENT_SYSTEM_CHAT, 0, d, n);
  return 1;
}

int CGameNotify::OnMatchSystemCancel(const uint8_t*, size_t) {
  if (GameFrameNotifyLink* f = Frame()) f->ShowSystemCancel();
  return 1;
}

int CGameNotify::OnSignUpOk(const uint8_t*, size_t) {
  if (GameFrameNotifyLink* f = Frame()) f->OnSignUpOk();
  return 1;
}

int CGameNotify::OnWithdrawOk(const uint8_t*, size_t) {
  if (GameFrameNotifyLink* f = Frame()) f->OnWithdrawOk();
  return 1;
}

int CGameNotify::OnSignUpFailed(const uint8_t* d, size_t n) {
  std::string text = TextAt(d, n, 16);
  // The server's reason is optional: when the byte at 16 is zero, a fixed text is shown instead.
  // OnWithdrawFailed works the same way.
  if (text.empty()) text = "报名失败,请重试!";
  if (GameFrameNotifyLink* f = Frame()) f->ShowSystemBoard(text, kWhite, 16);
  return 1;
}

int CGameNotify::OnWithdrawFailed(const uint8_t* d, size_t n) {
  std::string text = TextAt(d, n, 16);
  if (text.empty()) text = "退赛失败,请重试!";
  if (GameFrameNotifyLink* f = Frame()) f->ShowSystemBoard(text, kWhite, 16);
  return 1;
}

int CGameNotify::OnOutQuotaFull(const uint8_t* d, size_t n) {
  host_->AddSystemText(
      Printf(" <z=vq系统通知><c=255,s=240> 出局人数已满，本局结束后将等待其他桌结束确定前%d名晋级者。\r\n", W(d, n, 8)));
  return 1;
}

int CGameNotify::OnTablesRemaining(const uint8_t* d, size_t n) {
  if (GameFrameNotifyLink* f = Frame()) f->OnTablesRemaining(d, n);
  return 1;
}

int CGameNotify::OnGameTimeout(const uint8_t*, size_t) {
  host_->AddSystemText(" <z=vq系统通知>#r 游戏超时，本局结束!\r\n");
  return 1;
}

int CGameNotify::OnStatisticsRecord(const uint8_t* d, size_t n) {
  if (GameFrameNotifyLink* f = Frame()) f->ShowStatisticsRecord(d, n);
  return 1;
}

int CGameNotify::OnSignUpCount(const uint8_t* d, size_t n) {
  const int32_t count = W(d, n, 8);
  // The count travels in the event's parameter itself, without a record, and goes to both
  // children.
  host_->SendEvent("MainGame", EVENT_SIGNUP_COUNT, count, nullptr, 0);
  host_->SendEvent("SubSystem", EVENT_SIGNUP_COUNT, count, nullptr, 0);
  return 1;
}

int CGameNotify::OnSystemBoardText(const uint8_t* d, size_t n) {
  if (GameFrameNotifyLink* f = Frame()) f->ShowSystemBoard(TextAt(d, n, 24), kWhite, 16);
  return 1;
}

int CGameNotify::OnRankingUrl(const uint8_t* d, size_t n) {
  const std::string url = TextAt(d, n, 32, 255);
  host_->SetRankingUrl(url);
  // The length includes the terminating zero. The bytes belong to the local string, so a receiver
  // that keeps the address must copy it during the call.
  host_->SendEvent("SubSystem", EVENT_ADVERT_URL, 0, reinterpret_cast<const uint8_t*>(url.c_str()), url.size() + 1);
  return 1;
}

int CGameNotify::OnGameOverLink(const uint8_t* d, size_t n) {
  host_->CloseConnection();
  const std::string text = TextAt(d, n, 32);
  // Splits at the first bar only: "A|B|C" gives the message "A" and the link "B|C". Without a bar
  // the whole text is the link and the message stays empty.
  const size_t bar = text.find('|');
  const std::string message = bar == std::string::npos ? std::string() : text.substr(0, bar);
  const std::string link = bar == std::string::npos ? text : text.substr(bar + 1);
  host_->ShowLinkMessageBox(message, link, 1, 60, 1, "查看成绩", "退出");
  return 1;
}

int CGameNotify::OnPlayerResult(const uint8_t* d, size_t n) {
  // The host gets the raw record, of which only the minimum length has been checked; the same
  // holds for OnChairValue and OnTableChanged.
  host_->UpdatePlayerResult(d, n);
  return 1;
}

int CGameNotify::OnChairValue(const uint8_t* d, size_t n) {
  host_->UpdateChairValue(d, n);
  return 1;
}

int CGameNotify::OnTableChanged(const uint8_t* d, size_t n) {
  // The host's players are replaced before the frame is notified, so the frame reads the new
  // table.
  host_->SetPlayersFromTable(d, n);
  if (GameFrameNotifyLink* f = Frame()) f->NotifyTableChanged();
  return 1;
}

int CGameNotify::OnIdleTooLong(const uint8_t* d, size_t n) {
  const int32_t user = W(d, n, 0), chair = W(d, n, 4), bouts = W(d, n, 8);
  if (!ValidChair(chair)) return Drop(211800, n, "chair out of range");
  // Only the seated user whom the message names, by id and chair, sees the notice; for others it
  // counts as handled.
  if (host_->IsLookOn() || user != host_->GetUserID() || chair != host_->GetChairNO()) return 1;
  LeaveNotice(Printf("您已经连续%d局未参与本桌游戏了，请您换张桌子！", bouts), 5);
  return 1;
}

int CGameNotify::OnMemberNotice(const uint8_t* d, size_t n) {
  // The parameter and the record point to the same bytes. They belong to the caller of
  // DispatchMessage, so a receiver must not keep the address.
  host_->SendEvent("SubSystem", EVENT_MEMBER_AMULET, reinterpret_cast<intptr_t>(d), d, n);
  host_->SendEvent("MainGame", EVENT_MEMBER_AMULET, reinterpret_cast<intptr_t>(d), d, n);
  return 1;
}
