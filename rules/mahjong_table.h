// The mahjong level of the table logic, shared by every mahjong game of the
// platform: rule parameters, the wall and its records, dice, deal, draws from
// both ends, jokers and flowers, the throw with every chair's claim options,
// claim checks and their time windows, melds, the hu claim with its best-form
// search and hooks, banker bids and rotation, and the mahjong settlement steps.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "rules/game_table.h"
#include "rules/hu_result.h"
#include "rules/tile.h"

// The 31 rule parameters of a table (defaults: this game's values).
struct TableRuleParams {
  int tableNumber = -1;
  int stake = -1;
  int levelUnit = 1;
  int chairCount = 4;
  // The default 0x80003000 contains 0x1000 and 0x2000, so kOptRobAdded and kOptRobConcealed are on
  // unless a game clears them. The other options given as plain numbers below, such as
  // kOptMultiWin 0x40000 and kOptPaysAll 0x80000, are off.
  uint32_t options = 0x80003000u;
  int spare = 0;
  int unused7 = 3;
  int tileCount = 144;
  int copies = 4;
  // Not the same quantity as CMahjongTable::kHandSlots, which is a fixed 6; this one is a
  // per-table parameter.
  int handSlots = 32;
  int spare11 = 0;
  int valueRange = 49;
  int suitMultiplier = 10;
  int valueRange2 = 49;
  int unused15 = 0;
  int throwSeconds = 15;
  // The largest signed 32-bit value, so adding even 1 to it in int arithmetic would overflow.
  int rule17 = 0x7fffffff;
  int rule18 = 2;
  int highBid = 400;
  int lowBid = 0;
  // Lies between lowBid and highBid; a game that changes one of the three should keep that order.
  int defaultBid = 100;
  // Whole seconds. DecisionWindowMs turns them into milliseconds, so 4 gives a window of 4000
  // before any deduction.
  int claimSeconds = 4;
  int rule23 = 100;
  uint32_t huRules = 0x10107037u;
  uint32_t ruleWord2 = 0;
  // The initializer runs for each TableRuleParams that is built without its own callbacks, so the
  // default set is fetched again each time.
  RulesKitCallbacks callbacks = DefaultRulesKitCallbacks();
};

// Status bits of the mahjong level.
inline constexpr int32_t kMjBidding = 0x10;
// Each status is a single bit of its own, so several can be set together and tested with one mask:
// 0x20 | 0x40 | 0x80 = 0xe0 matches a table that has just seen a chi, a peng or a kong.
inline constexpr int32_t kMjAfterChi = 0x20;
inline constexpr int32_t kMjAfterPeng = 0x40;
inline constexpr int32_t kMjAfterKong = 0x80;
inline constexpr int32_t kMjMustThrow = 0x100;
inline constexpr int32_t kMjStatus200 = 0x200;
inline constexpr int32_t kMjThrown = 0x400;
inline constexpr int32_t kMjClaimsLocked = 0x1000000;
// The rob bits are separate too; 0x2000000 | 0x4000000 = 0x6000000 asks for either kind of robbed
// kong in one test.
inline constexpr int32_t kMjRobAdded = 0x2000000;
inline constexpr int32_t kMjRobConcealed = 0x4000000;
inline constexpr int32_t kMjRob8000000 = 0x8000000;

// Options bits the mahjong level reads.
inline constexpr uint32_t kOptJokers = KIT_OPT_JOKERS;
inline constexpr uint32_t kOptJokerNext = 0x2;
inline constexpr uint32_t kOptSubstitute = KIT_OPT_SUBSTITUTE;
inline constexpr uint32_t kOptSixteen = 0x10;
inline constexpr uint32_t kOptNoChi = KIT_OPT_NO_CHI;
inline constexpr uint32_t kOptNoHuOnThrow = KIT_OPT_NO_HU_ON_THROW;
inline constexpr uint32_t kOptRobAdded = 0x1000;
inline constexpr uint32_t kOptRobConcealed = 0x2000;
inline constexpr uint32_t kOptJokerThrower = 0x20000;
inline constexpr uint32_t kOptMultiWin = 0x40000;
inline constexpr uint32_t kOptPaysAll = 0x80000;
inline constexpr uint32_t kOptAllBid = 0x100000;
inline constexpr uint32_t kOptLowBid = 0x200000;
inline constexpr uint32_t kOptSecondDice = 0x10000000;

// Reply codes of a hu claim.
inline constexpr int kHuReplyPending = 229100;
// Nonzero, as the pending code is, so a caller has to compare against the codes; a plain truth
// test cannot tell refused from pending.
inline constexpr int kHuReplyRefused = 10100;

// Keeps a mahjong bout in two views: wall_ has a record per tile with its owner and status, while
// counts_, the meld lists, discards_ and flowers_ describe each chair. Claims go through a Check
// method first and then the matching On handler, which relies on that check. Nearly every step is
// virtual, so a game changes a rule by overriding one step; the small forwarding methods call the
// virtual ones and follow such overrides.
class CMahjongTable : public CGameTable {
 public:
  // Sizes the per-chair mahjong arrays. counts_, history_ and totals_ use kMaxChairs of the table
  // model instead, so an index valid for those is not automatically valid for the others.
  static constexpr int kChairs = kMahjongChairs;
  static constexpr int kHistoryBouts = 30;
  // Capacity of bids_, a fixed array that does not grow; bidCount_ must not pass 32 when a bid is
  // stored.
  static constexpr int kMaxBids = 32;
  static constexpr int kThrowIds = ThrowRequest::kMaxIds;
  static constexpr size_t kStartInfoSize = 196;
  static constexpr size_t kHandInfoSize = 4624;
  static constexpr int kHandSlots = 6;
  static constexpr int kListSlots = 36;

  // Has to set the members from tileCount_ to ruleWord2_, since they have no initializers of their
  // own and would otherwise hold indeterminate values. Being explicit, it keeps a parameter struct
  // from turning silently into a table.
  explicit CMahjongTable(const TableRuleParams& params);
  ~CMahjongTable() override;

  // ---- overrides of the table model ----
  void Reset(bool full) override;
  int ResetBout() override;
  void PrepareBout() override;
  int OnBoutPrepared() override;
  void RollDice() override;
  int StartBout(int* outChair, const BoutSettings& settings) override;
  int EndBout(GameResult& result, int word) override;
  // A fixed byte count that belongs with FillEnterInfo: a game that lengthens the record must
  // override both together. The same goes for the table and start data pairs below.
  int GetEnterInfoSize() const override { return 1096; }
  int FillEnterInfo(std::span<uint8_t> record, int a, int b) override;
  int GetTableDataSize() const override { return 9436; }
  int FillTableData(std::span<uint8_t> record, int chair, int lookOn) override;
  int GetStartDataSize() const override { return static_cast<int>(kStartInfoSize); }
  int FillStartData(std::span<uint8_t> record, int chair, int lookOn) override;
  int GetResultDataSize() const override { return static_cast<int>(MahjongResult::kMahjongSize); }
  // The caller owns the record. Result methods receive it as GameResult&, so this override is what
  // makes the object behind that reference a MahjongResult with room for the mahjong fields.
  std::unique_ptr<GameResult> NewResultRecord() const override { return std::make_unique<MahjongResult>(); }
  int FillResultData(GameResult& result, int a, int b) override;
  int OnBoutEnded() override;
  int ChooseBanker() override;
  int ChooseNextBanker(const GameResult& result) override;
  void SetPlaying() override;
  int SettleScores(GameResult& result, int a, int b, std::span<int32_t> points) override;
  int IsBankerWinner(const GameResult& result, int word, int chair) override;
  void ApplyResult(GameResult& result, int word) override;
  // The result hook of the table model: the chair scores.
  int FillResultHook(GameResult& result, int a, std::span<int32_t> scoreChanges,
                     std::span<int32_t> silverChanges) override;
  int ComparePartners(int a, int b, int x) const override;

  // ---- records ----
  virtual int FillStartInfo(std::span<uint8_t> record);
  virtual int FillHandInfo(std::span<uint8_t> record);

  // ---- wall, deal and turns ----
  virtual int MakeAutoThrow(ThrowRequest& request);
  virtual int SetBankerTeams();
  virtual int CalcWallStart();
  virtual int CalcJokerIndicatorPos();
  virtual int CalcJokerTile();
  virtual int GetFirstDealChair();
  virtual int GetFirstTurnChair();
  virtual int ChooseNextDealChair();
  virtual int ChooseNextTurnChair();
  virtual int IsStatus200Clear() const;
  virtual int NextChairWithTiles(int chair) const;
  virtual void ShuffleWall();
  virtual void BuildWall(std::span<const int> ids);
  // The span is writable, so a loaded deck can replace the ids in place. That affects the wall
  // only if it happens before BuildWall, which reads its ids as const.
  virtual void LoadOrSaveTestDeck(std::span<int> ids);
  virtual int LoadOrSaveTestValue(const char* key, int& value);
  virtual int GetHandSize() const;
  virtual void DealTiles();
  virtual int IsWallComplete() const;
  virtual int FindWallIndex(int id) const;
  virtual int GetWallTileId(int index) const;
  virtual int CountHandTiles(int chair) const;
  virtual int IsHeldBy(int chair, int id) const;
  virtual int HoldsTiles(int chair, const int* ids, int n) const;
  // No count is passed, so the array must have all 64 entries readable, with -1 in the unused
  // ones; use HoldsTiles for a shorter list.
  virtual int HoldsTiles64(int chair, const int* ids) const;
  virtual int GetHandTileIds(int chair, int* out, int n) const;
  virtual int GetFirstHandTile(int chair) const;
  virtual int GetTileOwner(int id) const;
  virtual int GetTileStatus(int id) const;
  virtual int SetTileStatus(int id, int status);
  virtual int SetTileOwner(int id, int owner);
  virtual int MoveHeldTile(int id, int newOwner);
  // ids: 64 tile ids, -1 for none. -1 when the throw is refused.
  virtual int OnThrow(int chair, const int* ids);
  virtual int DecCountOfId(int chair, int id);
  virtual int IncCountOfId(int chair, int id);
  virtual int DecCountAt(int chair, int index);
  virtual int IncCountAt(int chair, int index);
  virtual int IsJokerId(int id) const;
  virtual int IdsToCounts(const int* ids, int n, TileCounts& counts) const;
  virtual int OrderIdsByValue(const TileCounts& counts, const int* ids, int n, int* out) const;
  // The capacity of out is not passed, so the caller must provide room for every tile in counts.
  virtual int CountsToIds(const TileCounts& counts, int* out, int chair) const;
  // The method is const and cannot change wall_; what it may change is the caller's scratch list.
  // Passing the same scratch to successive calls lets tiles already taken be told apart from those
  // still free, which matters when two tiles of one value are needed.
  virtual int TakeHeldIdOfValue(std::vector<WallTile>& scratch, int chair, int value) const;
  virtual int FindIdOfValue(int value) const;
  virtual int GetValueOfId(int id) const;
  virtual int CountKinds(const TileCounts& counts) const;
  virtual int CountKinds2(const TileCounts& counts) const;
  virtual int SumCounts(const TileCounts& counts) const;
  virtual int SumCounts2(const TileCounts& counts) const;
  virtual int FirstNonZero(const TileCounts& counts) const;
  virtual int FirstNonZero2(const TileCounts& counts) const;
  virtual int GetSuitOfId(int id) const;
  virtual int GetRankOfId(int id) const;
  virtual void SetPhaseThrown();
  virtual int AdvanceTurn();
  // Constant 1 here, so this level never holds back a throw through it; a game overrides it to add
  // a condition.
  virtual int CanThrowNow() const { return 1; }
  virtual int ThrowHook() { return ReturnTrue(); }
  virtual void SetPhaseMustThrow();
  virtual int KeepTurn();
  virtual void ClearBoutMode();
  // done receives 1 when the bids are over. 0 when the bid is refused.
  virtual int OnBankerBid(const BidRequest& request, int* done);
  virtual int StartAtBankerAfterBids();
  // Like CanThrowNow, a condition that is always met at this level and exists to be overridden.
  virtual int CanBid() const { return 1; }
  virtual int CalcNextBanker(const GameResult& result);
  virtual int UpdateBankerStreak(const GameResult& result);
  virtual int NextTileId(int id) const;
  virtual int CountJokersOfChair(int chair) const;
  virtual int IsFlowerId(int id) const;

  // ---- claims: counts, phases and turns ----
  virtual int PrepareHuCounts(int a, const TileCounts& source, int n, int b, TileCounts& out);
  virtual int SetPhaseAfterPeng();
  virtual int SetPhaseAfterChi();
  virtual int SetPhaseAfterGang(int chair);
  virtual int SetTurnToClaimer(int chair);
  virtual int SetTurnAfterGang(int chair);
  virtual int IsClaimTimeOver(int word, uint32_t* elapsed);
  virtual int IsThrowTimeOver(int word);
  virtual int AreClaimsSettled(int chair);
  virtual int DrawFromHead(int chair);
  virtual int DiscardWallTile(int word);

  // ---- claim checks ----
  virtual int CanClaimFrom(int chair, int thrower);
  virtual int AreClaimsOpen(const ClaimRequest& request) const;
  // Forwards to the virtual AreClaimsOpen, so overriding that one changes both answers, while
  // overriding this one affects only its own callers.
  virtual int AreClaimsOpen2(const ClaimRequest& request) const { return AreClaimsOpen(request); }
  // The On handlers return 0 whatever happens and expect a request that has passed, so a refusal
  // has to come from these checks. A new condition for a claim belongs here, not in the handler.
  virtual int CheckPengRequest(const ClaimRequest& request);
  virtual int CheckChiRequest(const ClaimRequest& request);
  virtual int CheckMnGangRequest(const ClaimRequest& request);
  virtual int CheckAnGangRequest(const ClaimRequest& request);
  virtual int CheckPnGangRequest(const ClaimRequest& request);
  virtual int CheckHuaRequest(const FlowerRequest& request);
  virtual int CheckKongRequest(const ClaimRequest& request);
  virtual int CheckHuRequest(const HuRequest& request);
  // The claiming chair comes first and the chair the tile comes from second. Both are plain ints,
  // so the compiler will not notice them swapped.
  virtual int CheckRobPnGangHu(int chair, int source, int tile);
  virtual int CheckRobAnGangHu(int chair, int source, int tile);
  virtual int CheckHuOnThrowRequest(int chair, int source, int tile);
  virtual int CheckSelfDrawnHuRequest(int chair, int source, int tile);
  virtual int IsHuClaimPending(const ClaimRequest& request);
  virtual int IsClaimPending(const ClaimRequest& request);
  virtual int CanOthersHu(const ClaimRequest& request);
  virtual int CanOthersRobKong(const ClaimRequest& request);
  // The arbitration of pending claims; a game decides (0 here).
  virtual int ArbitrateClaims(int /*chair*/) { return 0; }
  // Answers 0 and ignores the request, as RobHookB does; both take effect only in a game that
  // overrides them.
  virtual int RobHookA(const ClaimRequest&) { return 0; }
  virtual int OnKongAnnounced(const ClaimRequest& request);
  virtual int RobHookB(const ClaimRequest&) { return 0; }

  // ---- claim handlers (each 0; the request must have passed its check) ----
  virtual int OnPeng(const ClaimRequest& request);
  virtual int OnChi(const ClaimRequest& request);
  virtual int OnMnGang(const ClaimRequest& request);
  virtual int OnAnGang(const ClaimRequest& request);
  virtual int OnPnGang(const ClaimRequest& request);
  virtual int OnHua(const FlowerRequest& request);
  virtual int DrawFromTail(int chair);
  virtual int FindFlowerInHand(int chair) const;
  virtual int ReplaceFlower(int chair, int flower);
  // This and the five hooks after it do nothing and return 0, giving derived games places to
  // override without changing this class.
  virtual int EmptyHook1() { return 0; }
  virtual int EmptyHook2() { return 0; }
  virtual int EmptyHook3() { return 0; }
  virtual int EmptyHook4() { return 0; }
  virtual int EmptyHook5() { return 0; }
  virtual int EmptyHook6() { return 0; }

  // ---- hu ----
  virtual int OnHu(const HuRequest& request);
  virtual int CalcHuRobKong(int chair, int source, int tile);
  // Calls the virtual CalcHuRobKong, so a game's override of that calculation is reached through
  // either name.
  virtual int CalcHuRobKong2(int chair, int source, int tile) { return CalcHuRobKong(chair, source, tile); }
  virtual int CalcHuOnThrow(int chair, int source, int tile);
  virtual int CalcHuSelfDrawn(int chair, int source, int tile);
  virtual int OnJokerThrown(int chair, int id);
  virtual int OnTileThrown(int chair, int id);
  virtual int IsWallExhausted() const;
  virtual int IsWallExhausted2() const { return IsWallExhausted(); }
  virtual int KongPassesTurn(int /*chair*/) { return 0; }

  // ---- claim options and hand tests ----
  virtual int CalcClaimOptions(int chair, int tile, HuResult& hu, int mask);
  virtual int CanPengTile(int chair, int tile);
  virtual int CanGangTile(int chair, int tile, int kind);
  virtual int CanPnGangTile(int chair, int tile);
  virtual int CanChiTile(int chair, int tile);
  virtual int CanHuaTile(int chair, int tile);
  virtual int CanHuTile(int chair, int tile);
  virtual int CanHuCounts(int chair, int tile, HuResult& hu, int kind);
  virtual int CanHu(int chair, int tile, HuResult& hu, int kind);

  // ---- hu analysis, scores, meld queries and hooks ----
  virtual int FindBestHu(int chair, int tile, HuResult& hu, int kind);
  virtual int CallFindBestHu(int chair, int tile, HuResult& hu, int kind) { return FindBestHu(chair, tile, hu, kind); }
  virtual int CalcHuScore(int chair, int tile, HuResult& hu, int kind);
  // The Hook methods share one signature and take hu by non-const reference, so each can add its
  // own finding to the same result. Bit 2 of kind tells a self-drawn hu from one on another
  // chair's tile; see SelfDrawn.
  virtual int HookHeavenHand(int chair, int tile, HuResult& hu, int kind);
  virtual int HookEarthHand(int chair, int tile, HuResult& hu, int kind);
  virtual int HookBankerWin(int chair, int tile, HuResult& hu, int kind);
  virtual int HookAllPungs(int chair, int tile, HuResult& hu, int kind);
  virtual int HookOneSuit(int chair, int tile, HuResult& hu, int kind);
  virtual int HookMixedSuit(int chair, int tile, HuResult& hu, int kind);
  virtual int HookAllHonours(int chair, int tile, HuResult& hu, int kind);
  virtual int HookNoJoker(int chair, int tile, HuResult& hu, int kind);
  virtual int HookJokersAsSelf(int chair, int tile, HuResult& hu, int kind);
  virtual int HookThreeJokers(int chair, int tile, HuResult& hu, int kind);
  virtual int HookFourJokers(int chair, int tile, HuResult& hu, int kind);
  virtual int HookAfterKong(int chair, int tile, HuResult& hu, int kind);
  virtual int HookLastTilesInHand(int chair, int tile, HuResult& hu, int kind);
  virtual int HookLastWallTile(int chair, int tile, HuResult& hu, int kind);
  virtual int HookJokerThrower(int chair, int tile, HuResult& hu, int kind);
  // Only reads the table of five suits. CountSuitsInUnits and CountSuitsInMelds take it by
  // writable reference, so one table can gather the concealed units and the exposed melds; it must
  // start zeroed and be filled before this call.
  virtual int CountSuits(const std::array<int, 5>& table) const;
  virtual int GetSuitOfValue(int value, int flag) const;
  virtual int CountSuitsInUnits(const HuResult& hu, std::array<int, 5>& table) const;
  virtual int CountSuitsInMelds(int chair, std::array<int, 5>& table) const;
  virtual int HasMelds(int chair) const;
  virtual int AreMeldsAll258(int chair) const;
  virtual int GetMeldSuitFlags(int chair) const;
  virtual int HasPengUnit(int chair, const int* ids, int n) const;
  // Unlike HasPengUnit it changes the chair's melds. In mahjong a fourth tile turns a peng into a
  // kong, and a unit left listed as both would be counted twice.
  virtual int RemovePengUnit(int chair, const int* ids, int n);
  virtual int HasAnGangUnit(int chair, const int* ids, int n) const;
  virtual int IsSameValue(int id1, int id2) const;
  virtual int FindIdInArray(const std::vector<int32_t>& list, int id) const;
  // out: words 0-3 the request's chair, source, tile and kind; 4 + i each chair's hu answer.
  virtual int FindHuClaimers(const ClaimRequest& request, std::span<int32_t> out);
  virtual int ApplyPaysAll(GameResult& result, int a, int b, std::span<int32_t> points);
  virtual int CalcExtraScores(GameResult& result, int a, int b, std::span<int32_t> points);
  virtual int CalcWinFlags(int word);
  virtual int GetHuReplyCode(int chair) const;
  virtual int ClearRobKongState();
  virtual void ClearClaimOptions();
  virtual int HookConcealed(int chair, int tile, HuResult& hu, int kind);
  virtual int HookSingleTileLeft(int chair, int tile, HuResult& hu, int kind);

  // Not virtual.
  int CalcChairScores(GameResult& result, int a, std::span<int32_t> scores, std::span<int32_t> silver);
  // The throw checks: the turn chair, the must-throw phase, 1..64 ids, all held.
  bool IsThrowValid(int chair, const int* ids) const;
  // Writing the live wall to test.ini is for test builds only.
  void SetTestDeckSaving(bool on) { testDeckSaving_ = on; }
  static std::string TestIniPath();

  // Read access for records, derived levels and tests.
  const std::vector<WallTile>& Wall() const { return wall_; }
  // An invalid chair gets the counts of chair 0, not an empty set, because a reference must refer
  // to something. With four chairs Counts(4) is the hand of chair 0, so check the chair first.
  // HuOf and the meld, discard and flower accessors behave alike.
  const TileCounts& Counts(int chair) const { return counts_[MjChair(chair) ? chair : 0]; }
  int TileCount() const { return tileCount_; }
  int WallStart() const { return wallStart_; }
  int NextHeadPosition() const { return nextHead_; }
  int DealtCount() const { return dealtCount_; }
  int TailDraws() const { return tailCount_; }
  int JokerIndicator() const { return jokerIndicator_; }
  int Joker1() const { return joker1_; }
  int Joker2() const { return joker2_; }
  int FirstDealChair() const { return firstDealChair_; }
  int FirstTurnChair() const { return firstTurnChair_; }
  int BankerStreak() const { return bankerStreak_; }
  // Returns 0 for an invalid chair, the same value as a chair whose options are all clear.
  int ClaimOptionsOf(int chair) const { return MjChair(chair) ? claimOptions_[chair] : 0; }
  int ClaimStateOf(int chair) const { return MjChair(chair) ? claimState_[chair] : 0; }
  int HuScore(int chair) const { return MjChair(chair) ? huScore_[chair] : 0; }
  const HuResult& HuOf(int chair) const { return hu_[MjChair(chair) ? chair : 0]; }
  int WinnerChair() const { return winnerChair_; }
  int WinnerCount() const { return winnerCount_; }
  int LosingChair() const { return losingChair_; }
  int WinningTile() const { return winningTile_; }
  int ReplacementStreak() const { return replacementStreak_; }
  int JokerRunChair() const { return jokerRunChair_; }
  int JokerRunLength() const { return jokerRunLength_; }
  int BidCount() const { return bidCount_; }
  // An index outside 0..31 yields the first record. An index from bidCount_ up to 31 is accepted
  // as well, so loop only up to BidCount().
  const BidRecord& Bid(int i) const { return bids_[i >= 0 && i < kMaxBids ? i : 0]; }
  int CurrentBid() const { return currentBid_; }
  int RobTile() const { return robTile_; }
  int KongPlayer() const { return kongPlayer_; }
  int RobSource() const { return robSource_; }
  int ThrowSeconds() const { return throwSeconds_; }
  int ClaimSeconds() const { return claimSeconds_; }
  void SetThrowSeconds(int s) { throwSeconds_ = s; }
  // DecisionWindowMs reads the value on each call, so a change also affects a window that is
  // already running.
  void SetClaimSeconds(int s) { claimSeconds_ = s; }
  uint32_t HuRules() const { return huRules_; }
  uint32_t RuleWord2() const { return ruleWord2_; }
  int Dice(int i) const { return i >= 0 && i < 4 ? dice_[i] : 0; }
  // Sets the first two dice only, the two that DiceSum adds; dice_[2] and dice_[3] keep their
  // values.
  void SetDice(int d1, int d2) { dice_[0] = d1; dice_[1] = d2; }
  const std::vector<MeldUnit>& Pengs(int chair) const { return pengs_[MjChair(chair) ? chair : 0]; }
  const std::vector<MeldUnit>& Chis(int chair) const { return chis_[MjChair(chair) ? chair : 0]; }
  const std::vector<MeldUnit>& MnGangs(int chair) const { return mnGangs_[MjChair(chair) ? chair : 0]; }
  const std::vector<MeldUnit>& AnGangs(int chair) const { return anGangs_[MjChair(chair) ? chair : 0]; }
  const std::vector<MeldUnit>& PnGangs(int chair) const { return pnGangs_[MjChair(chair) ? chair : 0]; }
  const std::vector<int32_t>& Discards(int chair) const { return discards_[MjChair(chair) ? chair : 0]; }
  const std::vector<int32_t>& Flowers(int chair) const { return flowers_[MjChair(chair) ? chair : 0]; }
  // The giver is the row and the claimer the column, so GivenPengs(1, 3) counts pengs that chair 3
  // made from tiles of chair 1.
  int GivenPengs(int giver, int claimer) const { return MjChair(giver) && MjChair(claimer) ? givenPengs_[giver][claimer] : 0; }
  int Draws(int chair) const { return MjChair(chair) ? draws_[chair] : 0; }
  int History(int chair, int slot) const;
  // Guards with ValidIndex and not MjChair, since totals_ has kMaxChairs entries. It reads the
  // stored total and does not add up the history row.
  int HistoryTotal(int chair) const { return ValidIndex(chair) ? totals_[chair] : 0; }

 protected:
  // Both upper limits are needed: chairCount_ keeps out unused chairs, so chair 3 is refused at a
  // table of three, and kChairs keeps the index inside the per-chair arrays. The -1 used for "no
  // chair" fails the first test.
  bool MjChair(int chair) const { return chair >= 0 && chair < chairCount_ && chair < kChairs; }
  // A tile id is valid when the wall has a record for it, so every id is invalid while the wall is
  // empty.
  bool ValidTile(int id) const { return FindWallIndex(id) >= 0; }
  // With the default options the sign bit is set and the result is negative, -2147471360. Test
  // single bits with &; a comparison such as > 0 says nothing about them.
  int Opts() const { return static_cast<int>(options_); }
  // The tile's owner is the source and its status is out (it was thrown).
  bool IsThrownBy(int id, int source) const;
  // The tile is a held tile of the chair.
  bool IsHeldTile(int id, int chair) const;
  bool JokerRunBlocks() const;
  // Uses the first pair only; dice of 6 and 5 give 11 whatever the other two show.
  int DiceSum() const { return dice_[0] + dice_[1]; }
  // Takes a wall index, whereas RemoveDiscard takes a tile id; FindWallIndex leads from id to
  // index.
  void TakeIntoHand(int index, int chair);
  void RemoveDiscard(int chair, int id);
  // Positive modulo of the wall size.
  int WallPos(int64_t p) const;
  // The wall index the next head draw takes, -1 when the wall is exhausted or
  // that record is no longer in the wall.
  int HeadTilePos() const;
  // Widened to 64 bits before multiplying, since an int product would overflow from 2147484
  // seconds. The result may be negative: 4 seconds less 4500 ms is -500. Compared with a uint32_t
  // elapsed time it stays signed, so such a window counts as already over.
  int64_t DecisionWindowMs(int lessMs) const { return int64_t{claimSeconds_} * 1000 - lessMs; }
  // Kind is a set of bits, so other bits may accompany this one: 2 and 3 are self-drawn, 1 and 4
  // are not.
  bool SelfDrawn(int kind) const { return (kind & 2) != 0; }
  int CalcHuAmong(int source, int skip, int tile, int kind, int losing);
  void ApplySuitHook(int chair, HuResult& hu, std::array<int, 5>& table) const;
  int MeldCount(int chair) const;
  // The pointer to member selects which int32_t of the tile record is written, letting one lookup
  // by id serve several setters.
  int SetWallField(int id, int32_t WallTile::*field, int value, int none);
  // ownIds is the number of tiles the claimer adds from the hand: by the rules of mahjong two for
  // a peng or chi and three for a kong on a thrown tile.
  bool IsThrownClaimValid(const ClaimRequest& request, int ownIds) const;
  // melds selects the list that receives the unit, so it must be the member matching the claim,
  // such as pengs_ or chis_, and ownIds must agree with it.
  void MeldThrownTile(const ClaimRequest& request, int ownIds, int ownStatus, int claimedStatus,
                      std::array<std::vector<MeldUnit>, kChairs>& melds);

  int32_t dice_[4] = {};
  int tileCount_;
  int copies_;
  int handSlots_;
  int spare11_;
  int valueRange_;
  int suitMultiplier_;
  int valueRange2_;
  int unused15_;
  int throwSeconds_;
  int rule17_;
  int rule18_;
  int highBid_;
  int lowBid_;
  int defaultBid_;
  int claimSeconds_;
  int rule23_;
  uint32_t huRules_;
  uint32_t ruleWord2_;
  // The -1 is no valid chair, so MjChair rejects it until a chair has been chosen.
  int firstDealChair_ = -1;
  int firstTurnChair_ = -1;
  std::vector<WallTile> wall_;
  // Stored apart from wall_, so moving a tile into or out of a hand has to update both; otherwise
  // tests on counts and tests on tile owners disagree about the same hand.
  std::array<TileCounts, kMaxChairs> counts_{};
  std::array<int32_t, 32> reserve_{};
  int bidCount_ = 0;
  std::array<BidRecord, kMaxBids> bids_{};
  int currentBid_ = 0;
  // Positions reckoned from here can run past either end of wall_, and WallPos brings them back:
  // with 144 tiles 150 becomes 6 and -1 becomes 143. A plain % would leave -1 negative and index
  // outside the vector.
  int wallStart_ = 0;
  int jokerIndicator_ = -1;
  int joker1_ = -1;
  // Unsigned, so now minus start stays right when the counter wraps: from 0xffffff00 to 0x100 the
  // difference is 0x200. Both operands must be uint32_t for this; robWindowStart_ follows the same
  // rule.
  uint32_t throwTime_ = 0;
  int wordAFlag_ = 0;
  // Starts at 1, unlike bidCount_ and winnerCount_, so a new table reports a streak of one and not
  // zero.
  int bankerStreak_ = 1;
  int joker2_ = -1;
  int dealtCount_ = 0;
  int tailCount_ = 0;
  int nextHead_ = 0;
  std::array<int32_t, kChairs> claimOptions_{};
  std::array<int32_t, kChairs> claimState_{};
  int robTile_ = -1;
  int kongPlayer_ = -1;
  int robSource_ = -1;
  std::array<int32_t, kChairs> jokersThrown_{};
  int jokerRunChair_ = -1;
  int jokerRunLength_ = 0;
  int replacementStreak_ = 0;
  uint32_t robWindowStart_ = 0;
  // Five lists per chair, one for each kind of meld. Anything that looks at all melds of a chair
  // must visit all five.
  std::array<std::vector<MeldUnit>, kChairs> pengs_, chis_, mnGangs_, anGangs_, pnGangs_;
  std::array<std::vector<int32_t>, kChairs> discards_, flowers_;
  int32_t givenPengs_[kChairs][kChairs] = {};
  int32_t givenChis_[kChairs][kChairs] = {};
  int32_t givenKongs_[kChairs][kChairs] = {};
  std::array<int32_t, kChairs> draws_{};
  std::array<int32_t, kChairs> huScore_{};
  std::array<HuResult, kChairs> hu_{};
  int losingChair_ = -1;
  int winnerChair_ = -1;
  int winnerCount_ = 0;
  int winningTile_ = -1;
  int32_t history_[kMaxChairs][kHistoryBouts] = {};
  // Kept separately from history_, so code that changes a chair's history must also bring this up
  // to date.
  std::array<int32_t, kMaxChairs> totals_{};
  // Off by default, so a table writes no deck to test.ini unless SetTestDeckSaving(true) has been
  // called.
  bool testDeckSaving_ = false;
};
