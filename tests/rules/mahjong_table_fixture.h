// A mahjong table that tests can lay out by hand: the wall in id order, hands
// written in the hand notation, the turn and the phase set directly.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "rules/hand_notation.h"
#include "rules/mahjong_table.h"

// The id of copy k of a tile value.
inline int IdOfValue(int value, int copy) {
  const int suit = value / 10, rank = value % 10;
  if (suit <= 2) return suit * 36 + copy * 9 + rank - 1;
  if (suit == 3) return 108 + copy * 7 + rank - 1;
  return 135 + rank;  // flowers: one copy each
}

// Hands by notation, each physical tile used once across the table.
class IdPool {
 public:
  std::vector<int> Take(const char* text) {
    std::vector<int> ids;
    for (int v : ParseHand(text).values) ids.push_back(IdOfValue(v, next_[v]++));
    return ids;
  }

 private:
  std::array<int, 64> next_{};
};

class TestMahjongTable : public CMahjongTable {
 public:
  explicit TestMahjongTable(const TableRuleParams& p = TableRuleParams{}) : CMahjongTable(p) {}

  // What a game's fan calculation would give a winning form (the mahjong
  // level itself scores 0).
  int formScore = 0;
  int CalcHuScore(int chair, int tile, HuResult& hu, int kind) override {
    CMahjongTable::CalcHuScore(chair, tile, hu, kind);
    return formScore;
  }

  // A wall of ids 0..143 in order with the hands dealt, the turn and status set.
  void Lay(const std::vector<std::vector<int>>& hands, int turn, int32_t status) {
    Reset(false);
    std::vector<int> ids(static_cast<size_t>(tileCount_));
    std::iota(ids.begin(), ids.end(), 0);
    BuildWall(ids);
    for (size_t c = 0; c < hands.size(); ++c)
      for (int id : hands[c]) TakeIntoHand(FindWallIndex(id), static_cast<int>(c));
    turnChair_ = turn;
    status_ = status;
    dealtCount_ = 53;
  }
  // The tile as thrown by chair (status out, owner chair, in its discards).
  void MarkThrown(int chair, int id) {
    wall_[FindWallIndex(id)] = WallTile{id, GetSuitOfId(id), GetRankOfId(id), WALL_OUT, chair, -1, 0};
    discards_[chair].push_back(id);
  }
  void SetOptions(uint32_t o) { options_ = o; }
  void SetStatusRaw(int32_t s) { status_ = s; }
  void SetTurn(int c) { turnChair_ = c; }
  void SetWallStart(int s) { wallStart_ = s; }
  void SetJoker1(int id) { joker1_ = id; }
  void SetNextHead(int p) { nextHead_ = p; }
  void SetDealtCount(int n) { dealtCount_ = n; }
  void SetBoutNumber(int b) { boutNumber_ = b; }
  void SetBaseScoreRaw(int b) { baseScore_ = b; }
  void SetWinner(int chair) { winnerChair_ = chair; winnerCount_ = 1; }
  void GivePengs(int giver, int claimer, int n) { givenPengs_[giver][claimer] = n; }
  void SetBankerRaw(int c) { banker_ = c; }
  void SetHuScore(int c, int v) { huScore_[c] = v; }
  void SetBoutModeRaw(int m) { boutMode_ = m; }
  void SetWinnerCount(int n) { winnerCount_ = n; }
  void AddPengUnit(int chair, const MeldUnit& u) { pengs_[chair].push_back(u); }
};

// Points ZORP_HOME at a fresh folder for the test's lifetime.
class ScopedHome {
 public:
  ScopedHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zorp-table-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir_ = pattern;
    EXPECT_FALSE(dir_.empty());
    setenv("ZORP_HOME", dir_.c_str(), 1);
  }
  ~ScopedHome() {
    unsetenv("ZORP_HOME");
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  const std::string& Dir() const { return dir_; }

 private:
  std::string dir_;
};

inline std::array<int, 64> ThrowIds(std::initializer_list<int> ids) {
  std::array<int, 64> a;
  a.fill(-1);
  size_t i = 0;
  for (int id : ids) a[i++] = id;
  return a;
}
