/*
 * Runs a table server inside the test process: the constructor fills in the options, builds the
 * server and starts it, and the result of Start() is kept for Started(). Questions about the safe
 * box go through WithGame, whose callback copies the answer into a local that is then returned.
 */
#include "frame/support/game_server.h"

#include "tableserver/table_server.h"

struct GameServerFixture::Impl {
  explicit Impl(const tableserver::ServerOptions& o) : server(o) {}
  tableserver::TableServer server;
};

GameServerFixture::GameServerFixture(int tableNumber, int robots) : GameServerFixture(tableNumber, robots, 0) {}

GameServerFixture::GameServerFixture(int tableNumber, int robots, int32_t protectionCode) {
  tableserver::ServerOptions o;
  o.game.safeBox.protectionCode = protectionCode;
  o.game.robots = robots;
  o.game.tableNumber = tableNumber;
  o.game.versionMinor = 1;  // the game's version, 1.1
  impl_ = std::make_unique<Impl>(o);
  started_ = impl_->server.Start();
}

// Defined here because unique_ptr can delete Impl only where that type is complete.
GameServerFixture::~GameServerFixture() = default;

int GameServerFixture::Port() const { return impl_->server.Port(); }

int32_t GameServerFixture::SafeBoxBalance(int32_t user) {
  int32_t balance = 0;
  impl_->server.WithGame([&](tableserver::TableGame& g) { balance = g.Side().Balance(user); });
  return balance;
}

int32_t GameServerFixture::ExpectedKey(int32_t user) {
  int32_t key = -1;
  impl_->server.WithGame([&](tableserver::TableGame& g) { key = g.Side().ExpectedKey(user); });
  return key;
}
