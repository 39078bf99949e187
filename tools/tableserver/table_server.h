// The table game on a socket: a listener on 127.0.0.1, one reading thread per
// client, and a pump thread that moves the robots and runs out the clocks.
// Every call into the table runs under one lock; each chair's notifications
// go to the client seated there.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/qmt_key.h"
#include "net/qmt_server_peer.h"
#include "tableserver/match_game.h"
#include "tableserver/table_game.h"

namespace tableserver {

struct ServerOptions {
  int port = 0;  // 0: a free port
  GameSettings game;
  QmtKeyTable key = QmtDefaultPacketKey();
  uint32_t keyBits = 128;
  uint32_t cipherFlags = 0x100;  // AES, as the client's codec
  // A knock-out match instead of the one table: the first client to enter
  // the match is its person.
  bool match = false;
  MatchSettings matchSettings;
};

class TableServer : private TableOutbox, private MatchOutbox {
 public:
  explicit TableServer(const ServerOptions& options);
  ~TableServer() override;
  TableServer(const TableServer&) = delete;
  TableServer& operator=(const TableServer&) = delete;

  bool Start();
  void Stop();
  int Port() const { return listener_.Port(); }
  // Waits until the table played its bouts (or the time passed).
  bool WaitFinished(int timeoutMs);
  int BoutsPlayed();
  int StatsReports();
  int Clients();
  // The ids of the requests received so far, in order.
  std::vector<int32_t> RequestIds();
  // Runs f on the table under the server's lock.
  void WithGame(const std::function<void(TableGame&)>& f);
  // Runs f on the match under the server's lock (match servers only).
  void WithMatch(const std::function<void(MatchGame&)>& f);

 private:
  struct Client {
    std::unique_ptr<CQmtServerPeer> peer;
    std::thread thread;
    std::atomic<int> chair{-1};
    std::atomic<int32_t> looker{0};  // the onlooker's user id; 0 for a player
    std::atomic<bool> done{false};
  };
  void Notify(int chair, int32_t id, const Bytes& data) override;
  void NotifyLooker(int32_t userId, int32_t id, const Bytes& data) override;
  void MatchNotify(int32_t id, const Bytes& data) override;
  void TableNotify(int32_t id, const Bytes& data) override;
  TableReply MatchRequest(Client* client, int32_t id, const Bytes& data);
  void AcceptLoop();
  void ClientLoop(Client* client);
  void PumpLoop();
  void Wake();

  ServerOptions options_;
  QmtWireSettings wire_;
  CQmtListener listener_;
  std::mutex lock_;  // the table and the seat map
  TableGame game_;
  std::unique_ptr<MatchGame> match_;
  Client* person_ = nullptr;  // the match's person, while connected
  std::array<Client*, TableGame::kChairs> seated_{};
  std::map<int32_t, Client*> lookers_;  // by user id
  std::vector<std::unique_ptr<Client>> clients_;
  std::mutex clientsLock_;
  std::thread acceptThread_, pumpThread_;
  std::atomic<bool> stop_{false};
  std::condition_variable_any wake_;
  bool woken_ = false;
  std::vector<int32_t> requestIds_;
};

}  // namespace tableserver
