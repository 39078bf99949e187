// CZorpConnection: the game's connection; as the mahjong one, but a failed
// play request is not logged (the table reports it itself).
#pragma once

#include "mahjong/mahjong_connection.h"

class CZorpConnection : public CMahjongConnection {
 public:
  explicit CZorpConnection(GameConnectionHost* host) : CMahjongConnection(host) {}

 protected:
  bool LogsFailedRequests() const override { return false; }
};
