// ScriptedHall: a game hall for tests and hand runs. It owns a hall window on
// the hall link, starts the client with the hall's command line, answers the
// client's ready post with the start data and its sign requests with a
// signature, records every exit notice and page request, sends the later user
// records, and can vanish like a hall that was closed.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/hall.h"
#include "session/start_data.h"

struct HallScriptOptions {
  int32_t gameId = 1;
  std::string server = "127.0.0.1";
  int32_t hallValue2 = 2;
  int32_t hallValue4 = 4;
  int32_t userId = 1001;
  int32_t table = 7;
  int32_t chair = 1;
  int32_t lookOn = 0;
  // The table server's robots (user 9000 + chair) in every other chair,
  // instead of two made-up players and a free chair.
  bool robotSeats = false;
  std::string gameName = "zorp";
  int32_t port = 0;
  // How many '|' fields the command line has (9 to 15; fewer for the
  // question of a client started without the hall).
  int fields = 12;
  bool answerReady = true;  // send the start data when the client is ready
  bool answerSign = true;
  uint32_t signDelayMs = 0;
  std::string signature = "5f1c0ffee";
  int32_t signUserId = 0;  // 0: the options' user id
  // The match the hall starts in match mode (answering the match-ready post).
  std::string matchName = "国标淘汰赛";
  std::string matchAwardUrl = "http://award.invalid/match?id=1";
  int32_t matchFeeKind = 1;
  int32_t matchFeeAmount = 100;
};

struct HallEvent {
  enum Kind { Ready, MatchReady, SignRequest, Exit, ExitInGame, OpenUrl, StartSent, SignSent, Other };
  Kind kind = Other;
  uint32_t sender = 0;
  uint32_t wparam = 0;
  uint32_t lparam = 0;
  std::vector<uint8_t> data;  // the plain record
  uint32_t result = 0;        // of what the hall sent
  bool delivered = false;
};

class ScriptedHall {
 public:
  explicit ScriptedHall(HallScriptOptions options = {});
  ~ScriptedHall();
  ScriptedHall(const ScriptedHall&) = delete;
  ScriptedHall& operator=(const ScriptedHall&) = delete;

  bool Open();
  platform::HallHandle Handle() const { return endpoint_.Handle(); }
  HallScriptOptions& Options() { return options_; }

  // The "|"-separated list the hall starts the client with.
  std::string CommandLine() const;
  // The start data answering the ready post (default: the own user at the
  // options' chair, two more players, one looker-on and a title list).
  StartDataParts DefaultStart() const;
  void SetStartData(std::vector<uint8_t> plain) { start_ = std::move(plain), startSet_ = true; }
  std::vector<uint8_t> StartDataBytes() const;
  // The match form of the start data: the 572-byte room block, the table,
  // the own record and the match block.
  std::vector<uint8_t> MatchStartDataBytes() const;

  // Starts the client program with the command line as its one argument.
  int Launch(const std::string& clientPath, const std::vector<std::string>& extraArgs = {});
  // Waits for the client's end; false on time-out. code is its exit status
  // (128 + signal when killed).
  bool WaitClient(uint32_t timeoutMs, int* code);
  int ClientPid() const { return child_; }
  void SignalClient(int signal);

  // Waits for an event of the kind (the n-th one, from 1); false on time-out.
  bool WaitFor(HallEvent::Kind kind, uint32_t timeoutMs, HallEvent* out = nullptr, int nth = 1);
  std::vector<HallEvent> Events();
  // The client's main window, known from its ready post.
  platform::HallHandle ClientWindow();

  // Copy data to the client's main window: plain records are enciphered as
  // the link does unless raw; the client's reply comes back in result.
  bool SendCopyData(uint32_t id, const std::vector<uint8_t>& plain, uint32_t* result = nullptr, bool raw = false,
                    platform::HallHandle target = 0);
  bool SendUserEnter(const UserRecord& record, uint32_t* result = nullptr);
  bool SendLeaveTable(int32_t userId, int32_t table, int32_t chair, uint32_t* result = nullptr);
  bool SendShowUser(const UserRecord& record, uint32_t* result = nullptr);

  // The hall window goes away (its endpoint closes).
  void Vanish();

 private:
  uint32_t OnFrame(const platform::HallFrame& frame, const platform::HallPeer& peer);
  void Record(HallEvent e);
  void Later(std::function<void()> job);
  void Work();

  HallScriptOptions options_;
  platform::HallEndpoint endpoint_;
  std::vector<uint8_t> start_;
  bool startSet_ = false;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<HallEvent> events_;
  platform::HallHandle client_ = 0;
  std::deque<std::function<void()>> jobs_;
  bool stop_ = false;
  std::thread worker_;
  int child_ = 0;
};
