// The amounts a player saved to or took from the safe box before, offered
// again in the dialogs' drop-down list. Kept in the game ini ("DEPOSIT",
// "Save" or "Take") as each amount in decimal followed by '|', oldest first.
// A damaged value keeps only the parts that are valid amounts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class DepositHistory {
 public:
  static constexpr size_t kMaxEntries = 6;
  // How many parts of a stored value are looked at.
  static constexpr size_t kMaxParts = 100;

  // Replaces the history by the valid amounts of a stored value; when it
  // holds more than kMaxEntries, the newest are kept.
  void Parse(std::string_view stored);
  // The stored form of the history.
  std::string Format() const;
  // Adds an amount just used; false (nothing changed) when it is already
  // there or is no valid amount. The oldest goes when the list is full.
  bool Remember(int32_t amount);

  const std::vector<int32_t>& Entries() const { return entries_; }

  // Reading and writing the key of the ini file.
  void Load(const std::string& iniPath, std::string_view key);
  bool Store(const std::string& iniPath, std::string_view key) const;

 private:
  std::vector<int32_t> entries_;
};
