// The result board's content for a win on a throw, a self-drawn win and a
// drawn hand, the fans counted per occurrence, a row click; the settings
// board's coupled boxes, OK and cancel.
#include <gtest/gtest.h>

#include <cstring>

#include "game/result_board_model.h"
#include "game/settings_board_model.h"
#include "mahjong/mahjong_data.h"
#include "platform/bytes.h"

namespace {

class ResultRecord {
 public:
  std::vector<uint8_t> b = std::vector<uint8_t>(kResultRecordBytes, 0);
  void Put(size_t at, int32_t v) { platform::PutLeI32(b.data() + at, v); }
  void Fan(int n, int32_t points) { Put(kResultFanPoints + 4 * static_cast<size_t>(n), points); }
  void Names(const std::string& joined) { std::memcpy(b.data() + kResultFanNames, joined.data(), joined.size()); }
};

std::string Name(int chair) { return "player" + std::to_string(chair); }

// Fan 0 the base fan, then names up to 73; the ones tested are named.
std::string FanNames() {
  std::string s;
  for (int n = 0; n < 74; ++n) {
    if (n) s += "|";
    if (n == 0) s += "基本分";
    else if (n == 64) s += "四归一";
    else if (n == 65) s += "双同刻";
    else if (n == 73) s += "幺九刻";
    else if (n == 12) s += "清一色";
    else s += "f" + std::to_string(n);
  }
  return s;
}

TEST(ResultBoard, WinOnAThrowListsFansWithCountsAndParts) {
  ResultRecord r;
  r.Names(FanNames());
  r.Put(536, 2);  // winner
  r.Put(532, 1);  // thrower
  for (int c = 0; c < 4; ++c) {
    r.Put(160 + 4 * c, (c == 2 ? 30 : -10));
    r.Put(192 + 4 * c, (c == 2 ? 300 : -100));
  }
  r.Put(416, 250);
  r.Fan(12, 24);
  r.Fan(64, 4);  // 四归一 twice
  r.Fan(65, 2);  // 双同刻 once: no multiplier
  r.Fan(73, 3);  // 幺九刻 three times
  ResultBoardModel m;
  m.SetResult(r.b.data(), r.b.size(), 0, Name);
  EXPECT_EQ(m.ShownChair(), 2);
  EXPECT_EQ(m.MarkedRow(), 2);
  EXPECT_EQ(m.Icon(), ResultIcon::kHu);
  EXPECT_EQ(m.Players()[2].status, "胡");
  EXPECT_EQ(m.Players()[1].status, "点炮");
  EXPECT_EQ(m.Players()[0].status, "");
  EXPECT_EQ(m.Players()[3].name, "player3");
  EXPECT_EQ(m.Players()[2].silver, 300);
  EXPECT_EQ(m.Players()[0].score, -10);
  ASSERT_EQ(m.Fans().size(), 4u);
  EXPECT_EQ(m.Fans()[0].name, "清一色");
  EXPECT_EQ(m.Fans()[1].name, "四归一x2");
  EXPECT_EQ(m.Fans()[1].count, 4);
  EXPECT_EQ(m.Fans()[2].name, "双同刻");
  EXPECT_EQ(m.Fans()[3].name, "幺九刻x3");
  EXPECT_EQ(m.FanTotal(), 33);
  EXPECT_EQ(m.TotalText(), "33番");
  EXPECT_EQ(m.DepositText(), "250两");
  // Another player's row: the base fan only; the same row again changes nothing.
  EXPECT_TRUE(m.ShowChair(0));
  EXPECT_EQ(m.Icon(), ResultIcon::kNone);
  ASSERT_EQ(m.Fans().size(), 1u);
  EXPECT_EQ(m.Fans()[0].name, "基本分");
  EXPECT_EQ(m.FanTotal(), 8);
  EXPECT_FALSE(m.ShowChair(0));
  EXPECT_FALSE(m.ShowChair(7));
  EXPECT_EQ(m.MarkedRow(), 2);
}

TEST(ResultBoard, SelfDrawnWinAndDrawnHand) {
  ResultRecord r;
  r.Names(FanNames());
  r.Put(536, 3);
  r.Put(532, -1);
  r.Fan(12, 24);
  ResultBoardModel m;
  m.SetResult(r.b.data(), r.b.size(), 1, Name);
  EXPECT_EQ(m.Players()[3].status, "自摸");
  for (int c = 0; c < 3; ++c) EXPECT_EQ(m.Players()[c].status, "") << c;

  ResultRecord draw;
  draw.Names(FanNames());
  draw.Put(536, -1);
  draw.Put(532, -1);
  m.SetResult(draw.b.data(), draw.b.size(), 1, Name);
  EXPECT_EQ(m.ShownChair(), 1);
  EXPECT_EQ(m.MarkedRow(), 1);
  EXPECT_EQ(m.Icon(), ResultIcon::kStandoff);
  for (const ResultPlayerRow& p : m.Players()) EXPECT_EQ(p.status, "");
  ASSERT_EQ(m.Fans().size(), 1u);
  EXPECT_EQ(m.Fans()[0].count, 8);
  EXPECT_EQ(m.TotalText(), "8番");
}

TEST(ResultBoard, DamagedRecordsGiveDefaultsNotOverruns) {
  ResultBoardModel m;
  // Too short, winner out of range, no fan names at all.
  std::vector<uint8_t> shortRecord(540, 0);
  platform::PutLeI32(shortRecord.data() + 536, 9);
  m.SetResult(shortRecord.data(), shortRecord.size(), 2, nullptr);
  EXPECT_EQ(m.Winner(), -1);
  EXPECT_EQ(m.ShownChair(), 2);
  EXPECT_EQ(m.FanName(0), "");
  EXPECT_EQ(m.FanName(500), "");
  // A long player name is cut to its field.
  m.SetResult(nullptr, 0, 0, [](int) { return std::string(80, 'n'); });
  EXPECT_EQ(m.Players()[0].name.size(), 31u);
}

TEST(SettingsBoard, SoundBoxesAndKeepSilentFollowEachOther) {
  SettingsBoardModel m(GameSetValues{});
  m.OnEvent(EVENT_TOGGLE_SOUND_EFFECT);
  EXPECT_FALSE(m.Boxes().keepSilence);  // music still on
  m.OnEvent(EVENT_TOGGLE_BK_MUSIC);
  EXPECT_TRUE(m.Boxes().keepSilence);  // both off: silent
  m.OnEvent(EVENT_TOGGLE_KEEP_SILENCE);
  EXPECT_FALSE(m.Boxes().keepSilence);
  EXPECT_TRUE(m.Boxes().soundEffect);
  EXPECT_TRUE(m.Boxes().bkMusic);
  m.OnEvent(EVENT_TOGGLE_KEEP_SILENCE);
  EXPECT_FALSE(m.Boxes().soundEffect);
  EXPECT_FALSE(m.Boxes().bkMusic);
  m.OnEvent(EVENT_TOGGLE_SOUND_EFFECT);
  EXPECT_FALSE(m.Boxes().keepSilence);
  EXPECT_EQ(m.OnEvent(12345), SettingsBoardModel::Outcome::kNone);
}

TEST(SettingsBoard, CancelRestoresAllFiveAndOkWritesThem) {
  const GameSetValues start{};
  SettingsBoardModel m(start);
  for (int32_t code : {EVENT_TOGGLE_QUICK_CATCH, EVENT_TOGGLE_SOUND_EFFECT, EVENT_TOGGLE_BK_MUSIC,
                       EVENT_TOGGLE_REJECT_KANPAI})
    m.OnEvent(code);
  m.SetBox(EVENT_TOGGLE_KEEP_SILENCE, false);
  EXPECT_FALSE(m.Boxes() == start);
  EXPECT_EQ(m.OnEvent(EVENT_SETBOARD_CANCEL), SettingsBoardModel::Outcome::kCancelled);
  EXPECT_TRUE(m.Boxes() == start);
  m.OnEvent(EVENT_TOGGLE_QUICK_CATCH);
  EXPECT_EQ(m.OnEvent(EVENT_SETBOARD_OK), SettingsBoardModel::Outcome::kApplied);
  EXPECT_TRUE(m.Current().quickCatch);
  m.OnEvent(EVENT_SETBOARD_CANCEL);
  EXPECT_TRUE(m.Boxes().quickCatch);  // cancel goes back to what OK wrote
}

}  // namespace
