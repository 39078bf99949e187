// Scoring a hand written as text: the winning hand in the hand notation with
// its melds, winning tile, hu kind, seat wind, flowers and conditions, built
// into a chair state and run through this game's hand search. tools/fancalc
// and the tests score hands through this one entry point.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rules/hu_result.h"
#include "rules/zorp_fan.h"

struct ZorpScoreReport {
  bool ok = false;      // the input was well formed
  std::string error;    // what is wrong with the input, when !ok
  bool hu = false;      // the hand wins
  int score = 0;        // base fan 8 plus the fan points
  int huKind = 0;
  TileId winTile = TILE_NONE;
  FanTable fans{};
  HuResult result;
  ZorpChairState state;

  // "n" for each earned fan in fan-number order, "n=entry" where the entry
  // is not the fan's class value (multiples); joined by spaces.
  std::string FanList() const;
  bool Has(int fan) const { return fan >= 0 && fan < FAN_SLOTS && fans[fan] != 0; }
};

// Parses the text and scores it. Tokens, separated by spaces:
//   hand=<tiles>   the concealed tiles before the winning tile (required)
//   win=<tile>     the winning tile (required)
//   by=throw|self|rob   how the hand was won (default throw)
//   peng=<3 tiles> chi=<3 tiles> kong=<4 tiles> ankong=<4 tiles> addkong=<4 tiles>
//                  melds, each repeatable (kong: on a throw; addkong: a peng raised)
//   seat=E|S|W|N   seat wind (default E, the banker)
//   flowers=<0..8> exposed flowers
//   out=<tiles>    tiles already out of play (for the last tile of its kind)
//   last           the wall is exhausted
//   afterkong      the winning tile is a replacement draw after a kong or flower
//   minfans=<n>    fans needed beyond the base fan and flowers (default 1)
ZorpScoreReport ScoreZorpHand(std::string_view text);
ZorpScoreReport ScoreZorpHand(const std::vector<std::string>& tokens);

// The syntax above as help text (UTF-8).
const char* ZorpHandSyntax();
// The report as UTF-8 lines: the reading, each fan (number, name, entry)
// and the score, or why the hand does not win or the input is malformed.
std::string FormatZorpReport(const ZorpScoreReport& report);
