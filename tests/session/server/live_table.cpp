#include "session/server/live_table.h"

#include "tableserver/table_server.h"

struct LiveTable::Impl {
  explicit Impl(const tableserver::ServerOptions& o) : server(o) {}
  tableserver::TableServer server;
};

LiveTable::LiveTable(int bouts) {
  tableserver::ServerOptions o;
  o.game.robots = 3;
  o.game.robotDelayMs = 0;
  o.game.bouts = bouts;
  impl_ = std::make_unique<Impl>(o);
}

LiveTable::~LiveTable() = default;
bool LiveTable::Start() { return impl_->server.Start(); }
int LiveTable::Port() const { return impl_->server.Port(); }
int LiveTable::AutoPlayOnId() { return tableserver::kMsgAutoPlayOn; }
