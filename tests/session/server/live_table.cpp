/*
 * Wraps a table server in an opaque Impl so that tests can start it and learn its port; the
 * constructor turns its arguments into server options with three robots that play without delay.
 */
#include "session/server/live_table.h"

#include <string>

#include "tableserver/table_server.h"

struct LiveTable::Impl {
  explicit Impl(const tableserver::ServerOptions& o) : server(o) {}
  tableserver::TableServer server;
};

LiveTable::LiveTable(int bouts, const char* stackHand, const char* stackDraws) {
  tableserver::ServerOptions o;
  o.game.robots = 3;
  o.game.robotDelayMs = 0;
  o.game.bouts = bouts;
  std::string error;
  if (stackHand) tableserver::ParseDealStack(stackHand, stackDraws ? stackDraws : "", &o.game.stack, &error);
  impl_ = std::make_unique<Impl>(o);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
LiveTable::~LiveTable() = default;
bool LiveTable::Start() { return impl_->server.Start(); }
int LiveTable::Port() const { return impl_->server.Port(); }
int LiveTable::AutoPlayOnId() { return tableserver::kMsgAutoPlayOn; }
