/*
 * Sends the table's play requests and reduces the answers to small results for the caller. The
 * play methods go through Play to Request, which adds logging of failures for the higher ids. With
 * wait 0 a result of 1 means only that the request left; with wait 1 the answer code decides, and
 * reply words are copied out only when it is kAnswerDone. Game messages take the same path after
 * their payload is put behind a head.
 */
#include "mahjong/mahjong_connection.h"

#include <algorithm>
#include <cstring>

#include "mahjong/play_requests.h"
#include "net/qmt_log.h"
#include "platform/bytes.h"
#include "platform/clock.h"

namespace {

// The length each play request sends.
constexpr size_t kThrowHead = 104, kThrowCountAt = 100;
constexpr size_t kCatchBytes = 96, kPassBytes = 40, kClaimBytes = 64, kFlowerBytes = 44, kHuBytes = 48;

// Copies a reply of want bytes (zero-filled when shorter) into out.
void CopyReply(const std::vector<uint8_t>& reply, int32_t* out, size_t words) {
  for (size_t i = 0; i < words; ++i) {
    // A word counts only when all four of its bytes arrived: a 30-byte reply fills seven words and
    // the eighth becomes 0.
    out[i] = 4 * i + 4 <= reply.size() ? platform::GetLeI32(reply.data() + 4 * i) : 0;
  }
}

}  // namespace

// Writes five little-endian words, so out must have room for 20 bytes.
void GameMessageHead::Write(uint8_t* out) const {
  platform::PutLeI32(out, roomId);
  platform::PutLeI32(out + 4, userId);
  platform::PutLeI32(out + 8, innerId);
  platform::PutLeI32(out + 12, zero);
  platform::PutLeI32(out + 16, length);
}

bool CMahjongConnection::Request(std::string* text, int32_t id, int32_t* length, const uint8_t* body, int32_t* code,
                                 std::vector<uint8_t>* reply, int wait) {
  if (id <= 220000) return CGameConnection::Request(text, id, length, body, code, reply, wait);
  int32_t localCode = 0;
  // Senders that wait for nothing pass a null code, but the log line below reads it, so a local
  // one takes its place.
  code = code ? code : &localCode;
  const bool ok = CGameConnection::Request(text, id, length, body, code, reply, wait);
  // A request that waits for nothing is a success only when it left: one
  // that was never sent must not let the table wait for its notification.
  if (ok) return true;
  if (LogsFailedRequests()) QmtLog("ProcoessRequest Faild,ReQuestid:%ld,nResponse:%ld", static_cast<long>(id), static_cast<long>(*code));
  return false;
}

bool CMahjongConnection::Play(std::string* err, int32_t id, const uint8_t* body, size_t length, int wait, int32_t* code,
                              std::vector<uint8_t>* reply) {
  // Request takes the length by pointer; the local copy lets callers pass constants.
  auto n = static_cast<int32_t>(length);
  return Request(err, id, &n, body, code, reply, wait);
}

// Returns 0 without sending when the body is shorter than its head or than its own count demands.
// The count is the last word of the 104-byte head, so the head is checked before it is read. A
// count of 3 sends 104 + 12 = 116 bytes.
int CMahjongConnection::RequestThrow(std::string* err, const uint8_t* body, size_t bodySize) {
  if (!body || bodySize < kThrowHead) return 0;
  const int32_t count = platform::GetLeI32(body + kThrowCountAt);
  // The count comes from the view's buffer; never send beyond it.
  if (count < 0 || kThrowHead + 4 * static_cast<size_t>(count) > bodySize) return 0;
  int32_t code = 0;
  std::vector<uint8_t> reply;
  return Play(err, play::kReqThrow, body, kThrowHead + 4 * static_cast<size_t>(count), 1, &code, &reply) ? 1 : 0;
}

namespace {
// The draw and the flower replacement answer alike: 10 copies the 32-byte
// reply, 229101 marks it invalid.
int DrawLike(bool ok, int32_t code, const std::vector<uint8_t>& reply, int32_t out[8]) {
  if (!ok) return 0;
  if (code == play::kAnswerDone) {
    CopyReply(reply, out, 8);
    return 1;
  }
  // Still returns 0, but marks out[1]. Other failures leave out untouched, so a caller can tell
  // the two apart only if out[1] was not -1 before the call.
  if (code == play::kAnswerNoTile) out[1] = -1;
  return 0;
}
}  // namespace

// The body comes without a size, as in the other senders that take a bare pointer: the fixed
// length is read whatever the buffer holds, here 96 bytes.
int CMahjongConnection::RequestCatch(std::string* err, const uint8_t* body, int32_t out[8]) {
  int32_t code = 0;
  std::vector<uint8_t> reply;
  const bool ok = Play(err, play::kReqCatch, body, kCatchBytes, 1, &code, &reply);
  return DrawLike(ok, code, reply, out);
}

int CMahjongConnection::RequestPass(std::string* err, const uint8_t* body) {
  return Play(err, play::kReqPass, body, kPassBytes, 0, nullptr, nullptr) ? 1 : 0;
}

int CMahjongConnection::RequestPengClaim(std::string* err, const uint8_t* body) {
  return Play(err, play::kReqPengClaim, body, kClaimBytes, 0, nullptr, nullptr) ? 1 : 0;
}

// Unlike the peng and chi claims this one waits, because its answer carries 12 words. out is
// written only when the answer is kAnswerDone.
int CMahjongConnection::RequestGangClaim(std::string* err, const uint8_t* body, int32_t out[12]) {
  int32_t code = 0;
  std::vector<uint8_t> reply;
  if (!Play(err, play::kReqGangClaim, body, kClaimBytes, 1, &code, &reply) || code != play::kAnswerDone) return 0;
  CopyReply(reply, out, 12);
  return 1;
}

int CMahjongConnection::RequestChiClaim(std::string* err, const uint8_t* body) {
  return Play(err, play::kReqChiClaim, body, kClaimBytes, 0, nullptr, nullptr) ? 1 : 0;
}

int CMahjongConnection::RequestPengExecute(std::string* err, int32_t* result, const uint8_t* body) {
  int32_t code = 0;
  std::vector<uint8_t> reply;
  // A failed request returns before result is written, so the caller must set it beforehand.
  // RequestChiExecute and RequestGang write it in either case.
  if (!Play(err, play::kReqPengExecute, body, kClaimBytes, 1, &code, &reply)) return 0;
  if (result) *result = code;
  return code == play::kAnswerDone ? 1 : 0;
}

int CMahjongConnection::RequestChiExecute(std::string* err, int32_t* result, const uint8_t* body) {
  int32_t code = 0;
  std::vector<uint8_t> reply;
  const bool ok = Play(err, play::kReqChiExecute, body, kClaimBytes, 1, &code, &reply);
  if (result) *result = code;
  return ok && code == play::kAnswerDone ? 1 : 0;
}

// The caller picks the request id, so one sender can serve different kong requests. result
// receives the code even on failure, while out is filled only on kAnswerDone.
int CMahjongConnection::RequestGang(std::string* err, int32_t id, const uint8_t* body, int32_t out[8], int32_t* result) {
  int32_t code = 0;
  std::vector<uint8_t> reply;
  const bool ok = Play(err, id, body, kClaimBytes, 1, &code, &reply);
  if (result) *result = code;
  if (!ok || code != play::kAnswerDone) return 0;
  CopyReply(reply, out, 8);
  return 1;
}

int CMahjongConnection::RequestFlower(std::string* err, const uint8_t* body, int32_t out[8]) {
  int32_t code = 0;
  std::vector<uint8_t> reply;
  const bool ok = Play(err, play::kReqFlower, body, kFlowerBytes, 1, &code, &reply);
  return DrawLike(ok, code, reply, out);
}

// Returns the answer code itself rather than 1 or 0, so the caller can tell one answer from
// another; 0 means the request failed.
int32_t CMahjongConnection::RequestHu(std::string* err, const uint8_t* body) {
  int32_t code = 0;
  std::vector<uint8_t> reply;
  return Play(err, play::kReqHu, body, kHuBytes, 1, &code, &reply) ? code : 0;
}

bool CMahjongConnection::AskSeeCards() {
  return SendOnly(play::kReqSeeCards, TableHead(32));
}

bool CMahjongConnection::SetWatchPermission(int32_t userId, int32_t allow) {
  std::vector<uint8_t> b = TableHead(40);
  // The user id and the permission go behind the first 16 bytes, which stay as TableHead made
  // them.
  platform::PutLeI32(b.data() + 16, userId);
  platform::PutLeI32(b.data() + 20, allow);
  return SendOnly(play::kReqWatchPermission, b);
}

void CMahjongConnection::ReportDispatchError(int32_t id, const uint8_t* data, int32_t length) {
  play::DispatchErrorReport r;
  r.table = {host_app_->GetUserID(), host_app_->GetRoomID(), host_app_->GetTableNO(), host_app_->GetChairNO()};
  r.lookOn = host_app_->IsLookOn();
  r.id = id;
  r.data = data;
  r.length = length;
  r.tick = platform::TickCount();
  // Without a remembered_ source the report keeps the default for this field.
  if (remembered_) r.last = remembered_();
  SendOnly(play::kReqDispatchError, play::BuildDispatchErrorBody(r));
}

std::vector<uint8_t> CMahjongConnection::MessageBlock(int32_t innerId, int32_t length, const uint8_t* payload) const {
  // An empty block means bad input: a negative length, or a length without a payload. It cannot be
  // mistaken for a message without payload, which still has its head.
  if (length < 0 || (length > 0 && !payload)) return {};
  std::vector<uint8_t> block(GameMessageHead::kSize + static_cast<size_t>(length));
  GameMessageHead{host_app_->GetRoomID(), host_app_->GetUserID(), innerId, 0, length}.Write(block.data());
  if (length) std::memcpy(block.data() + GameMessageHead::kSize, payload, static_cast<size_t>(length));
  return block;
}

int32_t CMahjongConnection::SendGameData(int32_t innerId, int32_t length, const uint8_t* payload, int wait) {
  std::vector<uint8_t> block = MessageBlock(innerId, length, payload);
  int32_t code = 0;
  std::vector<uint8_t> reply;
  // Bad input and a failed request both come back as kAnswerRefused, so the caller cannot tell
  // them from a refusal by the server.
  if (block.empty() || !Play(nullptr, play::kReqGameMessage, block.data(), block.size(), wait, &code, &reply)) {
    return play::kAnswerRefused;
  }
  return code;
}

std::vector<uint8_t> CMahjongConnection::SendGameDataWaitReply(int32_t innerId, int32_t* result, int32_t length,
                                                               const uint8_t* payload) {
  std::vector<uint8_t> block = MessageBlock(innerId, length, payload);
  std::vector<uint8_t> reply;
  int32_t code = 0;
  // Waits for the answer in every case, unlike SendGameData, where the caller chooses. An answer
  // may have no body, so an empty vector alone does not prove failure; result has to be looked at
  // too.
  if (!block.empty() && Play(nullptr, play::kReqGameMessage, block.data(), block.size(), 1, &code, &reply)) {
    if (result) *result = code;
    return reply;
  }
  if (result) *result = play::kAnswerRefused;
  return {};
}
