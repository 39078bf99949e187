// Test players and bout settings that let every seated player start: no
// score, silver or bout-count limit stands in the way.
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

// A player for the chair (user id 100 + chair); the table deletes it.
inline TablePlayer* MakePlayer(int chair, int score = 500, int silver = 10000) {
  auto* p = new TablePlayer;
  p->userId = 100 + chair;
  p->chair = chair;
  p->score = score;
  p->silver = silver;
  return p;
}
