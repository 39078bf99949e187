// The table server of tools/tableserver for a test that also includes the
// application's records (both name a record TableHeader): two chairs for
// people, two robots without thinking time, seen through its port only.
#pragma once

#include <memory>

class TwoPlayerTable {
 public:
  TwoPlayerTable();
  ~TwoPlayerTable();
  bool Start();
  int Port() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
