// Hand notation for tests and tools: "123m 456p 789s 11z 1f" -- digits then a
// suit letter (m characters, s bamboo, p circles, z honours 1-7 east south
// west north red green white, f flowers 1-8). Spaces are optional.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rules/tile.h"

struct ParsedHand {
  bool ok = false;
  std::string error;        // what is wrong and where, when !ok
  std::vector<TileId> ids;  // one physical id per tile, copies taken in id order
  std::vector<TileValue> values;
  TileCounts counts;
};

// Parses text; a malformed hand (bad digit, missing or unknown suit letter,
// more than four of a tile) gives ok = false and an error.
ParsedHand ParseHand(std::string_view text);

// Convenience forms for tests: throw std::invalid_argument on malformed input.
TileCounts HandCounts(std::string_view text);
std::vector<TileId> HandIds(std::string_view text);
// The id of a single tile such as "5p" or "7z".
TileId TileIdOf(std::string_view tile);

// Writes counts back in the notation, suits in the order m s p z f.
std::string FormatCounts(const TileCounts& counts);
