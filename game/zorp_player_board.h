// CZorpPlayerBoard: this game's seat board. The plate never shows the
// marked frame, the side boards sit 35 px above the table's middle, the
// ready mark has its own places inside the table, the auto-play and offline
// marks blink three times and then stay, and a new round also takes the
// ready mark away.
#pragma once

#include "mahjong/player_board.h"

class CZorpPlayerBoard : public CPlayerBoard {
 public:
  void PlaceBySeat() override;
  void CalcPosition() override;
  void ResetRound() override;

 protected:
  int BlinkCount() override { return kBlinks; }
  int PlateFrame() override;

 private:
  static constexpr int kBlinks = 3;
};
