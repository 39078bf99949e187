#include "frame/support/game_server.h"

#include "tableserver/table_server.h"

struct GameServerFixture::Impl {
  explicit Impl(const tableserver::ServerOptions& o) : server(o) {}
  tableserver::TableServer server;
};

GameServerFixture::GameServerFixture(int tableNumber, int robots) {
  tableserver::ServerOptions o;
  o.game.robots = robots;
  o.game.tableNumber = tableNumber;
  o.game.versionMinor = 1;  // the game's version, 1.1
  impl_ = std::make_unique<Impl>(o);
  started_ = impl_->server.Start();
}

GameServerFixture::~GameServerFixture() = default;

int GameServerFixture::Port() const { return impl_->server.Port(); }
