// The chat lines the table view writes during a bout. Every name that comes
// from a player is escaped before it joins the mark-up, so a nickname holding
// '#', '<' or '>' shows as typed and can never open a tag or a code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mahjong {

// '#', '<' and '>' each get a '#' in front: the chat view's literal form.
// None of the three is ever the second byte of a GBK character.
std::string EscapeMarkup(std::string_view text);

std::string PlayerReadyLine(std::string_view name);
std::string PlayerOfflineLine(std::string_view nickname);
std::string PlayerBackLine(uint32_t colour, std::string_view nickname);
std::string AskSeeCardsLine(std::string_view watched);
std::string ShowCardsPermissionLine(std::string_view player, bool allow, std::string_view looker);
// The round header: table and hand number, then the base silver or score.
std::string RoundHeaderLines(int table, int hand, bool silverRoom, int base);
// Auto-play may be asked for again 5 s after it ended; empty once it may.
std::string AutoPlayWaitLine(uint32_t stoppedAt, uint32_t now);
inline constexpr uint32_t kAutoPlayPauseMs = 5000;

}  // namespace mahjong
