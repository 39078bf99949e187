// CMahjongConnection: the play requests (ids above 220000) with their
// 5-second time-out, the send-and-forget rule, the game-message envelope
// (request 229510) and the small requests of the mahjong level. The bodies
// are assembled by the table view; each sender fixes the length sent,
// whether a reply is awaited and what it returns.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rules/play_ids.h"
#include "session/game_connection.h"

// The head of request 229510 and of notification 229500 (20 bytes).
struct GameMessageHead {
  static constexpr size_t kSize = 20;
  int32_t roomId = 0, userId = 0, innerId = 0, zero = 0, length = 0;
  void Write(uint8_t* out) const;
};

class CMahjongConnection : public CGameConnection {
 public:
  explicit CMahjongConnection(GameConnectionHost* host) : CGameConnection(host) {}

  virtual bool AskSeeCards();
  virtual int RequestThrow(std::string* err, const uint8_t* body, size_t bodySize);
  virtual int RequestCatch(std::string* err, const uint8_t* body, int32_t out[8]);
  virtual int RequestPass(std::string* err, const uint8_t* body);
  virtual int RequestPengClaim(std::string* err, const uint8_t* body);
  virtual int RequestGangClaim(std::string* err, const uint8_t* body, int32_t out[12]);
  virtual int RequestChiClaim(std::string* err, const uint8_t* body);
  virtual int RequestPengExecute(std::string* err, int32_t* result, const uint8_t* body);
  virtual int RequestChiExecute(std::string* err, int32_t* result, const uint8_t* body);
  virtual int RequestGang(std::string* err, int32_t id, const uint8_t* body, int32_t out[8], int32_t* result);
  virtual int RequestFlower(std::string* err, const uint8_t* body, int32_t out[8]);
  virtual int32_t RequestHu(std::string* err, const uint8_t* body);

  bool Request(std::string* text, int32_t id, int32_t* length, const uint8_t* body, int32_t* code,
               std::vector<uint8_t>* reply, int wait) override;
  int GetRequestTimeout(int32_t id) const override { return id > 220000 ? 5 : CGameConnection::GetRequestTimeout(id); }
  void ReportDispatchError(int32_t id, const uint8_t* data, int32_t length) override;
  bool SetWatchPermission(int32_t userId, int32_t allow) override;

  int32_t SendGameData(int32_t innerId, int32_t length, const uint8_t* payload, int wait);
  // The reply of a game message; empty (result 10100) when it failed.
  std::vector<uint8_t> SendGameDataWaitReply(int32_t innerId, int32_t* result, int32_t length, const uint8_t* payload);

  // What the dispatcher remembered, for the error report (set by the game).
  void SetRememberedSource(std::function<std::array<int32_t, 4>()> source) { remembered_ = std::move(source); }

 protected:
  // A play request: the body's first length bytes; the code and the reply
  // when wait is set. Returns what Request returned.
  bool Play(std::string* err, int32_t id, const uint8_t* body, size_t length, int wait, int32_t* code,
            std::vector<uint8_t>* reply);
  // Whether a failed waited request is logged (the template logs it).
  virtual bool LogsFailedRequests() const { return true; }
  // Head and payload of a game message; empty for a bad length.
  std::vector<uint8_t> MessageBlock(int32_t innerId, int32_t length, const uint8_t* payload) const;

 private:
  std::function<std::array<int32_t, 4>()> remembered_;
};
