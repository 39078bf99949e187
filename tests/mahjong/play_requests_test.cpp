// The play request bodies byte by byte, and what the senders make of the
// server's answers (a link whose sends and answers are scripted).
#include "mahjong/play_requests.h"

#include <gtest/gtest.h>

#include <deque>

#include "mahjong/connection_play_link.h"
#include "mahjong/mahjong_connection.h"
#include "platform/bytes.h"

namespace play {
namespace {

int32_t W(const std::vector<uint8_t>& b, size_t at) { return platform::GetLeI32(b.data() + at); }

const TableBody kTable{501, 7, 12, 2};

struct Sent {
  int32_t id;
  std::vector<uint8_t> body;
  int wait;
};

class ScriptedLink : public PlayLink {
 public:
  bool up = true;
  std::deque<std::pair<int32_t, std::vector<uint8_t>>> answers;  // code, reply
  std::vector<Sent> sent;
  bool Send(int32_t id, const std::vector<uint8_t>& body, int wait, int32_t* code,
            std::vector<uint8_t>* reply) override {
    if (!up) return false;
    sent.push_back({id, body, wait});
    if (wait) {
      auto a = answers.empty() ? std::make_pair(kAnswerDone, std::vector<uint8_t>{}) : answers.front();
      if (!answers.empty()) answers.pop_front();
      *code = a.first;
      *reply = a.second;
    }
    return true;
  }
};

std::vector<uint8_t> DrawReplyBytes(int32_t tile, int32_t wall, int32_t options) {
  std::vector<uint8_t> r(kDrawReplySize, 0);
  platform::PutLeI32(r.data() + 4, tile);
  platform::PutLeI32(r.data() + 8, wall);
  platform::PutLeI32(r.data() + 12, options);
  return r;
}

ClaimRecord Record(int32_t source, int32_t tile, std::initializer_list<int32_t> list) {
  ClaimRecord r;
  r[ClaimRecord::kSource] = source;
  r[ClaimRecord::kTile] = tile;
  int i = 0;
  for (int32_t id : list) r[ClaimRecord::kList + i++] = id;
  r[ClaimRecord::kCount] = i;
  return r;
}

void ExpectHead(const std::vector<uint8_t>& b) {
  EXPECT_EQ(W(b, 0), 501);
  EXPECT_EQ(W(b, 4), 7);
  EXPECT_EQ(W(b, 8), 12);
  EXPECT_EQ(W(b, 12), 2);
}

TEST(PlayBodies, ThrowIsExactly108BytesWithMachineIdFlagsAndTile) {
  const std::vector<uint8_t> b = BuildThrowBody(kTable, "ABCDEF0123", 77);
  ASSERT_EQ(b.size(), 108u);
  ExpectHead(b);
  EXPECT_EQ(W(b, 16), 0);
  EXPECT_EQ(W(b, 20), 12);
  EXPECT_EQ(W(b, 24), 2);
  EXPECT_EQ(W(b, 28), 501);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 32)), "ABCDEF0123");
  EXPECT_EQ(W(b, 80), 1);
  EXPECT_EQ(W(b, 100), 1);
  EXPECT_EQ(W(b, 104), 77);
  for (size_t at = 64; at < 80; at += 4) EXPECT_EQ(W(b, at), 0);
  // A machine id longer than its field is cut and still ends in a NUL.
  const std::vector<uint8_t> c = BuildThrowBody(kTable, std::string(40, 'Z'), 1);
  EXPECT_EQ(c[63], 0);
  EXPECT_EQ(c[62], 'Z');
}

TEST(PlayBodies, ClaimAndExecuteBodiesPlaceTheirWords) {
  const ClaimRecord rec = Record(1, 40, {41, 42, 43});
  struct Case {
    const char* name;
    std::vector<uint8_t> body;
    size_t size;
    std::vector<std::pair<size_t, int32_t>> words;
  } cases[] = {
      {"catch", BuildCatchBody(kTable), 96, {{16, 0}, {20, 12}, {24, 2}, {28, 501}}},
      {"pass", BuildPassBody(kTable, rec), 40, {{16, 1}, {20, 40}}},
      {"peng", BuildPengBody(kTable, rec), 64, {{16, 1}, {20, 40}, {24, 41}, {28, 42}, {32, -1}}},
      {"chi claim", BuildChiClaimBody(kTable, rec), 64, {{16, 1}, {20, 40}, {24, 41}, {28, 42}, {32, -1}}},
      {"chi execute", BuildChiExecuteBody(kTable, rec, 5, 9), 64, {{24, 5}, {28, 9}, {32, -1}}},
      {"gang claim", BuildGangClaimBody(kTable, rec), 64, {{24, 41}, {28, 42}, {32, 43}, {36, 1}}},
      {"added gang claim", BuildPnGangClaimBody(kTable, rec, {1, 2, 3}), 64,
       {{16, 1}, {20, 40}, {24, 1}, {28, 2}, {32, 3}, {36, 2}}},
      {"gang on a throw", BuildMnGangBody(kTable, rec), 64, {{24, 41}, {28, 42}, {32, 43}, {36, 0}}},
      {"concealed gang", BuildAnGangBody(kTable, 60, {61, 62, 63}), 64, {{16, 2}, {20, 60}, {32, 63}}},
      {"added gang", BuildPnGangBody(kTable, rec, {4, 5, 6}), 64, {{16, 2}, {20, 40}, {24, 4}, {32, 6}}},
      {"flower", BuildFlowerBody(kTable, 140), 44, {{16, 2}, {20, 140}}},
      {"self-drawn hu", BuildZimoHuBody(kTable, rec), 48, {{16, 2}, {20, 40}, {24, 2}}},
      {"hu on a throw", BuildDiscardHuBody(kTable, rec), 48, {{16, 1}, {20, 40}, {24, 1}, {28, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.body.size(), c.size);
    ExpectHead(c.body);
    for (auto [at, v] : c.words) EXPECT_EQ(W(c.body, at), v) << "at " << at;
  }
  ClaimRecord rob = rec;
  rob[ClaimRecord::kRobKind] = 2;
  const std::vector<uint8_t> robbed = BuildDiscardHuBody(kTable, rob);
  EXPECT_EQ(W(robbed, 24), 4);
  EXPECT_EQ(W(robbed, 28), 2);
}

TEST(PlayBodies, AutoPlayMessageAndDispatchErrorReport) {
  const std::vector<uint8_t> on = BuildAutoPlayMessage(kTable, true);
  ASSERT_EQ(on.size(), 24u);
  const int32_t expect[] = {7, 501, 19840329, 0, 4, 2};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(W(on, 4 * i), expect[i]) << i;
  EXPECT_EQ(W(BuildAutoPlayMessage(kTable, false), 8), 19840330);
  EXPECT_EQ(BuildGameMessage(7, 501, kMsgClockOut, nullptr, 9).size(), 20u);

  std::vector<uint8_t> message = BuildGameMessage(7, 501, 19840324, nullptr, 0);
  DispatchErrorReport r{kTable, true, kNtfGameMessage, message.data(), 20, 1234, {1, 2, 3, 4}};
  const std::vector<uint8_t> b = BuildDispatchErrorBody(r);
  ASSERT_EQ(b.size(), 128u);
  ExpectHead(b);
  const int32_t words[] = {1, kNtfGameMessage, 19840324, 20, 1234, 1, 2, 3, 4, 0};
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(W(b, 16 + 4 * i), words[i]) << i;
  // A short game message carries no inner id to read.
  r.length = 8;
  EXPECT_EQ(W(BuildDispatchErrorBody(r), 24), 0);
}

TEST(PlaySenders, SendOnlyRequestsReportWhetherTheyWentOut) {
  ScriptedLink link;
  PlayRequests p(&link, kTable, "M");
  const ClaimRecord rec = Record(1, 40, {41, 42});
  EXPECT_TRUE(p.SendPass(rec));
  EXPECT_TRUE(p.SendPengClaim(rec));
  EXPECT_TRUE(p.SendChiClaim(rec));
  EXPECT_TRUE(p.SendAutoPlay(true));
  for (const Sent& s : link.sent) EXPECT_EQ(s.wait, 0) << s.id;
  link.up = false;
  EXPECT_FALSE(p.SendPass(rec));
  EXPECT_FALSE(p.SendPengClaim(rec));
  EXPECT_FALSE(p.SendChiClaim(rec));
  EXPECT_FALSE(p.SendAutoPlay(false));
  EXPECT_FALSE(p.SendGameMessage(kMsgClockOut, nullptr, 0));
  PlayRequests none(nullptr, kTable, "M");
  EXPECT_FALSE(none.SendPass(rec));
  EXPECT_EQ(none.SendPengExecute(rec, nullptr), 0);
}

TEST(PlaySenders, ThrowSucceedsOnlyWhenTheServerAnswersDone) {
  ScriptedLink link;
  PlayRequests p(&link, kTable, "M");
  link.answers = {{kAnswerDone, {}}, {kAnswerRefused, {}}, {kAnswerPending, {}}};
  EXPECT_TRUE(p.SendThrow(5));
  EXPECT_FALSE(p.SendThrow(5));
  EXPECT_FALSE(p.SendThrow(5));
  ASSERT_EQ(link.sent.size(), 3u);
  EXPECT_EQ(link.sent[0].id, kReqThrow);
  EXPECT_EQ(link.sent[0].body.size(), 108u);
  link.up = false;
  EXPECT_FALSE(p.SendThrow(5));
}

TEST(PlaySenders, ExecuteRequestsPassTheCodeOnAndConcealedGangOnlyItsSuccess) {
  ScriptedLink link;
  PlayRequests p(&link, kTable, "M");
  const ClaimRecord rec = Record(1, 40, {41, 42, 43});
  MeldCopy copy{};
  DrawReply draw;
  link.answers = {{kAnswerPending, {}}, {kAnswerRefused, {}}, {kAnswerDone, DrawReplyBytes(88, 130, 8)},
                  {kAnswerPending, {}}, {kAnswerDone, DrawReplyBytes(90, 131, 0)}};
  EXPECT_EQ(p.SendPengExecute(rec, &copy), kAnswerPending);
  EXPECT_EQ(copy[4], 1);
  EXPECT_EQ(copy[6], 41);
  EXPECT_EQ(p.SendChiExecute(rec, 41, 42, &copy), kAnswerRefused);
  EXPECT_EQ(p.SendMnGang(rec, &copy, &draw), kAnswerDone);
  EXPECT_EQ(draw.tile, 88);
  EXPECT_EQ(draw.wallIndex, 130);
  EXPECT_EQ(draw.options, 8);
  EXPECT_FALSE(p.SendAnGang(60, {61, 62, 63}, &copy, &draw));
  EXPECT_EQ(draw.tile, -1);
  EXPECT_TRUE(p.SendAnGang(60, {61, 62, 63}, &copy, &draw));
  EXPECT_EQ(copy[5], 60);
  EXPECT_EQ(draw.tile, 90);
}

TEST(PlaySenders, DrawAndFlowerNeedDoneAndAWholeReply) {
  ScriptedLink link;
  PlayRequests p(&link, kTable, "M");
  DrawReply d;
  link.answers = {{kAnswerDone, DrawReplyBytes(3, 20, 1)},
                  {kAnswerNoTile, DrawReplyBytes(3, 20, 1)},
                  {kAnswerDone, std::vector<uint8_t>(8, 0)},
                  {kAnswerDone, DrawReplyBytes(-1, -1, 0)}};
  EXPECT_TRUE(p.SendCatch(&d));
  EXPECT_EQ(d.tile, 3);
  EXPECT_FALSE(p.SendCatch(&d));
  EXPECT_EQ(d.tile, -1);
  EXPECT_FALSE(p.SendFlower(140, &d));  // a short reply is no answer
  EXPECT_TRUE(p.SendFlower(140, &d));
  EXPECT_EQ(d.tile, -1);  // no replacement left
  EXPECT_EQ(ClassifyAnswer(12345), ClaimAnswer::kRefused);
}

TEST(PlaySenders, AnUnconnectedServerTakesNothingEvenSendOnly) {
  GameConnectionHost host;
  CMahjongConnection connection(&host);
  ConnectionPlayLink link(&connection);
  PlayRequests p(&link, kTable, "M");
  EXPECT_FALSE(p.SendPass(ClaimRecord{}));
  EXPECT_FALSE(p.SendAutoPlay(true));
  EXPECT_FALSE(p.SendThrow(3));
  EXPECT_EQ(p.SendPengExecute(ClaimRecord{}, nullptr), 0);
}

}  // namespace
}  // namespace play
