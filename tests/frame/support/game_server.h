// A game server for the process tests: a table of our own on 127.0.0.1 with
// robots in the chairs the hall's user does not take, for the program to
// connect to at start-up. Kept behind this header because the table's
// records and the session's share names.
#pragma once

#include <cstdint>
#include <memory>

class GameServerFixture {
 public:
  // tableNumber: the hall's table; robots: chairs 4 - robots .. 3.
  explicit GameServerFixture(int tableNumber = 7, int robots = 2);
  // With the users' protection code for the safe box (0: none is set).
  GameServerFixture(int tableNumber, int robots, int32_t protectionCode);
  ~GameServerFixture();
  bool Started() const { return started_; }
  int Port() const;
  // The safe box as the server keeps it: the user's balance, and the
  // calculation result the code it issued last asks for (-1: none issued).
  int32_t SafeBoxBalance(int32_t user);
  int32_t ExpectedKey(int32_t user);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool started_ = false;
};
