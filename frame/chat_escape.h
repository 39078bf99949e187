// Peer texts (chat lines, nicknames, user names) made safe to place inside
// chat mark-up: every '<' and '>' and every '#' that could start a colour
// code or an escape gets the mark-up's escape, so that it shows as itself
// and can start no tag and no colour. A '#' before a double-byte character
// stays: that is a face code, which shows one of our own face pictures.
// The text is walked as GBK characters in step with the mark-up scanner, so a
// stray lead byte cannot swallow the escape and leave the next byte live: a
// lead byte without a proper trail byte becomes '?'.
#pragma once

#include <string>
#include <string_view>

std::string EscapeChatText(std::string_view peer);
