// Amounts of silver and calculation results as the player types them: which
// characters an amount input lets through, and the conversion of its text.
// The filter looks at the character a key produced, never at the key code, so
// Shift+1 ('!') is refused even though its key is a digit key.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Limits of an amount (eight digits) and of a calculation result (the input
// takes eleven digits; the request carries a 32-bit number).
inline constexpr int64_t kMinAmount = 1;
inline constexpr int64_t kMaxAmount = 99'999'999;
inline constexpr int64_t kMaxKeyResult = 2'147'483'647;

// True for the ASCII digits '0'..'9' only.
bool IsAmountChar(char32_t c);

// The whole text as a decimal number in [lo, hi]; nothing for an empty text,
// any non-digit (signs and blanks included), overflow or a value outside.
std::optional<int64_t> ParseNumber(std::string_view text, int64_t lo, int64_t hi);
inline std::optional<int32_t> ParseAmount(std::string_view text) {
  const auto v = ParseNumber(text, kMinAmount, kMaxAmount);
  if (!v) return std::nullopt;
  return static_cast<int32_t>(*v);
}
inline std::optional<int32_t> ParseKeyResult(std::string_view text) {
  const auto v = ParseNumber(text, 1, kMaxKeyResult);
  if (!v) return std::nullopt;
  return static_cast<int32_t>(*v);
}
