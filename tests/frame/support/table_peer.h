// Another player at the scripted hall's table (user 2000, chair 0 of table
// 7, beside the robots) on a connection of its own, and the chat lines it
// hears: what the real program's chat must reach.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "net/qmt_socket.h"
#include "session/game_connection.h"

class TablePeer {
 public:
  TablePeer();
  // Connects to the game server at the port and enters the table; false
  // with the server's text when it could not.
  bool Join(int port, std::string* text);
  void Leave() { connection_.Disconnect(); }
  // The chat lines (notification 201210) heard so far.
  std::vector<std::string> ChatLines();

 private:
  class Host : public GameConnectionHost {
   public:
    int32_t GetUserID() override;
    int32_t GetTableNO() override;
    int32_t GetChairNO() override;
    bool GetOwnUserFlags(int32_t* flags) override;
    bool MakeOwnPlayerBlock(std::array<uint8_t, 136>* block) override;
  };
  class Ear : public QmtMessageSink {
   public:
    bool PostNetMessage(QmtNetHeader* header, QmtMessage* message) override;
    std::vector<std::string> Lines();

   private:
    std::mutex lock_;
    std::vector<std::string> lines_;
  };
  Host host_;
  Ear ear_;
  CGameConnection connection_;
};
