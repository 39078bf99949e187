// The notification dispatcher: every notification one byte short of its
// record, chairs outside the table and counts past the data are dropped with
// a log line and change nothing; well-formed notifications reach the records,
// the chat, the boxes and the frame object as their handlers say.
#include "session/game_notify.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Stores a little-endian word at a byte offset and grows the buffer with zeros when the word would
// not fit. A word inside the buffer leaves the length alone, which the length-sensitive cases rely
// on; writing at 60 into 60 bytes makes it 64.
void Put(Bytes& b, size_t at, int32_t v) {
  if (b.size() < at + 4) b.resize(at + 4, 0);
  platform::PutLeI32(b.data() + at, v);
}

// Turns the frame calls into strings in the order they arrive, so a test can compare the list or
// check that it stayed empty.
class FakeFrame : public GameFrameNotifyLink {
 public:
  std::vector<std::string> calls;
  void PlaySound(const std::string& name) override { calls.push_back("sound " + name); }
  void NotifyUserEnter(int chair) override { calls.push_back("enter " + std::to_string(chair)); }
  void NotifyUserLeave(int chair) override { calls.push_back("leave " + std::to_string(chair)); }
  void NotifyRandomTable() override { calls.push_back("random"); }
  void OnKnockoutRound() override { calls.push_back("knockout"); }
  void ShowSystemBoard(const std::string& text, uint32_t, int) override { calls.push_back("board " + text); }
};

// Holds the table state that the dispatcher reads and changes. Occupancy lives in seats, while
// seatCount is a separate number that moves through SetSeatCount, so tests check both to see that
// they stay in step.
class FakeHost : public GameNotifyHost {
 public:
  FakeFrame frame;
  bool playing = false;
  bool lookOn = false;
  uint32_t roomConfig = 0;
  std::map<int, int32_t> seats;  // chair -> user id
  int seatCount = 0;
  std::vector<std::string> chat, notices, links;
  int records = 0;  // calls that change a record
  int32_t GetUserID() override { return 501; }
  int GetChairNO() override { return 0; }
  bool IsLookOn() override { return lookOn; }
  bool IsGamePlaying() override { return playing; }
  uint32_t GetRoomConfig() override { return roomConfig; }
  GameFrameNotifyLink* GetGameFrame() override { return &frame; }
  void AddSystemText(const std::string& markup) override { chat.push_back(markup); }
  void ShowLeaveNotice(const std::string& text, int seconds, uint32_t flags, const std::string& face) override {
    notices.push_back(text + "|" + std::to_string(seconds) + "|" + std::to_string(flags) + "|" + face);
  }
  void ShowLinkMessageBox(const std::string& message, const std::string& link, int, int, uint32_t,
                          const std::string&, const std::string&) override {
    links.push_back(message + "#" + link);
  }
  std::string GetUserName(int32_t id) override { return id == 502 ? "bob" : ""; }
  // Scans the seats in ascending chair order, so a user id stored under two chairs is reported at
  // the lower one. A miss returns false and leaves the outputs unwritten.
  bool FindUser(int32_t id, int32_t* table, int32_t* chair, bool* look) override {
    for (const auto& [c, u] : seats)
      if (u == id) {
        *table = 1;
        *chair = c;
        *look = false;
        return true;
      }
    if (id == 900) {  // a looker-on's record
      *table = 1;
      *chair = 1;
      *look = true;
      return true;
    }
    return false;
  }
  bool IsSeatTaken(int chair) override { return seats.count(chair) != 0; }
  int GetSeatCount() override { return seatCount; }
  void SetSeatCount(int n) override { seatCount = n; }
  void ClearSeat(int chair) override {
    ++records;
    seats.erase(chair);
  }
  void ApplyPlayerBlock(int chair, const uint8_t* block) override {
    ++records;
    seats[chair] = platform::GetLeI32(block);
  }
  void UpdateUserValues(int32_t, int32_t, int32_t, int32_t, const std::string&) override { ++records; }
  void SetPlayersFromList(const uint8_t*, size_t) override { ++records; }
  bool OnTableInfo(const uint8_t*, size_t) override {
    ++records;
    return true;
  }
};

struct Fixture {
  FakeHost host;
  CGameNotify notify{&host};
  std::vector<std::string> log;
  Fixture() {
    // The logger holds the address of this fixture, so a Fixture must stay where it was built; a
    // copy would still log into the first one.
    notify.SetLogger([this](const std::string& line) { log.push_back(line); });
  }
};

const int32_t kIds[] = {201200, 201210, 201212, 201213, 210530, 211000, 211010, 211011, 211020, 211025,
                        211028, 211030, 211110, 211120, 211130, 211132, 211134, 211136, 211137, 211138,
                        211150, 211170, 211190, 211191, 211199, 211200, 211201, 211202, 211203, 211204,
                        211205, 211206, 211210, 211220, 211230, 211241, 211242, 211243, 211400, 211410,
                        211510, 211600, 211700, 211800, 211900};

TEST(GameNotify, ShortNotificationsAreDroppedWithALogLine) {
  for (int32_t id : kIds) {
    SCOPED_TRACE(id);
    const int minimum = CGameNotify::MinimumLength(id);
    // MinimumLength answers -1 for an id that is not handled, so a wrong entry in kIds stops the
    // test here.
    ASSERT_GE(minimum, 0);
    if (minimum == 0) continue;
    Fixture f;
    // The bytes end exactly where the record would need one more.
    const Bytes data(static_cast<size_t>(minimum - 1), 0x7F);
    EXPECT_EQ(f.notify.DispatchMessage(id, data.empty() ? nullptr : data.data(), minimum - 1), 0);
    ASSERT_EQ(f.log.size(), 1u);
    EXPECT_NE(f.log[0].find("notification " + std::to_string(id) + " dropped"), std::string::npos) << f.log[0];
    EXPECT_EQ(f.host.records, 0);
    EXPECT_TRUE(f.host.chat.empty());
    EXPECT_TRUE(f.host.notices.empty());
    EXPECT_TRUE(f.host.frame.calls.empty());
  }
  Fixture f;
  // A negative length must count as too short before it is turned into an unsigned size or the
  // null pointer is read.
  EXPECT_EQ(f.notify.DispatchMessage(211030, nullptr, -5), 0);
  EXPECT_EQ(f.log.size(), 1u);
  EXPECT_EQ(CGameNotify::MinimumLength(229160), -1);  // not the frame's
}

TEST(GameNotify, ChairsOutsideTheTableAndCountsPastTheDataAreDropped) {
  struct Case {
    int32_t id;
    size_t length;
    size_t at;  // the chair or count word
  };
  // The lengths are those the well-formed tests use for the same ids, so the chair word alone
  // causes the drop. It is at byte 4 in 211010 and 211800 and at byte 16 in 211011.
  const Case kChairs[] = {{211010, 36, 4}, {211011, 136, 16}, {211800, 12, 4}};
  // Seats run from 0 to 3, so 4 is the first chair outside. The negative values catch a check that
  // tests the upper bound alone.
  for (const Case& c : kChairs)
    for (int32_t chair : {4, 5, 8, 100, 255, -1, -2, INT32_MIN}) {
      SCOPED_TRACE(std::to_string(c.id) + " chair " + std::to_string(chair));
      Fixture f;
      // One taken seat makes the later size check work both ways: it fails if a chair is added and
      // if this one is cleared.
      f.host.seats[0] = 501;
      Bytes data(c.length, 0);
      Put(data, 0, 502);
      Put(data, c.at, chair);
      EXPECT_EQ(f.notify.DispatchMessage(c.id, data.data(), static_cast<int32_t>(data.size())), 0);
      EXPECT_EQ(f.log.size(), 1u);
      EXPECT_EQ(f.host.records, 0);
      EXPECT_EQ(f.host.seats.size(), 1u);
      EXPECT_TRUE(f.host.frame.calls.empty());
    }
  // A count can fail in two ways besides being negative. The bytes may run out: 211137 keeps its
  // closing times from byte 60, so 8 periods need 92 bytes and get 88. Or the count may pass eight
  // although the bytes suffice: nine records of 211028 need 64 + 9 * 136 = 1288 of the 2000 given.
  const struct {
    int32_t id;
    size_t length;
    size_t at;
    int32_t count;
  } kCounts[] = {
      {211030, 20 + 52, 0, 2},   {211030, 200, 0, 1000000}, {211030, 200, 0, -1},
      {211137, 100, 8, 9},       {211137, 60 + 4 * 7, 8, 8}, {211137, 100, 8, -3},
      {211028, 64 + 136, 8, 2},  {211028, 2000, 8, 9},       {211150, 244 + 288, 12, 2},
      {211150, 5000, 12, 9},     {211150, 5000, 12, -1},
  };
  for (const auto& c : kCounts) {
    SCOPED_TRACE(std::to_string(c.id) + " count " + std::to_string(c.count));
    Fixture f;
    Bytes data(c.length, 0);
    Put(data, c.at, c.count);
    EXPECT_EQ(f.notify.DispatchMessage(c.id, data.data(), static_cast<int32_t>(data.size())), 0);
    EXPECT_EQ(f.log.size(), 1u);
    EXPECT_EQ(f.host.records, 0);
    EXPECT_TRUE(f.host.notices.empty());
  }
}

TEST(GameNotify, PlayersEnterAndLeaveTheSeats) {
  Fixture f;
  Bytes block(136, 0);
  Put(block, 0, 502);
  Put(block, 16, 3);
  EXPECT_EQ(f.notify.DispatchMessage(211011, block.data(), 136), 1);
  EXPECT_EQ(f.host.seats.at(3), 502);
  EXPECT_EQ(f.host.seatCount, 1);
  EXPECT_EQ(f.host.frame.calls, std::vector<std::string>{"enter 3"});

  // While a bout runs (and the room does not allow it) nothing changes.
  f.host.playing = true;
  Put(block, 16, 2);
  f.notify.DispatchMessage(211011, block.data(), 136);
  EXPECT_EQ(f.host.seats.count(2), 0u);
  // This bit lets players enter during a bout. Chair 3 still holds 502, since the fake does not
  // move users, so the same id now sits twice and the count is 2.
  f.host.roomConfig = 0x1000;
  f.notify.DispatchMessage(211011, block.data(), 136);
  EXPECT_EQ(f.host.seats.count(2), 1u);
  EXPECT_EQ(f.host.seatCount, 2);

  // A looker-on's record does not leave through 211010.
  Bytes leave(36, 0);
  Put(leave, 0, 900);
  Put(leave, 4, 1);
  // This word stays set in the next record too, which is accepted for 502, so it is not what holds
  // this one back.
  Put(leave, 28, 1);
  f.notify.DispatchMessage(211010, leave.data(), 36);
  EXPECT_EQ(f.host.seatCount, 2);
  Put(leave, 0, 502);
  Put(leave, 4, 2);
  f.notify.DispatchMessage(211010, leave.data(), 36);
  EXPECT_EQ(f.host.seats.count(2), 0u);
  EXPECT_EQ(f.host.seatCount, 1);
  // Refusals by rule, such as entering during a bout, are silent, unlike the drops of malformed
  // records.
  EXPECT_TRUE(f.log.empty());
}

TEST(GameNotify, TextsAndBoxes) {
  Fixture f;
  Bytes hours(60, 0);
  f.notify.DispatchMessage(211137, hours.data(), 28);  // no periods: the record ends at their start
  // The count is at byte 8; opening times start at 28 and closing times at 60, with room for eight
  // words between. A time is hour * 100 + minute, so 930 reads 9:30 and 2105 reads 21:05.
  Put(hours, 8, 1);
  Put(hours, 28, 930);
  Put(hours, 60, 2105);
  f.notify.DispatchMessage(211137, hours.data(), 64);
  ASSERT_EQ(f.host.notices.size(), 2u);
  EXPECT_EQ(f.host.notices[0], "已超出限定时间，不能继续游戏。|60|1|");
  EXPECT_EQ(f.host.notices[1], "下列时间段开放：\r\n\r\n9点30分 ~ 21点05分\r\n已超出限定时间，不能继续游戏。|60|1|");

  Bytes link(32, 0);
  const std::string whole = "http://example.invalid/score";
  link.insert(link.end(), whole.begin(), whole.end());
  link.push_back(0);
  f.notify.DispatchMessage(211410, link.data(), static_cast<int32_t>(link.size()));
  ASSERT_EQ(f.host.links.size(), 1u);
  EXPECT_EQ(f.host.links[0], "#" + whole);

  // Idle for too long: only the own chair, only when playing.
  Bytes idle(12, 0);
  // The three calls change one condition at a time: chair 1 is not the host's chair 0, then chair
  // 0 while looking on, then chair 0 as a player. The last alone adds a notice, with the 3 from
  // byte 8 in its text.
  Put(idle, 0, 501);
  Put(idle, 4, 1);
  Put(idle, 8, 3);
  f.notify.DispatchMessage(211800, idle.data(), 12);
  EXPECT_EQ(f.host.notices.size(), 2u);
  Put(idle, 4, 0);
  f.host.lookOn = true;
  f.notify.DispatchMessage(211800, idle.data(), 12);
  EXPECT_EQ(f.host.notices.size(), 2u);
  f.host.lookOn = false;
  f.notify.DispatchMessage(211800, idle.data(), 12);
  ASSERT_EQ(f.host.notices.size(), 3u);
  EXPECT_EQ(f.host.notices[2], "您已经连续3局未参与本桌游戏了，请您换张桌子！|5|1|");

  // An exit answer: the names, then the answer.
  Bytes answer(24, 0);
  // The player who answers is at byte 0 and the one who asked at byte 16. The fake has no name for
  // 501, so the second name is blank in the expected text.
  Put(answer, 0, 502);
  Put(answer, 16, 501);
  f.notify.DispatchMessage(201213, answer.data(), 24);
  ASSERT_EQ(f.host.chat.size(), 1u);
  EXPECT_EQ(f.host.chat[0], " <c=2906200>bob拒绝的退出请求 \r\n");

  // A text without its end stays inside the data.
  Bytes tip(9, 'x');
  // The text starts at byte 8, so one "x" of the nine bytes is left, and reading must stop at the
  // given length for want of a terminator.
  f.notify.DispatchMessage(211138, tip.data(), 9);
  EXPECT_EQ(f.host.notices.back(), "x|60|1|");
  EXPECT_TRUE(f.log.empty());

  f.notify.SetLastMessage(211138, tip.data(), 9);
  EXPECT_EQ(f.notify.LastMessage()[0], 211138);
  EXPECT_EQ(f.notify.LastMessage()[2], 9);
}

}  // namespace
