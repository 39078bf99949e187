// CZorpCard: this game's tile object. The game draws its tiles as the
// mahjong template does; the class is where the game would differ.
#pragma once

#include "mahjong/mahjong_card.h"

class CZorpCard : public CMahjongCard {
 public:
  CZorpCard() = default;
  ~CZorpCard() override = default;
};
