/*
 * Builds a table server with fixed options behind a private pointer and forwards Start and Port to
 * it.
 */
#include "two_player_table.h"

#include "tableserver/table_server.h"

struct TwoPlayerTable::Impl {
  static tableserver::ServerOptions Options() {
    tableserver::ServerOptions o;
    o.game.robots = 2;
    o.game.robotDelayMs = 0;
    return o;
  }
  tableserver::TableServer server{Options()};
};

TwoPlayerTable::TwoPlayerTable() : impl_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is complete, because unique_ptr cannot delete an incomplete type.
TwoPlayerTable::~TwoPlayerTable() = default;
bool TwoPlayerTable::Start() { return impl_->server.Start(); }
int TwoPlayerTable::Port() const { return impl_->server.Port(); }
