// The play senders' path over the game connection. A request that waits for
// nothing reports whether it really went out: the table must not act on a
// pass, a claim or a game message that never left the machine.
#pragma once

#include "mahjong/play_requests.h"
#include "session/game_connection.h"

class ConnectionPlayLink : public play::PlayLink {
 public:
  explicit ConnectionPlayLink(CGameConnection* connection) : connection_(connection) {}
  bool Send(int32_t id, const std::vector<uint8_t>& body, int wait, int32_t* code,
            std::vector<uint8_t>* reply) override {
    if (!connection_) return false;
    auto length = static_cast<int32_t>(body.size());
    std::string text;
    // The base request, whose answer is the socket's: the mahjong level's
    // own override counts a send-only request as delivered whatever happened.
    return connection_->CGameConnection::Request(&text, id, &length, body.data(), code, reply, wait);
  }

 private:
  CGameConnection* connection_;
};
