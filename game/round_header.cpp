/*
 * Chooses the opening line of a hand: the knock-out round comes first, then the room kind decides
 * between base silver and base score.
 */
#include "game/round_header.h"

#include <cstdio>

#include "game/auto_discard.h"

namespace {

constexpr int kKnockoutColour = 255;

template <typename... A>
std::string Format(const char* f, A... a) {
  char buf[256];
  const int n = std::snprintf(buf, sizeof buf, f, a...);
  // snprintf returns the length the full text would have had, so a result of 300 is brought down
  // to the 255 characters that fit.
  return n > 0 ? std::string(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1)
               : std::string();
}

}  // namespace

std::string ZorpRoundHeaderLine(const RoundHeaderFacts& f) {
  if (f.match && f.knockoutRound > 0) {
    // Past twenty the numeral has no Chinese form here: the digits stand.
    std::string round = FormatChineseNumber(f.knockoutRound);
    if (round.empty()) round = std::to_string(f.knockoutRound);
    return Format(" <c=%d><size=16>淘汰赛第%s轮\r\n", kKnockoutColour, round.c_str());
  }
  if (f.silverRoom) return Format("\r\n<size=12>【第%d局】基础银：<c=255>%d<>两\r\n", f.hand, f.baseSilver);
  return Format("\r\n<size=12>【第%d局】基础分：<c=255>%d<>分\r\n", f.hand, f.baseScore);
}
