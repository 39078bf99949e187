// The side bar's requests as the loopback server answers them: table chat
// passed on to every seat, and a safe box per user with the protection code
// check. The player's calculation result is (random code + protection code)
// mod 100,000,000, a rule of this server only; a random code is good for one
// take. Nothing here touches a socket or the tiles.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <random>

#include "tableserver/table_protocol.h"

namespace tableserver {

inline constexpr int32_t kReqChat = 201211;
inline constexpr int32_t kNtfChat = 201210;
inline constexpr int32_t kReqSafeBoxQuery = 200040;
inline constexpr int32_t kReqSafeBoxTake = 200041;
inline constexpr int32_t kReqSafeBoxSave = 200042;
inline constexpr int32_t kReqProtectionCode = 200043;
inline constexpr int32_t kResultNoProtection = 60000;
inline constexpr int32_t kResultNotEnough = 60005;
inline constexpr int32_t kResultWrongKey = 1011;
inline constexpr size_t kChatSize = 128;     // table head, machine id at 16, text at 48
inline constexpr size_t kChatTextAt = 48;
inline constexpr size_t kChatTextSize = 62;
inline constexpr size_t kSafeBoxReplySize = 32;  // 0 balance, 4 second value
inline constexpr size_t kProtectionReplySize = 24;  // 0 random code

struct SafeBoxSettings {
  int32_t balance = 50000;     // every user's safe box at the start
  int32_t protectionCode = 0;  // 0: no protection code is set
  uint64_t seed = 1;
};

struct SideReply {
  int32_t code = kResultOk;
  Bytes data;
};

class SideServices {
 public:
  // silver(user) is the silver the user holds at the table (null: not
  // seated); broadcast(id, data) sends to every seat.
  SideServices(const SafeBoxSettings& s, std::function<int32_t*(int32_t)> silver,
               std::function<void(int32_t, const Bytes&)> broadcast);

  static bool Handles(int32_t id);
  // The reply of a request from user (send-only requests reply nothing).
  SideReply Handle(int32_t user, int32_t id, const Bytes& body);

  int32_t Balance(int32_t user) const;
  // The calculation result for the code last issued to user (tests).
  int32_t ExpectedKey(int32_t user) const;

 private:
  SafeBoxSettings settings_;
  std::function<int32_t*(int32_t)> silver_;
  std::function<void(int32_t, const Bytes&)> broadcast_;
  std::map<int32_t, int32_t> balances_;
  std::map<int32_t, int32_t> issued_;  // user -> random code not yet used
  std::mt19937_64 rng_;
};

}  // namespace tableserver
