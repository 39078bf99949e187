// Peer texts (chat lines, nicknames, user names) made safe to place inside
// chat mark-up: every '#', '<' and '>' gets the mark-up's escape so that it
// shows as itself and can start neither a tag, a colour code nor a face.
// The text is walked as GBK characters in step with the mark-up scanner, so a
// stray lead byte cannot swallow the escape and leave the next byte live: a
// lead byte without a proper trail byte becomes '?'.
#pragma once

#include <string>
#include <string_view>

std::string EscapeChatText(std::string_view peer);
