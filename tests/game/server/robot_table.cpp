/*
 * Runs a table server inside the test process: the constructor turns its arguments into options
 * with three robots that play without delay, Start opens the server and Port tells where to
 * connect.
 */
#include "robot_table.h"

#include "tableserver/table_server.h"

struct RobotTable::Impl {
  explicit Impl(tableserver::ServerOptions o) : server(o) {}
  tableserver::TableServer server;
};

RobotTable::RobotTable(uint64_t seed, int bouts, bool quickPass) {
  tableserver::ServerOptions o;
  o.game.robots = 3;
  o.game.robotDelayMs = 0;
  o.game.seed = seed;
  o.game.bouts = bouts;
  o.game.graceMs = 50;  // the server draws at once for a player who waits
  o.game.clientAutoPlay = true;
  o.game.quickPass = quickPass;
  impl_ = std::make_unique<Impl>(o);
}
// Defaulted here, where Impl is a complete type and can be deleted.
RobotTable::~RobotTable() = default;
bool RobotTable::Start() { return impl_->server.Start(); }
int RobotTable::Port() const { return impl_->server.Port(); }
