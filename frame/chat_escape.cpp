#include "frame/chat_escape.h"

#include "platform/text.h"

namespace {

bool IsTrail(unsigned char c) { return c >= 0x40 && c != 0x7F && c != 0xFF; }

}  // namespace

std::string EscapeChatText(std::string_view peer) {
  std::string out;
  out.reserve(peer.size() + peer.size() / 4);
  for (size_t i = 0; i < peer.size(); ++i) {
    const auto c = static_cast<unsigned char>(peer[i]);
    if (c == 0) break;  // the mark-up ends at a zero; so does the peer's text
    if (platform::IsGbkLead(c)) {
      if (i + 1 < peer.size() && IsTrail(static_cast<unsigned char>(peer[i + 1]))) {
        out += peer[i];
        out += peer[i + 1];
        ++i;
      } else {
        out += '?';
      }
      continue;
    }
    if (c >= 0x80) {  // 0x80 and 0xFF are no GBK characters
      out += '?';
      continue;
    }
    // '#' before a double-byte character can only name a face of our own
    // skin (or show as itself when there is none): it is left for the face
    // the player picked. Before anything else it could start a colour.
    const bool face = c == '#' && i + 2 < peer.size() && platform::IsGbkLead(static_cast<unsigned char>(peer[i + 1])) &&
                      IsTrail(static_cast<unsigned char>(peer[i + 2]));
    if ((c == '#' && !face) || c == '<' || c == '>') out += '#';
    out += static_cast<char>(c);
  }
  return out;
}
