/*
 * Reads texts out of fixed byte fields and cuts them on character boundaries; SplitFanNames builds
 * on FieldText and CutText.
 */
#include "mahjong/mahjong_text.h"

#include <algorithm>
#include <cstring>

#include "platform/text.h"

namespace mahjong {

std::string FieldText(const uint8_t* field, size_t fieldBytes, size_t limit) {
  if (!field) return {};
  const auto* c = reinterpret_cast<const char*>(field);
  const void* nul = std::memchr(c, 0, fieldBytes);
  const size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - c) : fieldBytes;
  return platform::GbkCut(std::string_view(c, n), limit);
}

std::string CutText(const std::string& text, size_t limit) { return platform::GbkCut(text, limit); }

std::vector<std::string> SplitFanNames(const uint8_t* area, size_t available) {
  std::vector<std::string> names;
  if (!area) return names;
  const std::string all = FieldText(area, std::min(available, kFanTextBytes), kFanTextBytes);
  // Walk whole characters: "|" (0x7C) is also a valid second byte of a GBK
  // character and must not split one.
  std::string name;
  for (size_t i = 0; i < all.size();) {
    // A lead byte takes its follower along unexamined; one at the very end, without a follower, is
    // copied as a single byte.
    if (platform::IsGbkLead(all[i]) && i + 1 < all.size()) {
      name.append(all, i, 2);
      i += 2;
    } else if (all[i] == '|') {
      names.push_back(CutText(name, kFanNameBytes));
      name.clear();
      ++i;
    } else {
      name.push_back(all[i++]);
    }
  }
  // The last name has no "|" behind it, so it is added here. "a||b" gives three names with an
  // empty one in the middle, and an empty text gives one empty name.
  names.push_back(CutText(name, kFanNameBytes));
  return names;
}

}  // namespace mahjong
