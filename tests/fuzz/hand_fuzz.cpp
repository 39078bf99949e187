// libFuzzer target: the hand notation and the text form of a hand to score,
// from arbitrary bytes. A hand that parses must write back to the same
// counts; a scored hand must be well formed or say why not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rules/hand_notation.h"
#include "rules/zorp_fan_query.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ParsedHand hand = ParseHand(text);
  if (hand.ok) {
    if (hand.ids.size() != hand.values.size() || !hand.error.empty()) std::abort();
    const ParsedHand again = ParseHand(FormatCounts(hand.counts));
    if (!again.ok || again.values.size() != hand.values.size()) std::abort();
    for (int v = 0; v < TileCounts::kSlots; ++v) {
      if (again.counts[v] != hand.counts[v]) std::abort();
    }
  } else if (hand.error.empty()) {
    std::abort();
  }

  const ZorpScoreReport report = ScoreZorpHand(text);
  if (report.ok == !report.error.empty()) std::abort();
  if (!report.ok && report.hu) std::abort();
  FormatZorpReport(report);
  return 0;
}
