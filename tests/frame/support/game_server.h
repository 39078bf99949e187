// A game server for the process tests: a table of our own on 127.0.0.1 with
// robots in the chairs the hall's user does not take, for the program to
// connect to at start-up. Kept behind this header because the table's
// records and the session's share names.
#pragma once

#include <memory>

class GameServerFixture {
 public:
  // tableNumber: the hall's table; robots: chairs 4 - robots .. 3.
  explicit GameServerFixture(int tableNumber = 7, int robots = 2);
  ~GameServerFixture();
  bool Started() const { return started_; }
  int Port() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool started_ = false;
};
