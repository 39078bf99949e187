/*
 * Connects socket clients to one game table, or to a match when that option is set. AcceptLoop
 * starts a ClientLoop thread per connection; that thread reads requests, runs them on the game
 * under lock_ and sends the replies. PumpLoop advances the game under the same lock and sleeps
 * until the next step is due or a request wakes it. While the game runs it calls back into the
 * Notify methods, which use the seat and onlooker maps. The client list has its own lock,
 * clientsLock_.
 */
#include "tableserver/table_server.h"

#include <chrono>

namespace tableserver {

namespace {
constexpr uint32_t kGreetingWaitMs = 10000;
constexpr uint32_t kReadSliceMs = 100;
constexpr int64_t kLongestPumpWaitMs = 200;
}  // namespace

TableServer::TableServer(const ServerOptions& options)
    : options_(options), game_(options.game, this) {
  // A pointer into options_, so options_ must keep its place and outlive the users of wire_.
  wire_.key = options_.key.data();
  wire_.keyBits = options_.keyBits;
  wire_.cipherFlags = options_.cipherFlags;
  // The cast is made here because the base is private: make_unique could not convert the pointer
  // itself.
  if (options_.match) match_ = std::make_unique<MatchGame>(options_.matchSettings, static_cast<MatchOutbox*>(this));
}

TableServer::~TableServer() { Stop(); }

bool TableServer::Start() {
  if (!listener_.Open("127.0.0.1", options_.port)) return false;
  // Cleared before the threads start; left true by an earlier Stop, it would end both loops at
  // once.
  stop_ = false;
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  pumpThread_ = std::thread([this] { PumpLoop(); });
  return true;
}

void TableServer::Stop() {
  stop_ = true;
  Wake();
  if (acceptThread_.joinable()) acceptThread_.join();
  if (pumpThread_.joinable()) pumpThread_.join();
  listener_.Close();
  // The accept thread has been joined by now, so no client can be added after this swap.
  std::vector<std::unique_ptr<Client>> clients;
  {
    std::lock_guard<std::mutex> g(clientsLock_);
    clients.swap(clients_);
  }
  for (auto& c : clients) {
    // The greeting wait does not look at stop_ and may last ten seconds, so the connection is shut
    // down before the join.
    c->peer->Shutdown();
    if (c->thread.joinable()) c->thread.join();
  }
}

void TableServer::Wake() {
  {
    // Set under lock_ so the pump cannot test woken_, miss the change and then sleep. A caller
    // must therefore not hold lock_.
    std::lock_guard<std::mutex> g(lock_);
    woken_ = true;
  }
  wake_.notify_all();
}

bool TableServer::WaitFinished(int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Polls, giving up lock_ between looks so the pump and the clients can move on. With a timeout
  // of 0 the game is not looked at and the result is false.
  while (std::chrono::steady_clock::now() < end) {
    {
      std::lock_guard<std::mutex> g(lock_);
      if (game_.Finished()) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

int TableServer::BoutsPlayed() {
  std::lock_guard<std::mutex> g(lock_);
  return game_.BoutsPlayed();
}

int TableServer::StatsReports() {
  std::lock_guard<std::mutex> g(lock_);
  return game_.StatsReports();
}

int TableServer::Clients() {
  std::lock_guard<std::mutex> g(lock_);
  int n = 0;
  // Counts taken chairs, not connections: onlookers are left out.
  for (Client* c : seated_) n += c != nullptr;
  return n;
}

std::vector<int32_t> TableServer::RequestIds() {
  std::lock_guard<std::mutex> g(lock_);
  return requestIds_;
}

void TableServer::WithGame(const std::function<void(TableGame&)>& f) {
  std::lock_guard<std::mutex> g(lock_);
  // lock_ is not recursive, so f must not call server methods that take it, such as BoutsPlayed.
  f(game_);
}

void TableServer::WithMatch(const std::function<void(MatchGame&)>& f) {
  std::lock_guard<std::mutex> g(lock_);
  if (match_) f(*match_);
}

// Under lock_, as the table's notices.
void TableServer::MatchNotify(int32_t id, const Bytes& data) {
  if (person_) person_->peer->SendNotice(id, data.data(), static_cast<uint32_t>(data.size()));
}

void TableServer::TableNotify(int32_t id, const Bytes& data) { MatchNotify(id, data); }

// Under lock_.
TableReply TableServer::MatchRequest(Client* client, int32_t id, const Bytes& data) {
  if (id == kReqMatchEnter) {
    TableReply reply = match_->Enter(data);
    // An entry that is not refused makes this client the person, replacing an earlier one.
    if (reply.code != kResultRefused) person_ = client;
    return reply;
  }
  if (id == kReqCheckVersion || id == kReqNetStats) return game_.Handle(-1, id, data);
  // The sender's own Word(data, 0) is passed on if it is the person or there is none; other
  // clients get -1.
  return match_->Handle(client == person_ || !person_ ? Word(data, 0) : -1, id, data);
}

// Under lock_ (the table calls it while it plays).
void TableServer::Notify(int chair, int32_t id, const Bytes& data) {
  if (chair < 0 || chair >= TableGame::kChairs || !seated_[chair]) return;
  seated_[chair]->peer->SendNotice(id, data.data(), static_cast<uint32_t>(data.size()));
}

void TableServer::NotifyLooker(int32_t userId, int32_t id, const Bytes& data) {
  // Uses find because operator[] would add a null client for an unknown id.
  const auto it = lookers_.find(userId);
  if (it != lookers_.end()) it->second->peer->SendNotice(id, data.data(), static_cast<uint32_t>(data.size()));
}

void TableServer::AcceptLoop() {
  while (!stop_) {
    const int fd = listener_.Accept(kReadSliceMs);
    {
      // Threads of clients that went away are joined here.
      std::lock_guard<std::mutex> g(clientsLock_);
      for (auto it = clients_.begin(); it != clients_.end();) {
        // The join is short even under clientsLock_: done is the last thing a client thread sets,
        // after it has released lock_.
        if ((*it)->done) {
          if ((*it)->thread.joinable()) (*it)->thread.join();
          it = clients_.erase(it);
        } else {
          ++it;
        }
      }
    }
    if (fd < 0) continue;
    auto client = std::make_unique<Client>();
    client->peer = std::make_unique<CQmtServerPeer>(fd, wire_);
    // Stays valid when the unique_ptr moves into the list, since the Client itself does not move.
    Client* raw = client.get();
    std::lock_guard<std::mutex> g(clientsLock_);
    client->thread = std::thread([this, raw] { ClientLoop(raw); });
    clients_.push_back(std::move(client));
  }
}

void TableServer::ClientLoop(Client* client) {
  std::vector<uint8_t> greeting;
  if (client->peer->ReadGreeting(&greeting, kGreetingWaitMs) != CQmtServerPeer::kReadOk) {
    client->done = true;
    return;
  }
  while (!stop_) {
    QmtServerRequest request;
    const auto got = client->peer->ReadRequest(&request, kReadSliceMs);
    if (got == CQmtServerPeer::kReadTimeout) continue;
    if (got != CQmtServerPeer::kReadOk) break;
    TableReply reply;
    {
      // Held through the reply, so notices raised by this request are sent before its reply and
      // the pump cannot put its own in between.
      std::lock_guard<std::mutex> g(lock_);
      requestIds_.push_back(request.Id());
      if (match_) {
        reply = MatchRequest(client, request.Id(), request.data);
      } else if (request.Id() == kReqEnterGame) {
        int chair = -1;
        int32_t looker = 0;
        const int old = client->chair;
        reply = game_.Enter(request.data, &chair, &looker);
        if (chair >= 0) {
          // A client moving from chair 2 to chair 0 gives up seat 2, but only if another
          // connection has not taken that seat meanwhile.
          if (old >= 0 && old != chair && seated_[old] == client) seated_[old] = nullptr;
          seated_[chair] = client;
          client->chair = chair;
        } else if (looker > 0) {
          // A second connection of the same onlooker takes over its notices.
          lookers_[looker] = client;
          client->looker = looker;
        }
      } else if (client->looker > 0) {
        reply = game_.HandleLooker(client->looker, request.Id(), request.data);
      } else {
        reply = game_.Handle(client->chair, request.Id(), request.data);
      }
      if (request.replyWanted)
        client->peer->SendReply(request.sequence, reply.code, reply.data.data(),
                                static_cast<uint32_t>(reply.data.size()));
      woken_ = true;
    }
    wake_.notify_all();
  }
  {
    std::lock_guard<std::mutex> g(lock_);
    if (match_ && person_ == client) {
      person_ = nullptr;
      match_->Leave();
    }
    const int32_t looker = client->looker;
    // If user 7 has entered again on a second connection, the entry points there, and the end of
    // the first connection must not remove the onlooker.
    if (const auto it = lookers_.find(looker); looker > 0 && it != lookers_.end() && it->second == client) {
      lookers_.erase(it);
      game_.LeaveLooker(looker);
    }
    const int chair = client->chair;
    // The same test for the chair: a connection replaced in its seat ends without making the game
    // drop its successor.
    if (chair >= 0 && seated_[chair] == client) {
      seated_[chair] = nullptr;
      game_.Leave(chair);
    }
    woken_ = true;
  }
  wake_.notify_all();
  // Comes last because AcceptLoop may join and free the client from here on.
  client->done = true;
}

void TableServer::PumpLoop() {
  std::unique_lock<std::mutex> g(lock_);
  while (!stop_) {
    const int64_t wait = match_ ? match_->Pump() : game_.Pump();
    // lock_ is held from Pump to the wait, so a wake cleared here came from a change Pump has
    // already seen.
    woken_ = false;
    // A negative wait becomes 200 ms, 5000 is cut to 200, and 30 stays 30.
    const int64_t ms = wait < 0 ? kLongestPumpWaitMs : std::min(wait, kLongestPumpWaitMs);
    if (ms > 0) {
      wake_.wait_for(g, std::chrono::milliseconds(ms), [this] { return woken_ || stop_.load(); });
    } else {
      // More is due at once: let the clients in between.
      g.unlock();
      std::this_thread::yield();
      g.lock();
    }
  }
}

}  // namespace tableserver
