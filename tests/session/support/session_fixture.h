// A game application of four chairs whose questions, boxes and sleeps are
// recorded, and makers of user records and start data for its tests.
#pragma once

#include <string>
#include <vector>

#include "session/game_app.h"
#include "session/start_data.h"

class TestGameApp : public CGameApp {
 public:
  TestGameApp() : CGameApp("zorp", 21464, 1, 0) {}
  int GetChairCount() override { return 4; }
  bool AskQuestion(const std::string& text) override {
    questions.push_back(text);
    return false;
  }
  void SleepMs(uint32_t ms) override { slept += ms; }
  using CGameApp::match_;

  std::vector<std::string> questions;
  uint32_t slept = 0;
};

UserRecord MakeUser(int32_t id, int32_t chair, int32_t lookOn, const std::string& nick, int32_t state = 0);
// A room with the given config, a table of number 7, and the lists.
StartDataParts MakeStart(int32_t roomConfig, std::vector<UserRecord> seats, std::vector<UserRecord> lookers,
                         std::vector<std::string> titles = {});
// "1|host|2|<hall>|4|<uid>|<table>|<chair>|<lookon>" and the extra fields.
std::string MakeCommandLine(uint32_t hall, int32_t uid, int32_t table, int32_t chair, int32_t lookOn,
                            const std::string& extra = "");
