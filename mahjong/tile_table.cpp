/*
 * Models every tile on the table as a card in one fixed pool, with rows of pool indexes for the
 * wall, hands, discards and thrown tiles. Moving a tile means moving its index and updating the
 * card's own fields, and both must agree. A card whose State is kCardNone is free to take, and
 * ResetCard gives it back. In a hand row slot 0 holds the drawn tile, the standing tiles follow
 * from slot 1, and melds fill the row from slot 17 downwards. Live play moves existing cards,
 * while RestoreGameView rebuilds the table from the record in a fixed order.
 */
#include "mahjong/tile_table.h"

#include <algorithm>

#include "mahjong/mahjong_data.h"
#include "platform/bytes.h"
#include "rules/rules_kit.h"
#include "rules/tile.h"

namespace {

// Word indexes of the play state (from byte 196 of the table record).
struct MeldList {
  // Where a list's units and its per-chair counts begin, in words, and the kind its melds are
  // given.
  int units, counts, kind;
};
// Each list holds 4 chairs * 6 units * 7 words = 168 words, then 4 counts. So the first list's
// counts stand at 168 and the second list starts at 172.
constexpr int kUnitWords = 7, kUnitsPerChair = 6;
constexpr MeldList kPengs{0, 168, kMeldPeng}, kChis{172, 340, kMeldChi}, kMnGangs{344, 512, kMeldKong},
    kAnGangs{516, 684, kMeldKong}, kPnGangs{688, 856, kMeldKong};
// The ids of the discards fill the 144 words from 860 up to 1004, where one count per chair
// follows.
constexpr int kDiscardWords = 860, kDiscardCounts = 1004;
// The end of the readable words; PlayWord refuses any index from here on.
constexpr int kPlayStateWords = (kTableRecordBytes - kStartHeadBytes) / 4;

// The opposite position: 3 gives 1 and 0 gives 2.
int FacingOf(int position) { return (position + 2) % 4; }

}  // namespace

// The wall is limited to the pool's size, so each wall tile can have a card of its own.
CTileTable::CTileTable(CMahjongData* data, int wallTiles, int chairCount)
    : data_(data), wallTiles_(std::clamp(wallTiles, 0, kTilePoolSize)), chairs_(chairCount) {
  ResetAll();
}

// Besides wiping the fields this releases the card: FreeCard may hand it out again from now on.
// Any row still holding its index must be cleared by the caller.
void CTileTable::ResetCard(Card& c) { c = Card{}, c.Depth = 0; }

void CTileTable::ResetAll() {
  for (Card& c : pool_) ResetCard(c);
  ClearTableSprites();
  wall_.fill(kEmpty);
}

// Empties only the index rows; the cards keep their state. ResetAll resets the cards itself, and
// the wall row is left alone here.
void CTileTable::ClearTableSprites() {
  for (auto& row : hands_) row.fill(kEmpty);
  for (auto& row : discards_) row.fill(kEmpty);
  throwSlots_.fill(kEmpty);
}

// The own chair is always position 3. With four chairs and own chair 1, chair 2 is at 0, chair 3
// at 1 and chair 0 at 2. The order of the tests matters with fewer chairs: with three and own
// chair 0, chair 2 fits both later tests and must get position 2.
int CTileTable::ChairToPosition(int chair) const {
  if (chair == own_) return 3;
  if (chair == (own_ + 1) % chairs_) return 0;
  if (chair == (chairs_ + own_ - 1) % chairs_) return 2;
  if (chair == (own_ + 2) % 4) return 1;
  return -1;
}

// Undoes ChairToPosition at a table of four: with own chair 1, position 2 gives (4 + 1 - 1) % 4 =
// 0.
int CTileTable::PositionToChair(int position) const {
  switch (position) {
    case 0: return (own_ + 1) % chairs_;
    case 1: return (own_ + 2) % 4;
    case 2: return (chairs_ + own_ - 1) % chairs_;
    case 3: return own_;
    default: return -1;
  }
}

// The card is found but not reserved. The caller has to give it a State before asking again, or
// the same card comes back.
int CTileTable::FreeCard() const {
  for (int i = 0; i < kTilePoolSize; ++i) {
    if (pool_[static_cast<size_t>(i)].State == kCardNone) return i;
  }
  return kEmpty;
}

int CTileTable::GetSortValue(int tileId) { return GetTileValue(tileId, 0); }

// ---- wall ---------------------------------------------------------------------------

void CTileTable::GetWallStacksPerSide(int out[4]) const {
  const int c = chairs_;
  // For other chair counts, and for remainders not listed below, out is left as it was; callers
  // therefore pass an array of zeros.
  if (c != 3 && c != 4) return;
  // A stack is two tiles, so s is the whole stacks per side and r the tiles left over. With four
  // chairs, 136 tiles give 17 stacks each; 108 tiles give s = 13 and r = 4, so the sides are 14,
  // 13, 14 and 13.
  const int s = wallTiles_ / (2 * c), r = wallTiles_ % (2 * c);
  if (c == 4) {
    const int table[4][4] = {{s, s, s, s}, {s + 1, s, s, s}, {s + 1, s, s + 1, s}, {s + 1, s + 1, s + 1, s}};
    if (r % 2 == 0 && r <= 6) std::copy(table[r / 2], table[r / 2] + 4, out);
    return;
  }
  // With three chairs entry 2 is the side without a wall: 108 tiles give 18, 18, 0 and 18.
  const int table[3][4] = {{s, s, 0, s}, {s + 1, s, 0, s}, {s + 1, s, 0, s + 1}};
  if (r % 2 == 0 && r <= 4) std::copy(table[r / 2], table[r / 2] + 4, out);
}

int CTileTable::GetWallSideLength(int side) const {
  int stacks[4] = {};
  GetWallStacksPerSide(stacks);
  // The list starts at a fixed chair, so it is turned by the own chair: with own chair 1, side 3
  // reads entry 0.
  if (chairs_ == 4) return stacks[(side + own_) % 4];
  // Each row belongs to one own chair and names the entry each side reads. Entry 2, the empty one,
  // always falls on side 1, opposite the own side.
  static const int kByOwn[3][4] = {{0, 2, 1, 3}, {1, 2, 3, 0}, {3, 2, 0, 1}};
  // Entry 2 is 0, so a side or own chair out of range has no stacks.
  if (own_ < 0 || own_ > 2 || side < 0 || side > 3) return stacks[2];
  return stacks[kByOwn[own_][side]];
}

int CTileTable::GetWallSideOffset(int side) const {
  int stacks[4] = {};
  GetWallStacksPerSide(stacks);
  if (chairs_ == 4) {
    const int chair = (side + own_) % 4;
    int sum = 0;
    for (int c = 0; c < chair; ++c) sum += stacks[c];
    // The index of the side's first tile is twice the stacks before it. For sides of 14, 13, 14
    // and 13 with own chair 0, side 2 starts at 2 * (14 + 13) = 54.
    return 2 * sum;
  }
  const int s0 = stacks[0], s1 = stacks[1];
  // Must agree with the table in GetWallSideLength: a side reading entry 1 starts after S0, and
  // one reading entry 3 after S0 + S1, since entry 2 adds nothing. The empty side gets 0, which is
  // never used for a tile.
  static const int kPattern[3][4] = {{0, 0, 1, 2}, {1, 0, 2, 0}, {2, 0, 0, 1}};  // 0, S0, S0 + S1
  if (own_ < 0 || own_ > 2 || side < 0 || side > 3) return 0;
  const int k = kPattern[own_][side];
  return k == 0 ? 0 : k == 1 ? 2 * s0 : 2 * (s0 + s1);
}

void CTileTable::AllocWallSprites() {
  wall_.fill(kEmpty);
  for (int side = 0; side < 4; ++side) {
    const int stacks = GetWallSideLength(side), o = GetWallSideOffset(side);
    for (int j = 0; j < stacks; ++j) {
      for (int layer = 0; layer < 2; ++layer) {
        const int index = o + 2 * j + layer;
        const int free = FreeCard();
        // Stops the whole layout when the pool runs out or the index passes the wall, so the row
        // never gets a tile beyond wallTiles_.
        if (free == kEmpty || index >= wallTiles_) return;
        Card& c = pool_[static_cast<size_t>(free)];
        ResetCard(c);
        // The State set here is what keeps FreeCard from returning this card for the next tile.
        // GroupIndex holds the number of tiles on the side.
        c.State = kCardWall, c.Position = side, c.GroupIndex = 2 * stacks, c.SlotIndex = 2 * j + layer;
        // Both tiles of a stack take the stack's place in the run: the
        // second lies 200 below the first.
        const int stack = o + 2 * j;
        // The depth falls along side 0, rises along side 2 and is the same for all of sides 1 and
        // 3. The stack at index 6 on side 0 gets 1394 for its first tile and 1194 for the second.
        const int base = side == 0 ? 1400 - stack : side == 1 ? 1200 : side == 2 ? stack + 1400 : 1600;
        c.Depth = layer ? base - 200 : base;
        wall_[static_cast<size_t>(index)] = free;
      }
    }
  }
}

void CTileTable::ShowWallSprites(bool show) {
  for (int i = 0; i < wallTiles_; ++i) {
    if (Card* c = Get(wall_[static_cast<size_t>(i)])) c->Shown = show ? 1 : 0;
  }
}

CTileTable::Card* CTileTable::WallCard(int index) {
  return index >= 0 && index < wallTiles_ ? Get(wall_[static_cast<size_t>(index)]) : nullptr;
}

void CTileTable::UpdateWallSprites() {
  if (!data_ || wallTiles_ <= 0) return;
  // Releases the tile's card and empties its place. A place already empty is accepted, so updating
  // the wall again does no harm.
  auto take = [this](int index) {
    if (index < 0 || index >= wallTiles_) return;
    if (Card* c = Get(wall_[static_cast<size_t>(index)])) ResetCard(*c);
    wall_[static_cast<size_t>(index)] = kEmpty;
  };
  const int indicator = data_->GetJokerIndicatorIndex();
  if (data_->HasJokerIndicator()) {
    // The indicator is turned face up where it lies in the wall and is given its id, since wall
    // tiles are laid out without one.
    if (Card* c = WallCard(indicator)) c->FaceUp = 1, c->CardTileId = data_->GetJokerIndicator();
  }
  const int start = data_->GetWallStart(), tail = data_->GetTailCount();
  // The server's counts come from outside: never loop past the wall's size.
  for (int counter = 0, guard = 0; counter < tail && guard < wallTiles_; ++guard) {
    int skipped = 0;
    // The loop itself moves only guard and leaves counter to this call. If counter never reaches
    // tail, guard still ends the loop after wallTiles_ rounds.
    take(GetTailDrawIndex(start, indicator, wallTiles_, counter, skipped));
  }
  const int head = data_->GetWallHead();
  for (int i = 0; i < wallTiles_; ++i) {
    // The index wraps round the wall and stays in range for a negative start too: with 136 tiles,
    // start 130 and i = 10 give 4, and start -3 gives 133.
    const int index = ((start + i) % wallTiles_ + wallTiles_) % wallTiles_;
    // The head itself is not taken. When head equals start, nothing has been drawn from this end
    // and the loop ends at once.
    if (index == head) break;
    take(index);
  }
}

// ---- hands --------------------------------------------------------------------------

CTileTable::Card* CTileTable::HandCard(int position, int slot) {
  // Null stands for both a slot outside the row and an empty one, so callers can walk past the end
  // without a test of their own.
  if (position < 0 || position > 3 || slot < 0 || slot >= kHandSlots) return nullptr;
  return Get(Slot(position, slot));
}

void CTileTable::AllocHandSprites() {
  for (int p = 0; p < 4; ++p) {
    // Slot 0 is left empty here; it is filled only when a player holds a drawn tile.
    for (int slot = 1; slot < kFullHandSize; ++slot) {
      const int free = FreeCard();
      if (free == kEmpty) return;
      Card& c = pool_[static_cast<size_t>(free)];
      ResetCard(c);
      c.State = kCardHand, c.InHand = 1, c.Position = p, c.SlotIndex = slot, c.GroupIndex = kFullHandSize;
      Slot(p, slot) = free;
    }
  }
}

void CTileTable::AllocOwnHand() {
  if (!data_) return;
  // Whoever has to throw holds one tile more, so that player, own or not, gets a card in slot 0
  // first. The own tiles below depend on it.
  if (data_->IsMustThrow()) {
    const int p = ChairToPosition(data_->GetCurrentChair());
    const int free = FreeCard();
    if (p >= 0 && free != kEmpty) {
      Card& c = pool_[static_cast<size_t>(free)];
      ResetCard(c);
      c.Shown = 1, c.InHand = 1, c.State = kCardHand, c.Position = p, c.SlotIndex = 0, c.GroupIndex = kFullHandSize;
      Slot(p, 0) = free;
    }
  }
  // Limited to the 32 entries of the buffer, whatever the data says.
  const int count = std::clamp(data_->GetChairValue(own_), 0, 32);
  int32_t tiles[32];
  std::fill(tiles, tiles + 32, -1);
  data_->GetOwnTiles(tiles);
  Card* drawn = HandCard(3, 0);
  // With a drawn tile showing, the own list starts in slot 0, otherwise in slot 1.
  const int first = drawn && drawn->Shown ? 0 : 1;
  for (int i = 0; i < count && first + i < kFullHandSize; ++i) {
    Card* c = HandCard(3, first + i);
    if (!c) continue;
    c->Shown = 1, c->InHand = 1;
    if (lookOn_) {
      // A looker-on sees only backs, and the ids are not stored either, so HasHandTile then
      // reports the hand as unknown.
      c->CardTileId = kNoTile, c->FaceUp = 0;
    } else {
      c->CardTileId = tiles[i] >= 0 ? tiles[i] : kNoTile, c->FaceUp = 1;
    }
  }
}

void CTileTable::StartDeal() {
  // The wall goes first because it releases the cards of the tiles already dealt, and the hands
  // below take their cards from the same pool.
  UpdateWallSprites();
  AllocHandSprites();
  AllocOwnHand();
  for (int p = 0; p < 4; ++p) {
    for (int slot = 0; slot < kFullHandSize; ++slot) {
      if (Card* c = HandCard(p, slot)) c->Shown = 1;
    }
  }
}

int CTileTable::GetLastHandIndex(int position) const {
  if (position < 0 || position > 3) return -1;
  for (int slot = kHandSlotsUsed - 1; slot >= 0; --slot) {
    // Both flags are needed: meld tiles lie in the same row at higher slots, but have InHand off
    // and so do not count. An empty hand gives -1.
    const Card* c = Get(SlotAt(position, slot));
    if (c && c->InHand && c->Shown) return slot;
  }
  return -1;
}

int CTileTable::CollectHandTiles(int position, int32_t out[32]) const {
  int n = 0;
  if (position < 0 || position > 3) return 0;
  for (int slot = 0; slot < kFullHandSize; ++slot) {
    const Card* c = Get(SlotAt(position, slot));
    // Tiles are copied in slot order, the drawn one first; those of a hidden hand come out as
    // kNoTile.
    if (c && c->Shown && c->InHand) out[n++] = c->CardTileId;
  }
  return n;
}

int CTileTable::FindHandTile(int position, int tileId) const {
  if (position < 0 || position > 3) return -1;
  for (int slot = kHandSlotsUsed - 1; slot >= 0; --slot) {
    const Card* c = Get(SlotAt(position, slot));
    // Equal ids give the highest slot. InHand is not tested here, so a tile in a meld can be found
    // as well; callers who need a standing tile must check for it.
    if (c && c->Shown && c->CardTileId == tileId) return slot;
  }
  return -1;
}

bool CTileTable::HasHandTile(int position) const {
  if (position < 0 || position > 3) return false;
  // Slot 1 stands for the whole hand: if its tile has an id the faces are taken as known, and the
  // meld methods pick tiles by id instead of from the end of the row.
  const Card* c = Get(SlotAt(position, 1));
  return c && c->CardTileId != kNoTile;
}

CTileTable::Card* CTileTable::DrawTile(int position, int wallIndex, int tileId) {
  // A drawn tile still in slot 0 blocks the next one; it has to be thrown or sorted in first.
  if (position < 0 || position > 3 || SlotAt(position, 0) != kEmpty) return nullptr;
  // The wall's own card leaves the wall and becomes the drawn tile, so a
  // bout never uses more cards than the wall holds.
  int free = wallIndex >= 0 && wallIndex < wallTiles_ ? wall_[static_cast<size_t>(wallIndex)] : kEmpty;
  if (free != kEmpty) wall_[static_cast<size_t>(wallIndex)] = kEmpty;
  else free = FreeCard();
  if (free == kEmpty) return nullptr;
  Card& c = pool_[static_cast<size_t>(free)];
  ResetCard(c);
  c.Shown = 1, c.InHand = 1, c.State = kCardHand, c.Position = position, c.SlotIndex = 0, c.GroupIndex = kFullHandSize;
  // Only the own tile shows its face; another player's card keeps the id but lies face down.
  c.CardTileId = tileId, c.FaceUp = position == 3 ? 1 : 0;
  Slot(position, 0) = free;
  return &c;
}

void CTileTable::SetHandTiles(int position, const int32_t list[32]) {
  Card* drawn = HandCard(position, 0);
  int slot = drawn && drawn->Shown ? 0 : 1;
  for (int i = 0; i < 32 && slot < kFullHandSize; ++i, ++slot) {
    Card* c = HandCard(position, slot);
    // The first -1 ends the list and hides the card in that slot. Cards in later slots are not
    // touched.
    if (list[i] == -1) {
      if (c) c->Shown = 0, c->FaceUp = 0;
      break;
    }
    if (c) c->CardTileId = list[i], c->FaceUp = 1, c->Shown = 1;
  }
}

void CTileTable::HideHandTiles(int position) {
  for (int slot = 0; slot < kFullHandSize; ++slot)
    if (Card* c = HandCard(position, slot); c && c->InHand) c->CardTileId = kNoTile, c->FaceUp = 0;
}

CTileTable::Card* CTileTable::RemoveHandTile(int position, int tileId) {
  // Tested first so that an absent tile leaves the row as it is.
  if (FindHandTile(position, tileId) < 0) return nullptr;
  for (int k = kFullHandSize - 1; k >= 0; --k) {
    Card* c = HandCard(position, k);
    if (!c || !c->InHand || c->CardTileId != tileId) continue;
    // The drawn tile stands apart from the row, so no other tile has to move up.
    if (k == 0) {
      Slot(position, 0) = kEmpty;
      return c;
    }
    int j = k + 1;
    // Tiles above the gap each move down by one until an empty slot or a meld tile. Taking slot 3
    // from a row ending at 7 moves 4 to 7 into 3 to 6, and slot 7 is emptied. The removed card
    // keeps its fields; the caller decides what becomes of it.
    for (; j < kHandSlots; ++j) {
      Card* next = HandCard(position, j);
      if (!next || !next->InHand) break;
      Slot(position, j - 1) = Slot(position, j);
      next->SlotIndex = j - 1;
    }
    Slot(position, j - 1) = kEmpty;
    return c;
  }
  return nullptr;
}

void CTileTable::ClearSelectionMarks() {
  for (int slot = 0; slot < kHandSlots; ++slot) {
    if (Card* c = HandCard(3, slot)) c->Selected = 0, c->Disabled = 0;
  }
}

// The target is a gap in the row as it stands before the move. Moving 2 to 5 shifts slots 3 and 4
// down and puts the tile in slot 4; moving 5 to 2 shifts 2 to 4 up and puts it in slot 2. A target
// of -1 means behind the last tile.
void CTileTable::MoveHandTile(int from, int to) {
  if (to == -1) to = GetLastHandIndex(3) + 1;
  if (from < 0 || from >= kHandSlotsUsed || to < 0 || to > kHandSlotsUsed || from == to) return;
  const int moved = Slot(3, from);
  if (from < to) {
    for (int s = from; s < to - 1; ++s) Slot(3, s) = Slot(3, s + 1);
    Slot(3, to - 1) = moved;
  } else {
    for (int s = from; s > to; --s) Slot(3, s) = Slot(3, s - 1);
    Slot(3, to) = moved;
  }
  // Only the slots between the two ends have changed, so only their cards are renumbered.
  for (int s = std::min(from, to); s <= std::max(from, to) && s < kHandSlots; ++s) {
    if (Card* c = HandCard(3, s)) c->SlotIndex = s;
  }
}

void CTileTable::CloseHandGap(int position) {
  // After an own claim slot 0 is empty and the row moves one slot towards it, so slots 1 to 10
  // become 0 to 9 and a tile stands ready to be thrown. With slot 0 taken there is nothing to do.
  if (HandCard(position, 0)) return;
  for (int s = 1; s < kHandSlots; ++s) {
    Card* c = HandCard(position, s);
    if (!c || !c->InHand) break;
    Slot(position, s - 1) = Slot(position, s);
    Slot(position, s) = kEmpty;
    c->SlotIndex = s - 1;
  }
}

void CTileTable::SortSlots(int position, int from, int to) {
  // The row runs from right (slot 1) to left, so the values fall with the
  // slot: the hand reads ascending from left to right.
  if (from < 0 || to >= kHandSlots || from >= to) return;
  std::vector<int> cards;
  for (int s = from; s <= to; ++s) cards.push_back(Slot(position, s));
  // Empty slots sort behind all cards, and the stable sort keeps tiles of equal value in their
  // order, so they do not swap places without need.
  std::stable_sort(cards.begin(), cards.end(), [this](int a, int b) {
    const Card* x = Get(a);
    const Card* y = Get(b);
    if (!x || !y) return x && !y;
    return GetSortValue(x->CardTileId) > GetSortValue(y->CardTileId);
  });
  for (int s = from; s <= to; ++s) {
    Slot(position, s) = cards[static_cast<size_t>(s - from)];
    if (Card* c = HandCard(position, s)) c->SlotIndex = s;
  }
}

void CTileTable::SortHand(int position) {
  // An empty hand gives -1 here, and SortSlots returns for such a range. A hidden or absent drawn
  // tile is kept out of the sorting.
  const int last = GetLastHandIndex(position);
  Card* drawn = HandCard(position, 0);
  SortSlots(position, drawn && drawn->Shown ? 0 : 1, last);
}

void CTileTable::InsertDrawnTileSorted(int position) {
  Card* t = HandCard(position, 0);
  if (!t || !t->Shown) return;
  // First finds the last standing tile, then the highest slot whose value is not below the drawn
  // one. With values 9, 7, 5, 2 in slots 1 to 4 and a drawn 6, that is slot 2: 5 and 2 move to
  // slots 4 and 5, and the 6 goes into slot 3.
  int b = 0;
  for (int s = 1; s < kFullHandSize; ++s) {
    Card* c = HandCard(position, s);
    if (c && c->Shown && c->InHand) b = s;
  }
  const int drawn = Slot(position, 0);
  const int value = GetSortValue(t->CardTileId);
  int i = 0;
  for (int s = b; s >= 1; --s) {
    const Card* c = HandCard(position, s);
    if (c && GetSortValue(c->CardTileId) >= value) {
      i = s;
      break;
    }
  }
  // Runs from the far end down, so no index is overwritten before it has been copied. With i still
  // 0 the drawn tile is the highest and goes into slot 1.
  for (int s = b; s > i; --s) {
    Slot(position, s + 1) = Slot(position, s);
    if (Card* c = HandCard(position, s + 1)) c->SlotIndex = s + 1;
  }
  Slot(position, i + 1) = drawn;
  t->SlotIndex = i + 1;
  Slot(position, 0) = kEmpty;
}

// ---- throws and discards ------------------------------------------------------------

void CTileTable::ThrowTile(int position, int slot) {
  Card* c = HandCard(position, slot);
  if (!c) return;
  const int index = Slot(position, slot);
  // The row closes over the thrown tile and a drawn tile takes its place.
  int j = slot + 1;
  // Throwing the drawn tile itself, slot 0, closes nothing; the loop is skipped and just that slot
  // is emptied.
  for (; slot > 0 && j < kHandSlots; ++j) {
    Card* next = HandCard(position, j);
    if (!next || !next->InHand) break;
    Slot(position, j - 1) = Slot(position, j);
    next->SlotIndex = j - 1;
  }
  Slot(position, slot > 0 ? j - 1 : 0) = kEmpty;
  // InHand goes off before the drawn tile is sorted in, and the card is from now on reached
  // through throwSlots_ instead of the hand row.
  c->InHand = 0, c->Shown = 1, c->FaceUp = 1, c->State = kCardThrown;
  throwSlots_[Pos(position)] = index;
  // Does nothing after a throw from slot 0, as no drawn tile is left.
  InsertDrawnTileSorted(position);
}

CTileTable::Card* CTileTable::DiscardCard(int position, int index) {
  if (position < 0 || position > 3 || index < 0 || index >= kDiscardSlots) return nullptr;
  return Get(discards_[Pos(position)][static_cast<size_t>(index)]);
}

void CTileTable::MoveToDiscards(int position) {
  Card* c = ThrownCard(position);
  if (!c) return;
  auto& row = discards_[Pos(position)];
  for (size_t i = 0; i < row.size(); ++i) {
    // The first empty place is used, so a place freed by a claim is filled again. If the row is
    // full, the tile stays in the throw slot.
    if (row[i] != kEmpty) continue;
    row[i] = throwSlots_[Pos(position)];
    c->Shown = 1, c->FaceUp = 1, c->State = kCardDiscard, c->SlotIndex = static_cast<int>(i), c->Position = position;
    throwSlots_[Pos(position)] = kEmpty;
    return;
  }
}

CTileTable::Card* CTileTable::TakeLastDiscard(int position) {
  auto& row = discards_[Pos(position)];
  // Searches from the end and only unlinks the card. It still counts as in use, so the caller must
  // put its index somewhere.
  for (size_t i = row.size(); i-- > 0;) {
    Card* c = Get(row[i]);
    if (c && c->Shown) {
      row[i] = kEmpty;
      return c;
    }
  }
  return nullptr;
}

namespace {
// Reads one word of the play state, or -1 without a state or outside its range. Counts are clamped
// by the callers so that -1 means none, and an id of -1 ends the discard list.
int32_t PlayWord(CMahjongData* data, int word) {
  uint8_t* state = data ? data->GetPlayState() : nullptr;
  if (!state || word < 0 || word >= kPlayStateWords) return -1;
  return platform::GetLeI32(state + 4 * static_cast<size_t>(word));
}
}  // namespace

void CTileTable::RestoreDiscards() {
  for (int chair = 0; chair < chairs_ && chair < 4; ++chair) {
    const int p = ChairToPosition(chair);
    if (p < 0) continue;
    const int count = std::clamp(PlayWord(data_, kDiscardCounts + chair), 0, kDiscardSlots);
    for (int i = 0; i < count; ++i) {
      // Each chair has its own run of kDiscardSlots words: discard 2 of chair 1 is word 860 +
      // kDiscardSlots + 2.
      const int id = PlayWord(data_, kDiscardWords + kDiscardSlots * chair + i);
      if (id == -1) break;
      const int free = FreeCard();
      if (free == kEmpty) return;
      Card& c = pool_[static_cast<size_t>(free)];
      ResetCard(c);
      c.Shown = 1, c.FaceUp = 1, c.CardTileId = id, c.Position = p, c.SlotIndex = i, c.State = kCardDiscard;
      discards_[Pos(p)][static_cast<size_t>(i)] = free;
    }
  }
}

void CTileTable::ShowThrownTile() {
  // While somebody has to throw, no tile is waiting for a claim, so all discards stay in their
  // rows.
  if (!data_ || data_->IsMustThrow()) return;
  const int a = ChairToPosition(data_->GetCurrentChair());
  if (a < 0) return;
  // The last throw is looked for one position on from the current player: with the current one at
  // 3 it is taken from position 0.
  const int last = (a + 1) % 4;
  Card* c = TakeLastDiscard(last);
  if (!c) return;
  c->Shown = 1, c->State = kCardThrown;
  // The tile moves from the row back to the throw slot, where TakeThrown looks for it and
  // MoveToDiscards can return it to the row.
  throwSlots_[Pos(last)] = IndexOf(c);
}

// ---- melds --------------------------------------------------------------------------

int CTileTable::FreeMeldGroup(int position) const {
  for (int m = 0; m < kMeldGroups; ++m) {
    // Groups begin at slots 17, 13, 9 and so on. A group counts as free when its first slot is
    // empty, so a meld must always fill that slot.
    if (!Get(SlotAt(position, 17 - 4 * m))) return m;
  }
  return -1;
}

int CTileTable::TakeThrown(int chair, int position, int tileId) {
  const int from = ChairToPosition(chair);
  if (from < 0) return kEmpty;
  const int index = throwSlots_[Pos(from)];
  Card* c = Get(index);
  if (!c) return kEmpty;
  // The slot is emptied at once, so the same throw cannot be claimed twice or be moved to the
  // discards later.
  throwSlots_[Pos(from)] = kEmpty;
  c->Position = position, c->CardTileId = tileId;
  return index;
}

void CTileTable::PutMeld(int position, int group, const int cards[4], int count, int kind, int layout, bool faceUp) {
  for (int i = 0; i < count; ++i) {
    Card* c = Get(cards[i]);
    if (!c) continue;
    // With InHand off the tiles no longer count for hand searches by GetLastHandIndex or
    // RemoveHandTile, though they remain in the same row.
    c->Shown = 1, c->FaceUp = faceUp ? 1 : 0, c->InHand = 0, c->MeldKind = kind, c->SlotIndex = i;
    c->GroupIndex = group, c->MeldLayout = layout, c->Position = position, c->State = kCardHand;
    // Group 1 fills slots 13, 12, 11 and, for a kong, 10.
    Slot(position, 17 - 4 * group - i) = cards[i];
  }
}

bool CTileTable::PlaceMeld(int position, int kind, const MeldRecord& r, bool restoring) {
  if (position < 0 || position > 3) return false;
  const int group = FreeMeldGroup(position);
  if (group < 0) return false;
  int hand[2] = {kEmpty, kEmpty};
  int claimed = kEmpty;
  if (restoring) {
    // When rebuilding, every hand was laid out in full, so all three tiles of the meld come off
    // its end. The own known tiles stand at the start of the row and stay untouched.
    int got[3];
    for (int k = 0; k < 3; ++k) {
      const int last = GetLastHandIndex(position);
      if (last < 0) return false;
      got[k] = Slot(position, last);
      Slot(position, last) = kEmpty;
    }
    hand[0] = got[0], hand[1] = got[1], claimed = got[2];
    Get(claimed)->CardTileId = r.claimed;
  } else {
    for (int k = 0; k < 2; ++k) {
      Card* c = nullptr;
      // A known own hand gives up exactly the named tiles; a hidden one gives up its last cards,
      // which receive their ids further down.
      if (position == 3 && HasHandTile(3)) {
        c = RemoveHandTile(3, r.others[k]);
      } else {
        const int last = GetLastHandIndex(position);
        if (last >= 0) c = HandCard(position, last), Slot(position, last) = kEmpty;
      }
      if (!c) return false;
      hand[k] = IndexOf(c);
    }
    claimed = TakeThrown(r.source, position, r.claimed);
    if (claimed == kEmpty) return false;
    if (position == 3) {
      CloseHandGap(3);
    } else {
      // The claimer again holds a tile to throw.
      const int last = GetLastHandIndex(position);
      if (last > 0 && !HandCard(position, 0)) {
        Slot(position, 0) = Slot(position, last), Slot(position, last) = kEmpty;
        HandCard(position, 0)->SlotIndex = 0;
      }
    }
  }
  Get(hand[0])->CardTileId = r.others[0];
  Get(hand[1])->CardTileId = r.others[1];
  const int from = ChairToPosition(r.source);
  // The place of the claimed tile tells who threw it. For position 3, a throw from 0 lies first,
  // from 1 in the middle and from 2 last; an unknown source counts as first.
  const int at = from == (position + 1) % 4 ? 0 : from == (position + 2) % 4 ? 1 : from == (position + 3) % 4 ? 2 : 0;
  int cards[4];
  // k moves on only for hand tiles, so at = 1 gives hand, claimed, hand.
  for (int i = 0, k = 0; i < 3; ++i) cards[i] = i == at ? claimed : hand[k++];
  // The claimed tile faces as its thrower's tiles do, the others as the meld owner's.
  for (int i = 0; i < 3; ++i) Get(cards[i])->ImageFacing = i == at ? (from >= 0 ? from : FacingOf(position)) : FacingOf(position);
  PutMeld(position, group, cards, 3, kind, at, true);
  return true;
}

bool CTileTable::PlaceMnGang(int position, const MeldRecord& r, bool restoring) {
  if (position < 0 || position > 3) return false;
  const int group = FreeMeldGroup(position);
  if (group < 0) return false;
  int hand[3];
  for (int k = 0; k < 3; ++k) {
    Card* c = nullptr;
    if (!restoring && position == 3 && HasHandTile(3)) {
      c = RemoveHandTile(3, r.others[k]);
    } else {
      const int last = GetLastHandIndex(position);
      if (last >= 0) c = HandCard(position, last), Slot(position, last) = kEmpty;
    }
    if (!c) return false;
    hand[k] = IndexOf(c);
    c->CardTileId = r.others[k];
  }
  int claimed;
  // Three tiles came off the hand as for any other meld. The fourth is extra and is taken from the
  // pool; in live play it is the thrown tile.
  if (restoring) {
    claimed = FreeCard();
    if (claimed == kEmpty) return false;
    ResetCard(pool_[static_cast<size_t>(claimed)]);
    pool_[static_cast<size_t>(claimed)].State = kCardHand;
    pool_[static_cast<size_t>(claimed)].CardTileId = r.claimed;
  } else {
    claimed = TakeThrown(r.source, position, r.claimed);
    if (claimed == kEmpty) return false;
    if (position == 3) CloseHandGap(3);
  }
  const int from = ChairToPosition(r.source);
  // As in PlaceMeld, but with four tiles the last place is never used for the claimed one.
  const int at = from == (position + 1) % 4 ? 0 : from == (position + 2) % 4 ? 1 : from == (position + 3) % 4 ? 2 : 0;
  int cards[4];
  for (int i = 0, k = 0; i < 4; ++i) cards[i] = i == at ? claimed : hand[k++];
  for (int i = 0; i < 4; ++i) Get(cards[i])->ImageFacing = i == at && from >= 0 ? from : FacingOf(position);
  PutMeld(position, group, cards, 4, kMeldKong, at, true);
  return true;
}

bool CTileTable::PlacePnGang(int position, const MeldRecord& r, bool restoring) {
  if (position < 0 || position > 3) return false;
  int added = kEmpty;
  if (restoring) {
    added = FreeCard();
    if (added == kEmpty) return false;
    ResetCard(pool_[static_cast<size_t>(added)]);
    pool_[static_cast<size_t>(added)].State = kCardHand;
  } else if (HasHandTile(position)) {
    Card* c = RemoveHandTile(position, r.claimed);
    if (!c) return false;
    added = IndexOf(c);
    InsertDrawnTileSorted(position);
  } else {
    added = Slot(position, 0);
    if (!Get(added)) return false;
    Slot(position, 0) = kEmpty;
  }
  // The peng is found by sort value and not by id, because the added tile need not have the same
  // id as the first tile of the group.
  const int value = GetSortValue(r.claimed);
  for (int m = 0; m < kMeldGroups; ++m) {
    Card* first = MeldCard(position, m, 0);
    if (!first || !first->Shown || GetSortValue(first->CardTileId) != value) continue;
    for (int i = 0; i < 3; ++i) {
      if (Card* c = MeldCard(position, m, i)) c->MeldKind = kMeldKong;
    }
    Card& c = pool_[static_cast<size_t>(added)];
    c.Shown = 1, c.FaceUp = 1, c.InHand = 0, c.CardTileId = r.claimed, c.ImageFacing = FacingOf(position);
    c.MeldKind = kMeldKong, c.MeldLayout = first->MeldLayout, c.SlotIndex = 3, c.GroupIndex = m;
    c.Position = position, c.State = kCardHand;
    // The fourth slot of the group, which a peng leaves empty: slot 14 for group 0.
    Slot(position, 17 - 4 * m - 3) = added;
    return true;
  }
  // No peng to grow: a tile taken from the free pool goes back.
  if (restoring) ResetCard(pool_[static_cast<size_t>(added)]);
  return false;
}

bool CTileTable::PlaceAnGang(int position, const MeldRecord& r, bool restoring) {
  if (position < 0 || position > 3) return false;
  const int group = FreeMeldGroup(position);
  if (group < 0) return false;
  int cards[4] = {kEmpty, kEmpty, kEmpty, kEmpty};
  const bool byId = !restoring && position == 3 && HasHandTile(3);
  if (byId) {
    // A known hand gives up the four tiles by id; the drawn tile sorts in.
    const int ids[4] = {r.others[0], r.others[1], r.others[2], r.claimed};
    // All four are checked before any is removed, so a failed call leaves the own hand unchanged.
    // The InHand test is needed because FindHandTile also finds meld tiles.
    for (int k = 0; k < 4; ++k)
      if (FindHandTile(3, ids[k]) < 0 || !HandCard(3, FindHandTile(3, ids[k]))->InHand) return false;
    for (int k = 0; k < 4; ++k) cards[k] = IndexOf(RemoveHandTile(3, ids[k]));
    InsertDrawnTileSorted(3);
  } else {
    for (int k = 0; k < 3; ++k) {
      const int last = GetLastHandIndex(position);
      if (last < 0) return false;
      cards[k] = Slot(position, last);
      Slot(position, last) = kEmpty;
    }
  }
  if (byId) {
    // The fourth tile came from the hand with the other three.
  } else if (restoring) {
    cards[3] = FreeCard();
    if (cards[3] == kEmpty) return false;
    // The card still counts as free after this; PutMeld gives it its State, and nothing asks for a
    // free card before then.
    ResetCard(pool_[static_cast<size_t>(cards[3])]);
  } else {
    cards[3] = Slot(position, 0);
    if (!Get(cards[3])) return false;
    Slot(position, 0) = kEmpty;
  }
  const bool shown = data_ && data_->IsAnGangTileShown();
  const bool own = position == 3;
  for (int i = 0; i < 4; ++i) {
    Card* c = Get(cards[i]);
    // For other players the first three ids stay unknown; only the fourth card gets one, and its
    // face is decided below.
    c->CardTileId = i < 3 ? (own ? r.others[i] : kNoTile) : r.claimed;
    c->ImageFacing = FacingOf(position);
  }
  PutMeld(position, group, cards, 4, kMeldKong, 1, false);
  // Has to follow PutMeld, which lays all four face down. The owner sees the fourth tile, while
  // others and lookers-on see it only if the data allows it.
  Get(cards[3])->FaceUp = own && !lookOn_ ? 1 : shown ? 1 : 0;
  return true;
}

void CTileTable::RestoreFromSnapshot() {
  // The places must be taken from hands that are shown, as GetLastHandIndex passes over hidden
  // cards.
  for (int p = 0; p < 4; ++p) {
    for (int slot = 1; slot < kFullHandSize; ++slot) {
      if (Card* c = HandCard(p, slot)) c->Shown = 1;
    }
  }
  struct Step {
    MeldList list;
    int how;  // 0 meld, 1 kong on a throw, 2 added kong, 3 concealed kong
  };
  // Pengs come before added kongs because PlacePnGang needs a group already on the table to
  // extend.
  const Step steps[] = {{kPengs, 0}, {kChis, 0}, {kMnGangs, 1}, {kPnGangs, 2}, {kAnGangs, 3}};
  for (const Step& step : steps) {
    for (int chair = 0; chair < chairs_ && chair < 4; ++chair) {
      const int p = ChairToPosition(chair);
      if (p < 0) continue;
      const int count = std::clamp(PlayWord(data_, step.list.counts + chair), 0, kUnitsPerChair);
      for (int u = 0; u < count; ++u) {
        // Unit 2 of chair 1 begins (1 * 6 + 2) * 7 = 56 words after the start of its list.
        const int base = step.list.units + (chair * kUnitsPerChair + u) * kUnitWords;
        MeldRecord r;
        r.chair = chair, r.source = PlayWord(data_, base + 4);
        const bool kong = step.list.kind == kMeldKong;
        // The claimed tile follows the others in the unit: word 3 for a kong, word 2 for a meld of
        // three. Word 4 holds the source chair in both.
        r.claimed = PlayWord(data_, base + (kong ? 3 : 2));
        r.others[0] = PlayWord(data_, base);
        r.others[1] = PlayWord(data_, base + 1);
        r.others[2] = kong ? PlayWord(data_, base + 2) : -1;
        switch (step.how) {
          case 0: PlaceMeld(p, step.list.kind, r, true); break;
          case 1: PlaceMnGang(p, r, true); break;
          case 2: PlacePnGang(p, r, true); break;
          default: PlaceAnGang(p, r, true); break;
        }
      }
    }
  }
}

void CTileTable::RestoreGameView() {
  // The order counts. The wall is laid out in full and then reduced, which frees cards for the
  // discards and hands. The last throw can only be lifted from discards already restored, and
  // melds are cut from hands already laid out. Sorting comes last, when only standing tiles are
  // left in the own hand.
  AllocWallSprites();
  ShowWallSprites(true);
  UpdateWallSprites();
  RestoreDiscards();
  ShowThrownTile();
  AllocHandSprites();
  AllocOwnHand();
  RestoreFromSnapshot();
  SortHand(3);
}

// ---- the end of the hand ------------------------------------------------------------

namespace {
int PlacedIds(const int32_t ids[32], int out[32]) {
  int n = 0;
  for (int i = 0; i < 32; ++i) {
    // Closes the gaps in the list: 5, -1, 8 gives 5, 8 and a count of 2.
    if (ids[i] != -1) out[n++] = ids[i];
  }
  return n;
}
}  // namespace

int CTileTable::ShiftHandRight(int position, const int32_t ids[32]) {
  if (position < 0 || position > 3) return 0;
  int list[32];
  const int total = PlacedIds(ids, list);
  int n = 0;
  // The opened hand starts in slot 1, leaving slot 0 to ShowOpenTile. Missing cards come from the
  // pool; if that is empty, the hand is opened with the tiles placed so far.
  for (int i = 0; i < total && 1 + i < kFullHandSize; ++i) {
    Card* c = HandCard(position, 1 + i);
    if (!c) {
      const int free = FreeCard();
      if (free == kEmpty) break;
      Slot(position, 1 + i) = free;
      c = Get(free);
      ResetCard(*c);
    }
    c->CardTileId = list[i];
    ++n;
  }
  if (n == 0) return 0;
  SortSlots(position, 1, n);
  // Runs over the whole used row and not just the n tiles, so melds lying there are turned face up
  // too.
  for (int s = 1; s < kHandSlotsUsed; ++s) {
    if (Card* c = HandCard(position, s)) c->FaceUp = 1;
  }
  for (int s = 1; s <= n; ++s) {
    Card* c = HandCard(position, s);
    // InHand goes off and the state changes, so the opened tiles no longer count as a hand that
    // can be played from.
    c->Shown = 1, c->InHand = 0, c->ImageFacing = FacingOf(position), c->State = kCardOpened;
    c->SlotIndex = s, c->GroupIndex = kFullHandSize, c->Position = position;
  }
  return n;
}

int CTileTable::ShiftHandLeft(int position, const int32_t ids[32]) {
  if (position < 0 || position > 3) return 0;
  int list[32];
  const int total = PlacedIds(ids, list);
  int n = 0;
  // Same work as ShiftHandRight, but the tiles start in slot 0, so no place is kept for a separate
  // tile.
  for (int i = 0; i < total && i < kFullHandSize; ++i) {
    Card* c = HandCard(position, i);
    if (!c) {
      const int free = FreeCard();
      if (free == kEmpty) break;
      Slot(position, i) = free;
      c = Get(free);
      ResetCard(*c);
    }
    c->CardTileId = list[i];
    ++n;
  }
  if (n == 0) return 0;
  SortSlots(position, 0, n - 1);
  for (int s = 0; s < kHandSlotsUsed; ++s) {
    if (Card* c = HandCard(position, s)) c->FaceUp = 1;
  }
  for (int s = 0; s < n; ++s) {
    Card* c = HandCard(position, s);
    c->Shown = 1, c->InHand = 0, c->ImageFacing = FacingOf(position), c->State = kCardOpened;
    c->SlotIndex = s, c->GroupIndex = kFullHandSize, c->Position = position;
  }
  return n;
}

void CTileTable::ShowOpenTile(int position, int tileId) {
  if (position < 0 || position > 3) return;
  Card* c = HandCard(position, 0);
  // The slot may already be empty after a throw or sorting, in which case a fresh card is taken;
  // otherwise the card there is changed in place.
  if (!c) {
    const int free = FreeCard();
    if (free == kEmpty) return;
    Slot(position, 0) = free;
    c = Get(free);
    ResetCard(*c);
  }
  c->Shown = 1, c->FaceUp = 1, c->InHand = 0, c->CardTileId = tileId, c->Position = position;
  c->State = kCardOpened, c->ImageFacing = FacingOf(position), c->SlotIndex = 0, c->GroupIndex = kFullHandSize;
}

// ---- clock --------------------------------------------------------------------------

std::vector<int> CTileTable::ArrowSteps(int from, int to) {
  // The ring has eight places, and only even ones may be a target. No steps are given when the
  // arrow is already there.
  if (from == to || to % 2 != 0) return {};
  // The distance is brought into 0 to 7: from 6 to 0 gives -6 and so 2.
  const int distance = ((to - from) % 8 + 8) % 8;
  switch (distance) {
    case 4: {
      std::vector<int> steps;
      // A half turn goes backwards through every place: from 0 to 4 it gives 7, 6, 5, 4.
      for (int k = 1; k <= 4; ++k) steps.push_back(((from - k) % 8 + 8) % 8);
      return steps;
    }
    case 6: return {7, to};
    case 2: return {(from + 1) % 8, to};
    default: return {};
  }
}

bool CTileTable::ClockTick() {
  if (clock_ >= 1) {
    timeoutTicks_ = 0;
    --clock_;
    return false;
  }
  // A negative clock is stopped and does not count overtime.
  if (clock_ < 0) return false;
  ++timeoutTicks_;
  // True on the third tick after zero and every tenth one after it: 3, 13, 23. The count starts
  // again once the clock has been set to 1 or more and ticks.
  return timeoutTicks_ % 10 == 3;
}
