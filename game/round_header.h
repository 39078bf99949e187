// The chat line that opens each hand of this game: the hand number with its
// base silver or base score, or in a match's knock-out round that round in
// Chinese numerals.
#pragma once

#include <string>

struct RoundHeaderFacts {
  bool match = false;
  int knockoutRound = 0;
  bool silverRoom = false;
  int hand = 0;
  int baseSilver = 0;
  int baseScore = 0;
};
std::string ZorpRoundHeaderLine(const RoundHeaderFacts& f);
