/*
 * Answers a user's chat, safe box and protection code requests through one entry point, Handle;
 * Handles tells which request ids belong here. Chat leaves through the broadcast callback, while a
 * save or take moves silver between the amount the silver callback points at and balances_. When a
 * protection code is set, a take must answer a random code issued before it, so the code request
 * has to come first.
 */
#include "tableserver/side_services.h"

#include <algorithm>

namespace tableserver {

namespace {
constexpr int32_t kCodeSpan = 100'000'000;
}

SideServices::SideServices(const SafeBoxSettings& s, std::function<int32_t*(int32_t)> silver,
                           std::function<void(int32_t, const Bytes&)> broadcast)
    : settings_(s), silver_(std::move(silver)), broadcast_(std::move(broadcast)), rng_(s.seed) {}

bool SideServices::Handles(int32_t id) {
  return id == kReqChat || id == kReqSafeBoxQuery || id == kReqSafeBoxTake || id == kReqSafeBoxSave ||
         id == kReqProtectionCode;
}

int32_t SideServices::Balance(int32_t user) const {
  const auto it = balances_.find(user);
  return it == balances_.end() ? settings_.balance : it->second;
}

int32_t SideServices::ExpectedKey(int32_t user) const {
  const auto it = issued_.find(user);
  if (it == issued_.end()) return -1;
  // Added in 64 bits, so a large protection code cannot overflow before the remainder is taken:
  // issued code 99,999,990 with protection code 25 gives 15.
  return static_cast<int32_t>((int64_t{it->second} + settings_.protectionCode) % kCodeSpan);
}

SideReply SideServices::Handle(int32_t user, int32_t id, const Bytes& body) {
  SideReply r;
  if (id == kReqChat) {
    // Passed on as it came, the text cut to its field and terminated; the
    // sender is the connection's user, whatever the body claims.
    Bytes out(kChatSize, 0);
    std::copy_n(body.begin(), std::min(body.size(), kChatTextAt + kChatTextSize - 1), out.begin());
    out[kChatTextAt + kChatTextSize - 1] = 0;
    Put(out, 0, user);
    broadcast_(kNtfChat, out);
    return r;
  }
  if (id == kReqSafeBoxQuery) {
    r.data.assign(kSafeBoxReplySize, 0);
    Put(r.data, 0, Balance(user));
    return r;
  }
  if (id == kReqProtectionCode) {
    if (settings_.protectionCode == 0) {
      r.code = kResultNoProtection;
      return r;
    }
    const auto code = static_cast<int32_t>(rng_() % kCodeSpan);
    issued_[user] = code;
    r.data.assign(kProtectionReplySize, 0);
    Put(r.data, 0, code);
    return r;
  }
  const int32_t amount = Word(body, 20);
  int32_t* silver = silver_(user);
  if (silver == nullptr || amount <= 0) {
    r.code = kResultRefused;
    return r;
  }
  if (id == kReqSafeBoxSave) {
    if (amount > *silver) {
      r.code = kResultNotEnough;
      return r;
    }
    *silver -= amount;
    // The first save or take creates the user's entry; until then Balance falls back to the
    // starting amount.
    balances_[user] = Balance(user) + amount;
    return r;
  }
  // Take: the calculation result must answer the code issued last, once.
  if (settings_.protectionCode != 0) {
    const int32_t expected = ExpectedKey(user);
    // Erased before the comparison, so a wrong answer or too small a balance also uses up the code
    // and the user must request a new one.
    issued_.erase(user);
    if (expected < 0 || Word(body, 24) != expected) {
      r.code = kResultWrongKey;
      return r;
    }
  }
  if (amount > Balance(user)) {
    r.code = kResultNotEnough;
    return r;
  }
  balances_[user] = Balance(user) - amount;
  *silver += amount;
  return r;
}

}  // namespace tableserver
