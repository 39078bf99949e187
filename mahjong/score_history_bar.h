// CScoreHistoryBar: the mahjong side bar's top bar, the frame's advert bar
// with its tabs touching and a score table whose header row has no column
// lines and bold titles.
#pragma once

#include "frame/advert_bar.h"

class CScoreHistoryBar : public CAdvertBar {
 protected:
  void DrawGrid(int width, int height, int columns, int header, int row, int rows) override;
  int HeaderWeight() override { return 600; }
  int AdvertTabInset() override { return 1; }
};
