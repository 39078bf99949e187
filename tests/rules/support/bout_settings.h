// Bout settings that let every seated test player start: no score, silver or
// bout-count limit stands in the way.
#pragma once

#include "rules/game_table.h"

inline BoutSettings OpenSettings(int baseScore) {
  BoutSettings s;
  s.minScore = -1000000;
  s.maxScore = 1000000;
  s.maxPlayerBouts = 1000;
  s.maxTableBouts = 1000;
  s.baseScore = baseScore;
  return s;
}
