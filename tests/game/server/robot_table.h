// The table server of tools/tableserver with three robots for a test that
// also includes the application's records (both name a record TableHeader):
// chair 0 for the player, a seeded deck, a short grace past the clocks and
// the client playing its own auto-play, quick pass when asked. Seen through
// its port only.
#pragma once

#include <cstdint>
#include <memory>

class RobotTable {
 public:
  RobotTable(uint64_t seed, int bouts, bool quickPass = false);
  ~RobotTable();
  bool Start();
  int Port() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
