// The opening of a hand as the table view plays it: the dice (from the
// table record, or rolled by the rules kit's one generator on the offline
// test table), the timed steps of the roll, the order in which the seats
// take their tiles, and the info panel's parts.
#pragma once

#include <string>
#include <vector>

class CMahjongData;

struct DiceRoll {
  int values[4] = {};
  // The side bar's system line of an offline roll ("%d,%d,%d,%d\r\n"), else "".
  std::string line;
  // The dice pictures: "dice%d_00" for dice 0 and 2, "dice%d_01" for 1 and 3
  // ("" for a die without a value).
  std::string images[4];
  // Two dice: the deal starts after 1000 ms; four: the first pair is hidden
  // at 1000 ms and the deal starts at 2000 ms.
  bool fourDice = false;
  int dealStartMs = 1000;
};

DiceRoll RollDice(CMahjongData* data, bool offline, bool replay);

// Screen positions in the order the seats take their tiles: the banker's
// first, then on by the turn order (each seat's previous position).
std::vector<int> DealOrder(int bankerPosition, int chairs);

// One part of the info panel: an image at a point of the panel.
struct InfoPart {
  const char* image;
  int x, y;
};
// The panel's parts (background, captions, digits) by size and whether a
// joker indicator is shown; the joker tile's own place is added by the view.
std::vector<InfoPart> InfoPanelParts(bool small, bool joker);
