/*
 * Checks typed digits and converts them to a number within given limits, with an empty result for
 * anything else.
 */
#include "frame/amount_text.h"

#include <charconv>

bool IsAmountChar(char32_t c) { return c >= U'0' && c <= U'9'; }

std::optional<int64_t> ParseNumber(std::string_view text, int64_t lo, int64_t hi) {
  // Nineteen digits can still overflow, as 9999999999999999999 does; from_chars then reports an
  // error.
  if (text.empty() || text.size() > 19) return std::nullopt;
  for (char c : text)
    if (!IsAmountChar(static_cast<unsigned char>(c))) return std::nullopt;
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (v < lo || v > hi) return std::nullopt;
  return v;
}
