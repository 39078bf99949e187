/*
 * Lays out the request bodies of the play actions as little-endian words at fixed offsets in
 * zero-filled buffers, and sends them over the link. A play body starts with the user, room, table
 * and chair; the pass, meld, flower and hu bodies go on with a source chair at 16 and a tile at
 * 20. Send-only requests pass wait 0 and report whether the body went out, while the others pass
 * wait 1 and judge the server's code. Senders that carry out a meld also hand back the sixteen
 * words of their body, and the gang ones the replacement draw.
 */
#include "mahjong/play_requests.h"

#include <algorithm>
#include <cstring>

#include "platform/bytes.h"

namespace play {

namespace {

// A word that does not fit whole is dropped, so a wrong offset cannot write past the buffer.
void Put(std::vector<uint8_t>& b, size_t at, int32_t v) {
  if (at + 4 <= b.size()) platform::PutLeI32(b.data() + at, v);
}
int32_t Get(const std::vector<uint8_t>& b, size_t at) {
  return at + 4 <= b.size() ? platform::GetLeI32(b.data() + at) : 0;
}

// The builders of play bodies start here; the game message and the dispatch error write their own
// heads. Words a builder does not set go out as 0.
std::vector<uint8_t> Head(const TableBody& t, size_t size) {
  std::vector<uint8_t> b(size, 0);
  Put(b, 0, t.user);
  Put(b, 4, t.room);
  Put(b, 8, t.table);
  Put(b, 12, t.chair);
  return b;
}

// Source chair and tile of a record at 16 and 20.
std::vector<uint8_t> RecordHead(const TableBody& t, const ClaimRecord& r, size_t size) {
  std::vector<uint8_t> b = Head(t, size);
  Put(b, 16, r[ClaimRecord::kSource]);
  Put(b, 20, r[ClaimRecord::kTile]);
  return b;
}

// The tiles take 24, 28 and 32, the same places where PairBody puts two tiles and a -1.
void PutThree(std::vector<uint8_t>& b, const std::array<int32_t, 3>& tiles) {
  for (size_t i = 0; i < 3; ++i) Put(b, 24 + 4 * i, tiles[i]);
}

// Slots of the list not filled since Clear() hold -1, so a record with fewer than three candidates
// gives -1 in the rest.
std::array<int32_t, 3> FirstThree(const ClaimRecord& r) {
  return {r[ClaimRecord::kList], r[ClaimRecord::kList + 1], r[ClaimRecord::kList + 2]};
}

// The meld bodies of peng and chi: the record's two candidates, then -1.
std::vector<uint8_t> PairBody(const TableBody& t, const ClaimRecord& r, int32_t a, int32_t b) {
  std::vector<uint8_t> body = RecordHead(t, r, kMeldBodySize);
  Put(body, 24, a);
  Put(body, 28, b);
  Put(body, 32, -1);
  return body;
}

}  // namespace

// Any code besides the two named ones counts as a refusal.
ClaimAnswer ClassifyAnswer(int32_t code) {
  if (code == kAnswerDone) return ClaimAnswer::kDone;
  if (code == kAnswerPending) return ClaimAnswer::kPending;
  return ClaimAnswer::kRefused;
}

std::vector<uint8_t> BuildThrowBody(const TableBody& t, const std::string& machineId, int32_t tile) {
  // Built at 360 bytes to hold the whole list of 64 entries from 104 on, then cut to 108 at the
  // end. What goes out therefore stops right after entry 0, the thrown tile, and the -1 entries
  // behind it are not sent.
  std::vector<uint8_t> b = Head(t, kThrowBufferSize);
  Put(b, 20, t.table);
  Put(b, 24, t.chair);
  Put(b, 28, t.user);
  // At most 31 characters and always a NUL, so the server never reads past the field.
  const size_t n = std::min(machineId.size(), kMachineIdBytes - 1);
  // The NUL comes from the zero-filled buffer: an id of 40 characters fills bytes 32 to 62 and
  // leaves byte 63 at 0.
  std::memcpy(b.data() + 32, machineId.data(), n);
  Put(b, 80, 1);
  Put(b, 100, 1);
  Put(b, 104, tile);
  for (int i = 1; i < kThrowListEntries; ++i) Put(b, 104 + 4 * static_cast<size_t>(i), -1);
  b.resize(kThrowSentSize);
  return b;
}

std::vector<uint8_t> BuildCatchBody(const TableBody& t) {
  std::vector<uint8_t> b = Head(t, kCatchSize);
  // Table, chair and user are repeated at 20, 24 and 28, as in the throw body; the rest of the 96
  // bytes stays 0.
  Put(b, 20, t.table);
  Put(b, 24, t.chair);
  Put(b, 28, t.user);
  return b;
}

// Only the source and the tile of the record are sent; the words from 24 on stay 0.
std::vector<uint8_t> BuildPassBody(const TableBody& t, const ClaimRecord& pass) {
  return RecordHead(t, pass, kPassSize);
}

std::vector<uint8_t> BuildPengBody(const TableBody& t, const ClaimRecord& peng) {
  return PairBody(t, peng, peng[ClaimRecord::kList], peng[ClaimRecord::kList + 1]);
}

std::vector<uint8_t> BuildChiClaimBody(const TableBody& t, const ClaimRecord& chi) {
  return PairBody(t, chi, chi[ClaimRecord::kList], chi[ClaimRecord::kList + 1]);
}

// The pair comes from the caller, where the claim body takes the record's first two candidates;
// source and tile still come from the record.
std::vector<uint8_t> BuildChiExecuteBody(const TableBody& t, const ClaimRecord& chi, int32_t a, int32_t b) {
  return PairBody(t, chi, a, b);
}

std::vector<uint8_t> BuildGangClaimBody(const TableBody& t, const ClaimRecord& gang) {
  std::vector<uint8_t> b = RecordHead(t, gang, kMeldBodySize);
  PutThree(b, FirstThree(gang));
  // Both gang claims go out under kReqGangClaim, so this word is what tells them apart. The bodies
  // that carry out a gang leave it 0.
  Put(b, 36, 1);
  return b;
}

std::vector<uint8_t> BuildPnGangClaimBody(const TableBody& t, const ClaimRecord& gang,
                                          const std::array<int32_t, 3>& tiles) {
  std::vector<uint8_t> b = RecordHead(t, gang, kMeldBodySize);
  PutThree(b, tiles);
  Put(b, 36, 2);
  return b;
}

std::vector<uint8_t> BuildMnGangBody(const TableBody& t, const ClaimRecord& gang) {
  std::vector<uint8_t> b = RecordHead(t, gang, kMeldBodySize);
  PutThree(b, FirstThree(gang));
  return b;
}

std::vector<uint8_t> BuildAnGangBody(const TableBody& t, int32_t tile, const std::array<int32_t, 3>& others) {
  std::vector<uint8_t> b = Head(t, kMeldBodySize);
  // There is no claim record here, so the own chair is written as the source.
  Put(b, 16, t.chair);
  Put(b, 20, tile);
  PutThree(b, others);
  return b;
}

std::vector<uint8_t> BuildPnGangBody(const TableBody& t, const ClaimRecord& gang,
                                     const std::array<int32_t, 3>& tiles) {
  std::vector<uint8_t> b = Head(t, kMeldBodySize);
  // The source is the own chair and not the record's kSource; only the tile is taken from the
  // record.
  Put(b, 16, t.chair);
  Put(b, 20, gang[ClaimRecord::kTile]);
  PutThree(b, tiles);
  return b;
}

std::vector<uint8_t> BuildFlowerBody(const TableBody& t, int32_t tile) {
  std::vector<uint8_t> b = Head(t, kFlowerBodySize);
  Put(b, 16, t.chair);
  Put(b, 20, tile);
  return b;
}

std::vector<uint8_t> BuildZimoHuBody(const TableBody& t, const ClaimRecord& hu) {
  std::vector<uint8_t> b = Head(t, kHuBodySize);
  Put(b, 16, t.chair);
  Put(b, 20, hu[ClaimRecord::kTile]);
  // Own chair as source and kind 2 mark this form; BuildDiscardHuBody puts 1 or 4 in the same word
  // under the same request id.
  Put(b, 24, 2);
  return b;
}

std::vector<uint8_t> BuildDiscardHuBody(const TableBody& t, const ClaimRecord& hu) {
  std::vector<uint8_t> b = RecordHead(t, hu, kHuBodySize);
  // A rob kind of 3 sends 4 at 24 and 3 at 28; a rob kind of 0 sends 1 at 24 and leaves 28 at 0.
  const int32_t rob = hu[ClaimRecord::kRobKind];
  Put(b, 24, rob ? 4 : 1);
  if (rob) Put(b, 28, rob);
  return b;
}

std::vector<uint8_t> BuildGameMessage(int32_t room, int32_t user, int32_t inner, const uint8_t* payload,
                                      size_t length) {
  // A null payload counts as empty, so the length word at 16 and the bytes that follow agree
  // whatever length was passed.
  if (!payload) length = 0;
  std::vector<uint8_t> b(kGameMessageHeadSize + length, 0);
  Put(b, 0, room);
  Put(b, 4, user);
  Put(b, 8, inner);
  Put(b, 16, static_cast<int32_t>(length));
  if (length) std::memcpy(b.data() + kGameMessageHeadSize, payload, length);
  return b;
}

// The chair is the whole payload: 4 bytes at 20, 24 bytes in all. PlayNotifications::OnGameMessage
// reads the chair of an echo from the same place.
std::vector<uint8_t> BuildAutoPlayMessage(const TableBody& t, bool on) {
  uint8_t chair[4];
  platform::PutLeI32(chair, t.chair);
  return BuildGameMessage(t.room, t.user, on ? kMsgAutoPlayOn : kMsgAutoPlayOff, chair, sizeof chair);
}

std::vector<uint8_t> BuildDispatchErrorBody(const DispatchErrorReport& r) {
  std::vector<uint8_t> b(kDispatchErrorSize, 0);
  Put(b, 0, r.table.user);
  Put(b, 4, r.table.room);
  Put(b, 8, r.table.table);
  Put(b, 12, r.table.chair);
  Put(b, 16, r.lookOn ? 1 : 0);
  Put(b, 20, r.id);
  // The inner id of a game message only when the data really holds one.
  if (r.id == kNtfGameMessage && r.data && r.length >= 12) Put(b, 24, platform::GetLeI32(r.data + 8));
  Put(b, 28, r.length);
  Put(b, 32, static_cast<int32_t>(r.tick));
  // These four words take 36 to 51; the rest of the 128 bytes stays 0.
  for (size_t i = 0; i < 4; ++i) Put(b, 36 + 4 * i, r.last[i]);
  return b;
}

// A meld body of 64 bytes fills the sixteen words exactly; for a shorter body the missing words
// come out as 0.
MeldCopy CopyOfBody(const std::vector<uint8_t>& body) {
  MeldCopy c{};
  for (size_t i = 0; i < c.size(); ++i) c[i] = Get(body, 4 * i);
  return c;
}

DrawReply ReadDrawReply(const std::vector<uint8_t>& reply) {
  DrawReply d;
  // A reply too short for all three fields gives the defaults, tile and wall index -1, and not a
  // partly filled draw. The gang senders rely on this test alone, while SendCatch and SendFlower
  // ask for the full 32 bytes first.
  if (reply.size() < 16) return d;
  d.tile = Get(reply, 4);
  d.wallIndex = Get(reply, 8);
  d.options = Get(reply, 12);
  return d;
}

// ---- senders ---------------------------------------------------------------------------------

int32_t PlayRequests::Execute(int32_t id, const std::vector<uint8_t>& body, std::vector<uint8_t>* reply) {
  int32_t code = 0;
  // Takes the answer when the caller wants none, so that the link has a vector to write to in
  // either case.
  std::vector<uint8_t> scratch;
  if (!link_ || !link_->Send(id, body, 1, &code, reply ? reply : &scratch)) return 0;
  return code;
}

bool PlayRequests::SendThrow(int32_t tile) {
  int32_t code = 0;
  std::vector<uint8_t> reply;
  // The throw waits for its answer: a tile the server refuses must stay in the hand.
  return link_ && link_->Send(kReqThrow, BuildThrowBody(table_, machineId_, tile), 1, &code, &reply) &&
         code == kAnswerDone;
}

// The output is reset after the exchange and filled only from a done answer of at least 32 bytes,
// so on false the caller finds the defaults and not an earlier draw. The pointer must not be null.
bool PlayRequests::SendCatch(DrawReply* out) {
  std::vector<uint8_t> reply;
  const int32_t code = Execute(kReqCatch, BuildCatchBody(table_), &reply);
  *out = DrawReply{};
  if (code != kAnswerDone || reply.size() < kDrawReplySize) return false;
  *out = ReadDrawReply(reply);
  return true;
}

bool PlayRequests::SendPass(const ClaimRecord& pass) {
  return link_ && link_->Send(kReqPass, BuildPassBody(table_, pass), 0, nullptr, nullptr);
}

bool PlayRequests::SendPengClaim(const ClaimRecord& peng) {
  return link_ && link_->Send(kReqPengClaim, BuildPengBody(table_, peng), 0, nullptr, nullptr);
}

bool PlayRequests::SendChiClaim(const ClaimRecord& chi) {
  return link_ && link_->Send(kReqChiClaim, BuildChiClaimBody(table_, chi), 0, nullptr, nullptr);
}

// Gang claims wait for the server's answer, unlike the peng and chi claims, which are send-only.
// The reply may be null, and then Execute drops the bytes.
bool PlayRequests::SendGangClaim(const ClaimRecord& gang, std::vector<uint8_t>* reply) {
  return Execute(kReqGangClaim, BuildGangClaimBody(table_, gang), reply) == kAnswerDone;
}

bool PlayRequests::SendPnGangClaim(const ClaimRecord& gang, const std::array<int32_t, 3>& tiles,
                                   std::vector<uint8_t>* reply) {
  return Execute(kReqGangClaim, BuildPnGangClaimBody(table_, gang, tiles), reply) == kAnswerDone;
}

int32_t PlayRequests::SendPengExecute(const ClaimRecord& peng, MeldCopy* copy) {
  const std::vector<uint8_t> body = BuildPengBody(table_, peng);
  // Copied before the send, so it is filled even when the request is refused or never goes out.
  // The returned code, not the copy, tells whether the meld stands.
  if (copy) *copy = CopyOfBody(body);
  return Execute(kReqPengExecute, body, nullptr);
}

int32_t PlayRequests::SendChiExecute(const ClaimRecord& chi, int32_t a, int32_t b, MeldCopy* copy) {
  const std::vector<uint8_t> body = BuildChiExecuteBody(table_, chi, a, b);
  if (copy) *copy = CopyOfBody(body);
  return Execute(kReqChiExecute, body, nullptr);
}

int32_t PlayRequests::SendMnGang(const ClaimRecord& gang, MeldCopy* copy, DrawReply* out) {
  const std::vector<uint8_t> body = BuildMnGangBody(table_, gang);
  if (copy) *copy = CopyOfBody(body);
  std::vector<uint8_t> reply;
  const int32_t code = Execute(kReqMnGang, body, &reply);
  // Only a done answer is read for a draw; with any other code, pending included, the caller gets
  // tile -1.
  if (out) *out = code == kAnswerDone ? ReadDrawReply(reply) : DrawReply{};
  return code;
}

bool PlayRequests::SendAnGang(int32_t tile, const std::array<int32_t, 3>& others, MeldCopy* copy,
                              DrawReply* out) {
  const std::vector<uint8_t> body = BuildAnGangBody(table_, tile, others);
  if (copy) *copy = CopyOfBody(body);
  std::vector<uint8_t> reply;
  // Pending and refused both come back as false here, where SendMnGang and SendPnGang pass the
  // code on.
  const bool done = Execute(kReqAnGang, body, &reply) == kAnswerDone;
  if (out) *out = done ? ReadDrawReply(reply) : DrawReply{};
  return done;
}

int32_t PlayRequests::SendPnGang(const ClaimRecord& gang, const std::array<int32_t, 3>& tiles, MeldCopy* copy,
                                 DrawReply* out) {
  const std::vector<uint8_t> body = BuildPnGangBody(table_, gang, tiles);
  if (copy) *copy = CopyOfBody(body);
  std::vector<uint8_t> reply;
  const int32_t code = Execute(kReqPnGang, body, &reply);
  if (out) *out = code == kAnswerDone ? ReadDrawReply(reply) : DrawReply{};
  return code;
}

// Same terms as SendCatch: a non-null output, reset first and filled only from a done answer of
// full length.
bool PlayRequests::SendFlower(int32_t tile, DrawReply* out) {
  std::vector<uint8_t> reply;
  const int32_t code = Execute(kReqFlower, BuildFlowerBody(table_, tile), &reply);
  *out = DrawReply{};
  if (code != kAnswerDone || reply.size() < kDrawReplySize) return false;
  *out = ReadDrawReply(reply);
  return true;
}

int32_t PlayRequests::SendZimoHu(const ClaimRecord& hu) { return Execute(kReqHu, BuildZimoHuBody(table_, hu), nullptr); }

int32_t PlayRequests::SendDiscardHu(const ClaimRecord& hu) {
  return Execute(kReqHu, BuildDiscardHuBody(table_, hu), nullptr);
}

// The envelope has no chair word, so a message that concerns a chair must carry it in the payload,
// as BuildAutoPlayMessage does.
bool PlayRequests::SendGameMessage(int32_t inner, const uint8_t* payload, size_t length) {
  return link_ &&
         link_->Send(kReqGameMessage, BuildGameMessage(table_.room, table_.user, inner, payload, length), 0,
                     nullptr, nullptr);
}

bool PlayRequests::SendAutoPlay(bool on) {
  return link_ && link_->Send(kReqGameMessage, BuildAutoPlayMessage(table_, on), 0, nullptr, nullptr);
}

}  // namespace play
