// Where a seat board and its ready animation go, and how a nickname is
// shortened for the board. The boards (CPlayerBoard, CZorpPlayerBoard) ask
// these; they hold no state.
#pragma once

#include <string>

struct BoardPlace {
  int x = 0, y = 0;
  double angle = 0;  // the left board is turned 270 degrees, the right one 90
};

// The table area and the board image's height h. The game's boards sit on
// every seat and the side boards 35 px above the middle; the template's
// leave out the left seat without four chairs and the right one without
// three or four.
BoardPlace PlaceBoardBySeat(int seat, int left, int top, int right, int bottom, int h, bool gameBoards, int chairs);

// The ready animation of the game's board, of size w x h, by seat; the
// metrics follow the view's size class (viewWidth and the table area).
BoardPlace PlaceReadyAnimation(int seat, int viewWidth, int left, int top, int right, int bottom, int w, int h);

// A nickname of fewer than 10 bytes whole; a longer one its first 8 bytes
// (fewer when the 8th would halve a GBK character) and "..".
std::string ShortenName(const std::string& name);
