// This game's table logic: the Chinese Official rules on the mahjong table --
// server times, wall break, flower replacement, claim priorities and their
// arbitration, this game's hu forms, hand search and fan calculation, the
// settlement and the replay step stream.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "rules/mahjong_table.h"
#include "rules/zorp_fan.h"
#include "rules/zorp_records.h"

class CZorpTable : public CMahjongTable {
 public:
  static constexpr int kStepId = 229700;
  static constexpr int kStepIdsPerChair = 32;
  // A bout's replay steps are bounded; later steps are dropped whole.
  static constexpr size_t kMaxStepBytes = 4u << 20;

  // The 31 rule parameters of this game.
  static TableRuleParams GameParams();

  CZorpTable();
  explicit CZorpTable(const TableRuleParams& params);
  ~CZorpTable() override;

  void Reset(bool full) override;
  int GetTableDataSize() const override { return static_cast<int>(kZorpTableDataSize); }
  int FillTableData(std::span<uint8_t> record, int chair, int lookOn) override;
  int GetStartDataSize() const override { return static_cast<int>(kZorpStartDataSize); }
  int FillStartData(std::span<uint8_t> record, int chair, int lookOn) override;
  int GetResultDataSize() const override {
    return static_cast<int>(ZorpResult::kGameSize + PlayerHuRecord::kSize * chairCount_);
  }
  std::unique_ptr<GameResult> NewResultRecord() const override {
    return std::make_unique<ZorpResult>();
  }
  int FillResultData(GameResult& result, int a, int b) override;
  void PrepareBout() override;
  int OnBoutPrepared() override;
  int SettleScores(GameResult& result, int a, int b, std::span<int32_t> points) override;
  int IsBankerWinner(const GameResult& result, int word, int chair) override;
  int MakeAutoThrow(ThrowRequest& request) override;
  int CalcWallStart() override;
  void ShuffleWall() override;
  int IsWallComplete() const override;
  int OnThrow(int chair, const int* ids) override;
  // This game's tiles have the fixed identity of the tile model, whatever
  // another table constructed later installs in the kit.
  int GetSuitOfId(int id) const override { return GetTileSuitCallback(id, Opts()); }
  int GetRankOfId(int id) const override { return GetTileRankCallback(id, Opts()); }
  int CalcNextBanker(const GameResult& result) override;
  int PrepareHuCounts(int a, const TileCounts& source, int n, int b, TileCounts& out) override;
  int IsClaimTimeOver(int chair, uint32_t* elapsed) override;
  int IsThrowTimeOver(int word) override;
  int AreClaimsSettled(int chair) override;
  int CanClaimFrom(int chair, int thrower) override;
  int CheckPengRequest(const ClaimRequest& request) override;
  int CheckMnGangRequest(const ClaimRequest& request) override;
  int CheckPnGangRequest(const ClaimRequest& request) override;
  int IsHuClaimPending(const ClaimRequest& request) override;
  int CanOthersHu(const ClaimRequest& request) override;
  int CanOthersRobKong(const ClaimRequest& request) override;
  int ArbitrateClaims(int chair) override;
  int OnHua(const FlowerRequest& request) override;
  int CalcClaimOptions(int chair, int tile, HuResult& hu, int mask) override;
  int CanHuCounts(int chair, int tile, HuResult& hu, int kind) override;
  int CanHu(int chair, int tile, HuResult& hu, int kind) override;
  int FindBestHu(int chair, int tile, HuResult& hu, int kind) override;
  int CalcHuScore(int chair, int tile, HuResult& hu, int kind) override;
  int CalcExtraScores(GameResult& result, int a, int b, std::span<int32_t> points) override;
  int FindHuClaimers(const ClaimRequest& request, std::span<int32_t> out) override;
  int HookConcealed(int chair, int tile, HuResult& hu, int kind) override;
  int HookSingleTileLeft(int chair, int tile, HuResult& hu, int kind) override;

  // ---- this game's own operations ----
  virtual int FillPlayerHuRecord(int chair, PlayerHuRecord& out, const HuResult& hu);
  virtual int FindBestWinningTile(int chair, HuResult& hu);
  virtual int GetBankerStreakFactor() const { return 0; }
  virtual int CheckMultiHuClaim(const HuRequest& request);
  virtual int ReplaceFlowerAndDraw(int chair, int flower);
  virtual int SumFanTable(const HuResult& hu, int n) const { return CZorpFanCalc::SumFanTable(hu, n); }
  virtual int SumMultipliers(const HuResult& hu, int n) const {
    return CZorpFanCalc::SumMultipliers(hu, n);
  }
  virtual int GetClaimPriority(int claimer, int thrower, int claimBits) const;
  virtual void SetMinimumFans(int n) { minimumFans_ = n <= 0 ? 1 : n; }
  virtual int HookNoExposedMelds(int chair, int tile, HuResult& hu, int kind);
  virtual int IsRelayedMessageId(int id) const;
  virtual int IsSameUnit(const HuUnit& a, const HuUnit& b) const;
  virtual int RecordStep();
  virtual int GetRecordChairBytes() const { return chairCount_ * kStepIdsPerChair * 4; }
  // Inserts at the front of ids a random order of the ids 0 .. n + extra - 1
  // that IsExcludedTile lets through, at most n of them; returns how many.
  virtual int ShuffleTiles(std::vector<int>& ids, int n, int seed, int extra);
  virtual int IsExcludedTile(int /*id*/) const { return 0; }
  // The server settings file, "ZorpSvr.ini" beside the program.
  virtual std::string ServerSettingsPath() const;

  // What the fan calculation and the hand search read of a chair.
  ZorpChairState ChairState(int chair) const;

  const FanTable& Fans(int chair) const { return fans_[FanChair(chair)]; }
  int MinimumFans() const { return minimumFans_; }
  int Answered(int chair) const { return MjChair(chair) ? answered_[chair] : 0; }
  int RegisteredPriority(int chair) const { return MjChair(chair) ? priority_[chair] : 0; }
  // The replay steps appended so far.
  const std::vector<uint8_t>& Steps() const { return steps_; }

 protected:
  int FanChair(int chair) const { return chair >= 0 && chair < kChairs ? chair : 0; }
  // Registers the claimer's priority while a higher claim may still come;
  // gives 1 to wait, 0 when the wait is over (the registration withdrawn).
  int WaitForHigher(int claimer, int priority, uint32_t since);
  bool AnyHigherPriority(int claimer, int source, int priority) const;
  int64_t ElapsedSince(uint32_t tick) const;
  // The receiving chair's held ids (32, -1 after the last; all -1 for a looker-on).
  void PutOwnHand(std::span<uint8_t> record, size_t offset, int chair, int lookOn) const;

  int stopScore_ = 10000;
  std::array<int32_t, kChairs> answered_{};
  std::array<FanTable, kChairs> fans_{};
  std::array<int32_t, kChairs> priority_{};
  int minimumFans_ = 1;
  int resetWord_ = 0;
  std::vector<uint8_t> steps_;
};
