// An engine clock that moves only when a test tells it to: the performance
// counter counts milliseconds, and the tick count follows it unless a test
// sets it apart (to drive the core's fallback when the counter goes back).
#pragma once

#include <cstdint>
#include <optional>

#include "engine/game_core.h"

class ManualCoreClock : public CoreClockSource {
 public:
  int64_t Counter() override { return ms; }
  int64_t Frequency() override { return 1000; }
  uint32_t Ticks() override { return ticks ? *ticks : static_cast<uint32_t>(ms); }

  int64_t ms = 0;
  std::optional<uint32_t> ticks;
};
