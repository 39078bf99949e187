/*
 * Keeps a short list of distinct amounts, oldest first, and turns it into the stored text and
 * back. Remember changes only the list in memory; Store must follow for the ini file to have it.
 */
#include "frame/deposit_history.h"

#include <algorithm>

#include "frame/amount_text.h"
#include "platform/ini.h"

namespace {
constexpr const char* kSection = "DEPOSIT";
}

void DepositHistory::Parse(std::string_view stored) {
  entries_.clear();
  size_t parts = 0;
  while (parts < kMaxParts) {
    const size_t bar = stored.find('|');
    const std::string_view part = stored.substr(0, bar);
    // Invalid parts count too, so a long damaged value is given up after kMaxParts.
    ++parts;
    // A repeated amount keeps its first place: "100|200|100|" begins with 100 and 200.
    if (const auto v = ParseAmount(part))
      if (std::find(entries_.begin(), entries_.end(), *v) == entries_.end()) entries_.push_back(*v);
    if (bar == std::string_view::npos) break;
    stored.remove_prefix(bar + 1);
  }
  // With eight amounts the first two go, leaving the newest six.
  if (entries_.size() > kMaxEntries)
    entries_.erase(entries_.begin(), entries_.end() - static_cast<std::ptrdiff_t>(kMaxEntries));
}

std::string DepositHistory::Format() const {
  std::string out;
  for (int32_t v : entries_) out += std::to_string(v) + "|";
  return out;
}

bool DepositHistory::Remember(int32_t amount) {
  if (amount < kMinAmount || amount > kMaxAmount) return false;
  if (std::find(entries_.begin(), entries_.end(), amount) != entries_.end()) return false;
  // Makes room before adding, so the list stays within kMaxEntries.
  if (entries_.size() >= kMaxEntries) entries_.erase(entries_.begin());
  entries_.push_back(amount);
  return true;
}

void DepositHistory::Load(const std::string& iniPath, std::string_view key) {
  Parse(platform::IniReadString(iniPath, kSection, key, ""));
}

bool DepositHistory::Store(const std::string& iniPath, std::string_view key) const {
  return platform::IniWriteString(iniPath, kSection, key, Format());
}
