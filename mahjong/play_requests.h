// The client half of the play protocol (its ids are in rules/play_ids.h):
// the request bodies the table view sends for every play action, the claim
// records a throw opens, the game-message envelope and the dispatch-error
// report, and the senders that put a body on the connection and read the
// server's answer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rules/play_ids.h"

namespace play {

// Sizes on the wire.
inline constexpr size_t kThrowBufferSize = 360;
inline constexpr size_t kThrowSentSize = 108;
inline constexpr size_t kCatchSize = 96;
inline constexpr size_t kPassSize = 40;
inline constexpr size_t kMeldBodySize = 64;
inline constexpr size_t kFlowerBodySize = 44;
inline constexpr size_t kHuBodySize = 48;
inline constexpr size_t kGameMessageHeadSize = 20;
inline constexpr size_t kDispatchErrorSize = 128;
inline constexpr size_t kDrawReplySize = 32;
inline constexpr size_t kGangClaimReplySize = 48;
inline constexpr size_t kMachineIdBytes = 32;
inline constexpr int kTileListEntries = 32;
inline constexpr int kThrowListEntries = 64;
static_assert(104 + 4 * kThrowListEntries == kThrowBufferSize);
static_assert(kThrowSentSize == 104 + 4);

// The four words every play body starts with.
struct TableBody {
  int32_t user = 0;
  int32_t room = 0;
  int32_t table = 0;
  int32_t chair = 0;
};

// Claim kinds; the view's pending kind uses the same numbers.
enum ClaimKind : int32_t {
  CLAIM_KIND_NONE = 0,
  CLAIM_KIND_PENG = 1,
  CLAIM_KIND_GANG = 2,
  CLAIM_KIND_CHI = 3,
  CLAIM_KIND_HU = 4,
  CLAIM_KIND_PASS = 5,
};

// One claim record: 49 words (source chair, tile, candidate count and list,
// the offer flag, another seat's hu option and the rob-kong kind).
struct ClaimRecord {
  static constexpr int kWords = 49;
  static constexpr int kSource = 0, kTile = 1, kCount = 2, kList = 3, kOffered = 35, kOtherHu = 37,
                       kRobKind = 39;
  std::array<int32_t, kWords> w{};
  ClaimRecord() { Clear(); }
  void Clear() {
    w.fill(0);
    for (int i = 0; i < kTileListEntries; ++i) w[kList + i] = -1;
  }
  int32_t& operator[](int i) { return w[static_cast<size_t>(i)]; }
  int32_t operator[](int i) const { return w[static_cast<size_t>(i)]; }
};

// How an execute request ended.
enum class ClaimAnswer { kDone, kPending, kRefused };
ClaimAnswer ClassifyAnswer(int32_t code);

// Body builders. Each returns the bytes as sent.
std::vector<uint8_t> BuildThrowBody(const TableBody& t, const std::string& machineId, int32_t tile);
std::vector<uint8_t> BuildCatchBody(const TableBody& t);
std::vector<uint8_t> BuildPassBody(const TableBody& t, const ClaimRecord& pass);
std::vector<uint8_t> BuildPengBody(const TableBody& t, const ClaimRecord& peng);  // claim and execute
std::vector<uint8_t> BuildChiClaimBody(const TableBody& t, const ClaimRecord& chi);
std::vector<uint8_t> BuildChiExecuteBody(const TableBody& t, const ClaimRecord& chi, int32_t a, int32_t b);
// Kind 1 a kong on a throw, kind 2 a kong added to a peng (tiles = the peng's three).
std::vector<uint8_t> BuildGangClaimBody(const TableBody& t, const ClaimRecord& gang);
std::vector<uint8_t> BuildPnGangClaimBody(const TableBody& t, const ClaimRecord& gang,
                                          const std::array<int32_t, 3>& tiles);
std::vector<uint8_t> BuildMnGangBody(const TableBody& t, const ClaimRecord& gang);
std::vector<uint8_t> BuildAnGangBody(const TableBody& t, int32_t tile, const std::array<int32_t, 3>& others);
std::vector<uint8_t> BuildPnGangBody(const TableBody& t, const ClaimRecord& gang,
                                     const std::array<int32_t, 3>& tiles);
std::vector<uint8_t> BuildFlowerBody(const TableBody& t, int32_t tile);
std::vector<uint8_t> BuildZimoHuBody(const TableBody& t, const ClaimRecord& hu);
// Kind 4 with the rob-kong kind while a kong may be robbed (word 39 set), else kind 1.
std::vector<uint8_t> BuildDiscardHuBody(const TableBody& t, const ClaimRecord& hu);
// The game-message envelope {room, user, inner id, 0, length} and the payload.
std::vector<uint8_t> BuildGameMessage(int32_t room, int32_t user, int32_t inner, const uint8_t* payload,
                                      size_t length);
std::vector<uint8_t> BuildAutoPlayMessage(const TableBody& t, bool on);

// What the report of a failed notification handler carries.
struct DispatchErrorReport {
  TableBody table;
  bool lookOn = false;
  int32_t id = 0;
  const uint8_t* data = nullptr;
  int32_t length = 0;
  uint32_t tick = 0;
  std::array<int32_t, 4> last{};
};
std::vector<uint8_t> BuildDispatchErrorBody(const DispatchErrorReport& r);

// The 16 words of an execute body that the meld is placed from.
using MeldCopy = std::array<int32_t, 16>;
MeldCopy CopyOfBody(const std::vector<uint8_t>& body);

// The path to the server: one request, wait 1 for an answer, 0 to send only.
// False when it did not go through.
class PlayLink {
 public:
  virtual ~PlayLink() = default;
  virtual bool Send(int32_t id, const std::vector<uint8_t>& body, int wait, int32_t* code,
                    std::vector<uint8_t>* reply) = 0;
};

// A draw or replacement answer: tile id, wall index, own claim options.
struct DrawReply {
  int32_t tile = -1;
  int32_t wallIndex = -1;
  int32_t options = 0;
};

// The senders the table view calls. Send-only requests return whether the
// body really went out; execute requests return the server's code (0 when
// nothing went out).
class PlayRequests {
 public:
  PlayRequests(PlayLink* link, TableBody table, std::string machineId)
      : link_(link), table_(table), machineId_(std::move(machineId)) {}
  void SetTable(const TableBody& t) { table_ = t; }
  const TableBody& Table() const { return table_; }

  bool SendThrow(int32_t tile);
  bool SendCatch(DrawReply* out);
  bool SendPass(const ClaimRecord& pass);
  bool SendPengClaim(const ClaimRecord& peng);
  bool SendChiClaim(const ClaimRecord& chi);
  bool SendGangClaim(const ClaimRecord& gang, std::vector<uint8_t>* reply);
  bool SendPnGangClaim(const ClaimRecord& gang, const std::array<int32_t, 3>& tiles, std::vector<uint8_t>* reply);
  int32_t SendPengExecute(const ClaimRecord& peng, MeldCopy* copy);
  int32_t SendChiExecute(const ClaimRecord& chi, int32_t a, int32_t b, MeldCopy* copy);
  int32_t SendMnGang(const ClaimRecord& gang, MeldCopy* copy, DrawReply* out);
  bool SendAnGang(int32_t tile, const std::array<int32_t, 3>& others, MeldCopy* copy, DrawReply* out);
  int32_t SendPnGang(const ClaimRecord& gang, const std::array<int32_t, 3>& tiles, MeldCopy* copy,
                     DrawReply* out);
  bool SendFlower(int32_t tile, DrawReply* out);
  int32_t SendZimoHu(const ClaimRecord& hu);
  int32_t SendDiscardHu(const ClaimRecord& hu);
  bool SendGameMessage(int32_t inner, const uint8_t* payload, size_t length);
  bool SendAutoPlay(bool on);

 private:
  int32_t Execute(int32_t id, const std::vector<uint8_t>& body, std::vector<uint8_t>* reply);
  PlayLink* link_;
  TableBody table_;
  std::string machineId_;
};

DrawReply ReadDrawReply(const std::vector<uint8_t>& reply);

}  // namespace play
