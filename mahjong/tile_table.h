// The tiles of the table as the view lays them out: the pool of tile
// objects' fields and the places they take (wall slots, the four hand rows
// with their meld groups, the thrown tile of each seat, the discard rows),
// the wall seen from the own seat, the deal, the rebuild of a running bout
// from the server's table record, melds and how they face, a kong grown
// from a peng, the hands opened at the end, a drawn tile sorted in, and the
// clock's turn arrow. The table view drives it and mirrors every changed
// card into its tile object (CMahjongCard); nothing here draws.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "mahjong/card_geometry.h"

class CMahjongData;

inline constexpr int kTilePoolSize = 168;
inline constexpr int kHandSlots = 32;
inline constexpr int kHandSlotsUsed = 18;
inline constexpr int kDiscardSlots = 36;
inline constexpr int kMeldGroups = 4;

// Meld kinds of a meld tile.
enum MeldKindValue { kMeldPeng = 1, kMeldKong = 2, kMeldChi = 3 };

// A meld as the placing operations take it: the chair, the source chair,
// the claimed tile and the other tiles (-1 for none).
struct MeldRecord {
  int chair = -1, source = -1, claimed = -1;
  int others[3] = {-1, -1, -1};
};

class CTileTable {
 public:
  using Card = CardFields;
  static constexpr int kEmpty = -1;

  CTileTable(CMahjongData* data, int wallTiles, int chairCount = 4);

  // Seat maps of the own seat (positions: 0 next, 1 opposite, 2 previous, 3 own).
  void SetOwnChair(int chair) { own_ = chair; }
  int OwnChair() const { return own_; }
  int ChairToPosition(int chair) const;
  int PositionToChair(int position) const;
  void SetLookOn(bool on) { lookOn_ = on; }

  // Wall.
  void GetWallStacksPerSide(int out[4]) const;
  int GetWallSideLength(int side) const;
  int GetWallSideOffset(int side) const;
  void AllocWallSprites();
  void ShowWallSprites(bool show);
  void UpdateWallSprites();
  int WallTiles() const { return wallTiles_; }
  // The card in a wall slot; nullptr when the slot is empty.
  Card* WallCard(int index);

  // Hands.
  void AllocHandSprites();
  void AllocOwnHand();
  void StartDeal();  // wall update, hands, the seats' slots put in use
  Card* HandCard(int position, int slot);
  int GetLastHandIndex(int position) const;
  int CollectHandTiles(int position, int32_t out[32]) const;
  int FindHandTile(int position, int tileId) const;
  bool HasHandTile(int position) const;
  void SetHandTiles(int position, const int32_t list[32]);
  // The row's tiles in use show their backs again (the tile ids are lost).
  void HideHandTiles(int position);
  Card* RemoveHandTile(int position, int tileId);
  void MoveHandTile(int from, int to);
  // The own row's choice marks (selected, dimmed) cleared.
  void ClearSelectionMarks();
  void CloseHandGap(int position);
  void InsertDrawnTileSorted(int position);
  void SortHand(int position);
  // A tile drawn from the wall becomes the seat's drawn tile (slot 0); the
  // wall card at wallIndex goes. Null when the slot is taken or the pool is empty.
  Card* DrawTile(int position, int wallIndex, int tileId);

  // Throws and discards.
  Card* ThrownCard(int position) { return Get(throwSlots_[Pos(position)]); }
  // The tile of a hand slot becomes the seat's thrown tile; the row closes
  // and a drawn tile is sorted in.
  void ThrowTile(int position, int slot);
  void MoveToDiscards(int position);
  Card* DiscardCard(int position, int index);
  Card* TakeLastDiscard(int position);
  void RestoreDiscards();
  void ShowThrownTile();

  // Melds (restoring: the tiles come from the hand row or the free pool;
  // live: the claimed tile is the thrower's thrown tile). False when a tile
  // or a free meld group is missing.
  bool PlaceMeld(int position, int kind, const MeldRecord& r, bool restoring);
  bool PlaceMnGang(int position, const MeldRecord& r, bool restoring);
  bool PlacePnGang(int position, const MeldRecord& r, bool restoring);
  bool PlaceAnGang(int position, const MeldRecord& r, bool restoring);
  void RestoreFromSnapshot();
  // The meld group card of group m, index i (0..3).
  Card* MeldCard(int position, int group, int index) { return HandCard(position, 17 - 4 * group - index); }

  // The end of the hand: rows opened face up (state 7).
  int ShiftHandRight(int position, const int32_t ids[32]);
  int ShiftHandLeft(int position, const int32_t ids[32]);
  void ShowOpenTile(int position, int tileId);

  // The whole bout rebuilt from the table record (wall, discards, thrown
  // tile, hands and melds).
  void RestoreGameView();
  void ClearTableSprites();
  void ResetAll();

  // Clock and turn arrow: the steps the arrow passes from one direction to
  // another, and the tick that counts down (true when the clock-out message
  // goes out on this tick).
  static std::vector<int> ArrowSteps(int from, int to);
  bool ClockTick();
  void SetClock(int seconds) { clock_ = seconds; timeoutTicks_ = 0; }
  int Clock() const { return clock_; }

  // The sort value of a tile (its kind; flowers after the honours).
  static int GetSortValue(int tileId);

  std::array<Card, kTilePoolSize>& Pool() { return pool_; }

  // The places and cards as bytes (the replay player's checkpoints), and back.
  void SaveState(std::vector<uint8_t>* out) const;
  bool RestoreState(const uint8_t* in, size_t length);
  static size_t StateSize();

 private:
  Card* Get(int index) { return index >= 0 && index < kTilePoolSize ? &pool_[static_cast<size_t>(index)] : nullptr; }
  const Card* Get(int index) const {
    return index >= 0 && index < kTilePoolSize ? &pool_[static_cast<size_t>(index)] : nullptr;
  }
  int IndexOf(const Card* c) const { return c ? static_cast<int>(c - pool_.data()) : kEmpty; }
  int FreeCard() const;
  static size_t Pos(int p) { return static_cast<size_t>(p & 3); }
  int& Slot(int position, int slot) { return hands_[Pos(position)][static_cast<size_t>(slot)]; }
  int SlotAt(int position, int slot) const { return hands_[Pos(position)][static_cast<size_t>(slot)]; }
  int FreeMeldGroup(int position) const;
  int TakeThrown(int chair, int position, int tileId);
  void PutMeld(int position, int group, const int cards[4], int count, int kind, int layout, bool faceUp);
  void SortSlots(int position, int from, int to);
  void ResetCard(Card& c);

  CMahjongData* data_;
  int wallTiles_;
  int chairs_;
  int own_ = 0;
  bool lookOn_ = false;
  std::array<Card, kTilePoolSize> pool_{};
  std::array<int, kTilePoolSize> wall_{};
  std::array<std::array<int, kHandSlots>, 4> hands_{};
  std::array<int, 4> throwSlots_{};
  std::array<std::array<int, kDiscardSlots>, 4> discards_{};
  int clock_ = 0;
  int timeoutTicks_ = 0;
};
