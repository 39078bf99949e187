// The table server of tools/tableserver for a test whose own headers clash
// with the table logic's (both name a record TableHeader): started here, seen
// through its port only.
#pragma once

#include <memory>

class LiveTable {
 public:
  // Three robots without thinking time, the given number of bouts; a
  // stacked hand and draws (hand notation) for the first person to enter.
  explicit LiveTable(int bouts, const char* stackHand = nullptr, const char* stackDraws = nullptr);
  ~LiveTable();
  bool Start();
  int Port() const;
  static int AutoPlayOnId();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
