// Where the own row lies and which of its slots a dragged tile lands on.
// The own row runs from right to left: slot 0 (the drawn tile) or slot 1 is
// the rightmost tile, the highest occupied slot the leftmost. Kept apart
// from the engine objects so the drop rules are checked without a display.
#pragma once

#include <array>

#include "engine/game_object.h"
#include "mahjong/card_geometry.h"

inline constexpr int kOwnRowSlots = 18;

// One slot of the own row as the drop sees it: whether an in-play tile
// stands there and that tile's left edge in view pixels.
struct OwnSlotEdge {
  bool used = false;
  int left = 0;
};
using OwnRowEdges = std::array<OwnSlotEdge, kOwnRowSlots>;

// The own hand's rectangle: 14 tiles and the drawn tile's gap wide, centred
// on the table area, resting on its bottom margin.
PageRect OwnHandRect(const TableGeometry& g);

// The slot under a point (x, y relative to the top of the hand rectangle):
// the first other tile whose box holds it; left of the leftmost tile -1
// (after the last tile); right of the rightmost tile that tile's slot;
// anywhere else the dragged slot itself (the row stays as it is).
int HitTestOwnRow(const OwnRowEdges& row, int dragged, int x, int y, int tileWidth, int handDepth);
