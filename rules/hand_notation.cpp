/*
 * Turns compact tile text into physical tile ids, tile values and per-value counts, and writes
 * counts back as text. Digits are held until a suit letter arrives, then each digit becomes a tile
 * of that suit in the next unused copy. ParseHand reports bad input in its result, while the
 * convenience forms go through ParseOrThrow and raise the same message as an exception.
 */
#include "rules/hand_notation.h"

#include <stdexcept>

namespace {

// Suit letter -> tile-model suit and the highest rank it takes.
bool SuitOfLetter(char letter, int& suit, int& maxRank) {
  switch (letter) {
    case 'm': suit = TILE_SUIT_CHARACTERS; maxRank = 9; return true;
    case 's': suit = TILE_SUIT_BAMBOO; maxRank = 9; return true;
    case 'p': suit = TILE_SUIT_CIRCLES; maxRank = 9; return true;
    case 'z': suit = TILE_SUIT_HONORS; maxRank = 7; return true;
    case 'f': suit = TILE_SUIT_FLOWERS; maxRank = 8; return true;
    default: return false;
  }
}

// The physical id of the copy-th tile (0-based) of suit and rank; -1 when the
// model has no such copy.
TileId IdOf(int suit, int rank, int copy) {
  // Flowers have a single copy each, ids 136 to 143. Honours lie in four runs of seven from 108,
  // so the second copy of 5z is 108 + 7 + 4 = 119.
  if (suit == TILE_SUIT_FLOWERS) return copy == 0 ? 135 + rank : TILE_NONE;
  if (copy > 3) return TILE_NONE;
  if (suit == TILE_SUIT_HONORS) return 108 + copy * 7 + (rank - 1);
  return suit * 36 + copy * 9 + (rank - 1);
}

// Builds a fresh result, so tiles parsed before the error are dropped and ok stays false.
ParsedHand Fail(std::string message, size_t at) {
  ParsedHand hand;
  hand.error = message + " at offset " + std::to_string(at);
  return hand;
}

}  // namespace

ParsedHand ParseHand(std::string_view text) {
  ParsedHand hand;
  std::string pending;  // digits waiting for their suit letter
  size_t pendingStart = 0;
  // Copies of each tile value taken so far, kept across groups so that "1m 1m" yields two
  // different ids.
  int copies[TileCounts::kSlots] = {};
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == ' ' || ch == '\t' || ch == ',') {
      // A separator may not split digits from their letter: "12 m" fails at offset 0, where the
      // digits began.
      if (!pending.empty()) return Fail("digits without a suit letter", pendingStart);
      continue;
    }
    if (ch >= '0' && ch <= '9') {
      if (pending.empty()) pendingStart = i;
      pending += ch;
      continue;
    }
    int suit = 0, maxRank = 0;
    if (!SuitOfLetter(ch, suit, maxRank)) {
      return Fail(std::string("unknown character '") + ch + "'", i);
    }
    if (pending.empty()) return Fail(std::string("suit letter '") + ch + "' without digits", i);
    // In "55555m" the first four digits take copies 0 to 3 and the fifth fails at offset 4.
    for (size_t k = 0; k < pending.size(); ++k) {
      const int rank = pending[k] - '0';
      if (rank < 1 || rank > maxRank) {
        return Fail("rank " + std::to_string(rank) + " out of range for '" + ch + "'",
                    pendingStart + k);
      }
      const TileValue value = MakeTileValue(suit, rank);
      const TileId id = IdOf(suit, rank, copies[value]);
      if (id == TILE_NONE) {
        return Fail("too many copies of " + std::to_string(rank) + ch, pendingStart + k);
      }
      ++copies[value];
      hand.ids.push_back(id);
      hand.values.push_back(value);
      hand.counts.Add(value, 1);
    }
    pending.clear();
  }
  if (!pending.empty()) return Fail("digits without a suit letter", pendingStart);
  // Empty or separator-only text also gets here and gives a valid hand without tiles.
  hand.ok = true;
  return hand;
}

namespace {
ParsedHand ParseOrThrow(std::string_view text) {
  ParsedHand hand = ParseHand(text);
  if (!hand.ok) throw std::invalid_argument("hand \"" + std::string(text) + "\": " + hand.error);
  return hand;
}
}  // namespace

TileCounts HandCounts(std::string_view text) { return ParseOrThrow(text).counts; }

std::vector<TileId> HandIds(std::string_view text) { return ParseOrThrow(text).ids; }

TileId TileIdOf(std::string_view tile) {
  const ParsedHand hand = ParseOrThrow(tile);
  // Both an empty hand and several tiles are refused, so ids[0] below exists.
  if (hand.ids.size() != 1) {
    throw std::invalid_argument("\"" + std::string(tile) + "\" is not a single tile");
  }
  return hand.ids[0];
}

std::string FormatCounts(const TileCounts& counts) {
  static constexpr char kLetters[] = {'m', 's', 'p', 'z', 'f'};
  std::string out;
  for (int suit = 0; suit < 5; ++suit) {
    std::string digits;
    for (int rank = 1; rank <= 9; ++rank) {
      // Tile values step by ten per suit, so kLetters must follow that suit order; value 32 prints
      // as 2z.
      const int value = suit * 10 + rank;
      for (int k = 0; k < counts[value]; ++k) digits += static_cast<char>('0' + rank);
    }
    if (digits.empty()) continue;
    if (!out.empty()) out += ' ';
    out += digits;
    out += kLetters[suit];
  }
  return out;
}
