// The result and settings boards as scene objects on the real skin. The
// result board's fan rows and total are compared with what tools/fancalc
// prints for the same hand (a table of hands: fans counted once per
// occurrence, a thirteen-orphans hand, seven pairs, self-drawn and thrown
// wins); a drawn hand shows the base fan; a player row switches the fans.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_result_board.h"
#include "game/result_list_item.h"
#include "game/result_list_view.h"
#include "engine/sprite_object.h"
#include "mahjong/mahjong_data.h"
#include "platform/bytes.h"
#include "platform/text.h"
#include "rules/zorp_fan.h"
#include "rules/zorp_fan_query.h"
#include "rules/zorp_records.h"
#include "ui/button_object.h"
#include "ui/support/ui_scene.h"

namespace {

std::string Pack(const char* name) { return std::string(ZORP_BINARY_DIR) + "/app/skins/" + name; }

struct FanLine {
  int fan = 0;
  std::string name;  // GBK, as the board holds it
  int entry = 0;
};

// What the fan calculator prints for the hand: its fan lines and score.
std::vector<FanLine> RunFancalc(const std::string& hand, int* score) {
  const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + std::string(ZORP_BINARY_DIR) + "/tools/fancalc/fancalc " + hand;
  std::vector<FanLine> lines;
  *score = -1;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return lines;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) {
    std::istringstream in(buf);
    FanLine l;
    std::string first;
    in >> first;
    if (first == "score") {
      in >> *score;
    } else if (!first.empty() && std::isdigit(static_cast<unsigned char>(first[0]))) {
      l.fan = std::stoi(first);
      in >> l.name >> l.entry;
      l.name = platform::Utf8ToGbk(l.name);
      lines.push_back(l);
    }
  }
  ::pclose(p);
  return lines;
}

// A result record of a won hand: the winner's fan table and the fan names.
std::vector<uint8_t> WinRecord(const ZorpScoreReport& r, int winner, int thrower) {
  std::vector<uint8_t> b(kResultRecordBytes, 0);
  platform::PutLeI32(b.data() + kResultWinnerChair, winner);
  platform::PutLeI32(b.data() + kResultLoserChair, thrower);
  for (int c = 0; c < 4; ++c) {
    const int32_t change = c == winner ? 3 * r.score : -r.score;
    platform::PutLeI32(b.data() + 160 + 4 * static_cast<size_t>(c), change);
    platform::PutLeI32(b.data() + 192 + 4 * static_cast<size_t>(c), 10 * change);
  }
  platform::PutLeI32(b.data() + 416, 1200);
  const std::string names = JoinFanNames();
  std::memcpy(b.data() + kResultFanNames, names.data(), std::min(names.size(), size_t{1023}));
  for (int n = 0; n < FAN_SLOTS; ++n)
    platform::PutLeI32(b.data() + kResultFanPoints + 4 * static_cast<size_t>(n), r.fans[static_cast<size_t>(n)]);
  // The four chairs' hu records follow, as the table writes them.
  b.resize(kResultRecordBytes + 4 * PlayerHuRecord::kSize, 0);
  PlayerHuRecord::From(winner, r.result)
      .WriteTo(std::span<uint8_t>(b).subspan(kResultRecordBytes + PlayerHuRecord::kSize * static_cast<size_t>(winner)));
  return b;
}

class Boards : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* pack : {"frame.obr", "gameresult.obr"})
      ASSERT_GT(scene_.Root()->LoadResourcePack(Pack(pack).c_str()), 0) << pack;
    mainGame_ = scene_.Add(new ui_test::Recorder);
    mainGame_->SetName("MainGame");
    board_ = new CGameResultBoard;
    board_->SetPlayers({[](int c) { return "玩家" + std::to_string(c); }, [](int) { return 0; }, [] { return 1; }});
    scene_.Add(board_);
    ASSERT_TRUE(board_->IsRegistered());
  }
  std::vector<std::pair<std::string, int>> FanRows() {
    std::vector<std::pair<std::string, int>> rows;
    for (int i = 0; i < board_->FanList()->GetItemCount(); ++i) {
      CResultListItem* row = board_->FanList()->ResultRowAt(i);
      if (row) rows.push_back({row->Fan().name, row->Fan().count});
    }
    return rows;
  }
  ui_test::UiScene scene_{1024, 768};
  ui_test::Recorder* mainGame_ = nullptr;
  CGameResultBoard* board_ = nullptr;
};

TEST_F(Boards, ResultFansAndTotalEqualTheFanCalculator) {
  struct Case {
    const char* hand;
    int winner, thrower;
  } cases[] = {
      {"hand=123m456m789m123p5p win=5p by=self", 2, -1},
      {"hand=111m222m333m44p55p win=5p", 0, 3},
      {"hand=11m22m33m44p55p66s7s win=7s", 3, 1},
      {"hand=111z222z33z123m99m win=9m seat=S", 1, 0},
      {"hand=1m9m1s9s1p9p1z2z3z4z5z6z7z win=1m by=self", 0, -1},
      {"hand=111m123m234m444m9s win=9s", 2, 0},
      {"hand=222m444p666s88s99s win=9s", 1, 2},
  };
  // Fans that count once per occurrence show how often, by their unit.
  const auto unit = [](int fan) { return fan == 64 || fan == 65 ? 2 : fan == 73 ? 1 : 0; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hand);
    int score = 0;
    const std::vector<FanLine> want = RunFancalc(c.hand, &score);
    ASSERT_FALSE(want.empty()) << "fancalc printed no fans";
    const ZorpScoreReport report = ScoreZorpHand(std::string_view(c.hand));
    ASSERT_TRUE(report.hu);
    const std::vector<uint8_t> record = WinRecord(report, c.winner, c.thrower);
    board_->SetResult(record.data(), record.size());
    const auto rows = FanRows();
    ASSERT_EQ(rows.size(), want.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      std::string name = want[i].name;
      if (unit(want[i].fan) && want[i].entry > unit(want[i].fan)) name += "x" + std::to_string(want[i].entry / unit(want[i].fan));
      EXPECT_EQ(rows[i].first, name) << "fan " << want[i].fan;
      EXPECT_EQ(rows[i].second, want[i].entry) << "fan " << want[i].fan;
    }
    EXPECT_EQ(board_->Model().TotalText(), std::to_string(score) + "番");
    // The player rows: the winner's part, the thrower's, the others none.
    for (int chair = 0; chair < 4; ++chair) {
      const CResultListItem* row = board_->PlayerList()->ResultRowAt(chair);
      ASSERT_NE(row, nullptr);
      const std::string& status = row->Player().status;
      EXPECT_EQ(status, chair == c.winner ? (c.thrower < 0 ? "自摸" : "胡") : chair == c.thrower ? "点炮" : "") << chair;
      EXPECT_EQ(row->Player().score, chair == c.winner ? 3 * score : -score);
    }
    // Another player's row shows the base fan only; the winner's again its fans.
    EventRecord e;
    EventRecord* press = MakeEventRecord(
        &e, board_->PlayerList()->GetId(), EVENT_ROW_SELECT,
        reinterpret_cast<std::intptr_t>(static_cast<COptionItem*>(board_->PlayerList()->ResultRowAt((c.winner + 1) % 4))), 0);
    board_->PlayerList()->OnEvent(press);
    ASSERT_EQ(FanRows().size(), 1u);
    EXPECT_EQ(FanRows()[0], std::make_pair(std::string("底番"), 8));
    press->param1 = reinterpret_cast<std::intptr_t>(static_cast<COptionItem*>(board_->PlayerList()->ResultRowAt(c.winner)));
    board_->PlayerList()->OnEvent(press);
    EXPECT_EQ(FanRows().size(), want.size());
  }
}

TEST_F(Boards, DrawnHandShowsTheOwnChairWithTheBaseFan) {
  std::vector<uint8_t> record(kResultRecordBytes, 0);
  platform::PutLeI32(record.data() + kResultWinnerChair, -1);
  platform::PutLeI32(record.data() + kResultLoserChair, -1);
  const std::string names = JoinFanNames();
  std::memcpy(record.data() + kResultFanNames, names.data(), std::min(names.size(), size_t{1023}));
  board_->SetResult(record.data(), record.size());
  EXPECT_EQ(board_->Model().ShownChair(), 1);
  EXPECT_EQ(board_->Model().Icon(), ResultIcon::kStandoff);
  ASSERT_EQ(FanRows().size(), 1u);
  EXPECT_EQ(FanRows()[0], std::make_pair(std::string("底番"), 8));
  for (int chair = 0; chair < 4; ++chair) EXPECT_TRUE(board_->PlayerList()->ResultRowAt(chair)->Player().status.empty());
  // The own row has the hover look; the close button tells "MainGame".
  EXPECT_EQ(board_->PlayerList()->ResultRowAt(1)->GetRow()->GetFrame(), CResultListItem::kFrameHoverRow);
  ASSERT_NE(board_->CloseButton(), nullptr);
  EXPECT_EQ(board_->CloseButton()->GetClickEvent().target, mainGame_->GetId());
  EXPECT_EQ(board_->CloseButton()->GetClickEvent().code, 80001134);
  // A short record reads as zeros past its end (the dispatcher refuses one
  // anyway): chair 0 won with no fans, and nothing is read beyond it.
  std::vector<uint8_t> shortRecord(100, 0xFF);
  board_->SetResult(shortRecord.data(), shortRecord.size());
  EXPECT_EQ(board_->Model().Winner(), 0);
  EXPECT_TRUE(FanRows().empty());
  board_->SetResult(nullptr, 0);
  EXPECT_EQ(board_->Model().FanTotal(), 0);
}

}  // namespace
