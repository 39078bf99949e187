// The table server's side-bar requests in-process: chat passed on to every
// seat with the sender fixed to the connection's user, the safe box's
// balance, save and take, and the protection code issued and checked once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tableserver/side_services.h"
#include "tableserver/table_game.h"
#include "tools/common/fixture_people.h"

namespace {

using tableserver::Bytes;
using tableserver::Put;
using tableserver::TableGame;
using tableserver::Word;

// Sends side-bar requests straight to a TableGame and reads the outcome in two places: the reply
// that Handle returns, and the notices the game pushes to the seats, which Outbox records. Chat
// shows up only in the pushed notices, the safe box and its code in the replies. The safe box test
// is one running account, so each step depends on the balance, the silver and the issued code that
// the steps before it left behind.
class Outbox : public tableserver::TableOutbox {
 public:
  struct Sent {
    int chair;
    int32_t id;
    Bytes data;
  };
  std::vector<Sent> sent;
  void Notify(int chair, int32_t id, const Bytes& data) override { sent.push_back({chair, id, data}); }
};

// Only the user is filled in; the other words stay 0.
Bytes Login(int32_t user) {
  Bytes b(108, 0);
  Put(b, 0, user);
  return b;
}

// User at byte 0, amount at 20, key at 24. Requests that need no amount or key pass 0 for them.
Bytes SafeBody(int32_t user, int32_t amount, int32_t key) {
  Bytes b(112, 0);
  Put(b, 0, user);
  Put(b, 20, amount);
  Put(b, 24, key);
  return b;
}

TEST(SideServices, ChatGoesToEverySeatAsTheSender) {
  tableserver::GameSettings s;
  s.robots = 2;
  Outbox out;
  TableGame game(s, &out);
  int a = -1, b = -1;
  game.Enter(Login(501), &a);
  game.Enter(Login(502), &b);
  Bytes chat(128, 0);
  Put(chat, 0, 999);  // a forged sender
  const std::string text = "<url=http://x>#r";
  std::copy(text.begin(), text.end(), chat.begin() + 48);
  // The 16 characters of text are followed by z up to byte 127, so the server has to end the
  // string itself.
  std::fill(chat.begin() + 48 + static_cast<std::ptrdiff_t>(text.size()), chat.end(), 'z');  // no terminator
  const tableserver::TableReply r = game.Handle(a, tableserver::kReqChat, chat);
  // The sender has no reply to read; it hears its own chat as a notice, like the other seats.
  EXPECT_FALSE(r.send);
  int seen = 0;
  for (const auto& m : out.sent) {
    if (m.id != tableserver::kNtfChat) continue;
    ++seen;
    ASSERT_EQ(m.data.size(), 128u);
    EXPECT_EQ(Word(m.data, 0), 501);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data.data() + 48)).substr(0, text.size()), text);
    // Byte 109 must be zero, which leaves at most 61 characters of text.
    EXPECT_EQ(m.data[48 + 61], 0);
  }
  EXPECT_EQ(seen, 4);  // both people and the two robot seats (which drop it)
  // Not seated: refused.
  EXPECT_EQ(game.Handle(3 - 1 + 5, tableserver::kReqChat, chat).code, 1000);
}

TEST(SideServices, SafeBoxWithProtectionCode) {
  tableserver::GameSettings s;
  s.robots = 3;
  s.safeBox.balance = 1000;
  s.safeBox.protectionCode = 12345678;
  Outbox out;
  TableGame game(s, &out);
  int c = -1;
  game.Enter(Login(501), &c);
  ASSERT_EQ(c, 0);
  auto ask = [&](int32_t id, const Bytes& body) { return game.Handle(c, id, body); };

  tableserver::TableReply r = ask(tableserver::kReqSafeBoxQuery, SafeBody(501, 0, 0));
  EXPECT_EQ(r.code, tableserver::kResultOk);
  EXPECT_EQ(Word(r.data, 0), 1000);

  EXPECT_EQ(ask(tableserver::kReqSafeBoxSave, SafeBody(501, 400, 0)).code, tableserver::kResultOk);
  // 1000 and the 400 saved; the same 400 leave the player's silver.
  EXPECT_EQ(game.Side().Balance(501), 1400);
  EXPECT_EQ(game.Table().FindPlayer(501)->silver, fixture::StartSilver(501) - 400);
  EXPECT_EQ(ask(tableserver::kReqSafeBoxSave, SafeBody(501, 200000, 0)).code, tableserver::kResultNotEnough);
  // A negative save would run backwards and move silver out of the box without a key.
  EXPECT_EQ(ask(tableserver::kReqSafeBoxSave, SafeBody(501, -5, 0)).code, tableserver::kResultRefused);

  // A take needs the result of the code issued last, and only once.
  EXPECT_EQ(ask(tableserver::kReqSafeBoxTake, SafeBody(501, 100, 0)).code, tableserver::kResultWrongKey);
  r = ask(tableserver::kReqProtectionCode, SafeBody(501, 0, 0));
  ASSERT_EQ(r.code, tableserver::kResultOk);
  const int32_t random = Word(r.data, 0);
  EXPECT_GE(random, 0);
  EXPECT_LT(random, 100000000);
  // The sum wraps at eight digits: 90000000 and 12345678 give 2345678.
  const int32_t key = static_cast<int32_t>((int64_t{random} + 12345678) % 100000000);
  EXPECT_EQ(ask(tableserver::kReqSafeBoxTake, SafeBody(501, 100, key + 1)).code, tableserver::kResultWrongKey);
  // The right key now fails too, because the wrong try before it used up the issued code.
  EXPECT_EQ(ask(tableserver::kReqSafeBoxTake, SafeBody(501, 100, key)).code, tableserver::kResultWrongKey);
  r = ask(tableserver::kReqProtectionCode, SafeBody(501, 0, 0));
  const int32_t key2 = static_cast<int32_t>((int64_t{Word(r.data, 0)} + 12345678) % 100000000);
  EXPECT_EQ(ask(tableserver::kReqSafeBoxTake, SafeBody(501, 100, key2)).code, tableserver::kResultOk);
  EXPECT_EQ(game.Side().Balance(501), 1300);
  // 400 saved and 100 taken back leave the silver 300 below its start.
  EXPECT_EQ(game.Table().FindPlayer(501)->silver, fixture::StartSilver(501) - 300);
  r = ask(tableserver::kReqProtectionCode, SafeBody(501, 0, 0));
  const int32_t key3 = static_cast<int32_t>((int64_t{Word(r.data, 0)} + 12345678) % 100000000);
  // The key is right this time, so the refusal is about the amount: 5000 against a balance of
  // 1300.
  EXPECT_EQ(ask(tableserver::kReqSafeBoxTake, SafeBody(501, 5000, key3)).code, tableserver::kResultNotEnough);
}

TEST(SideServices, NoProtectionCodeSet) {
  tableserver::GameSettings s;
  s.robots = 3;
  Outbox out;
  TableGame game(s, &out);
  int c = -1;
  game.Enter(Login(501), &c);
  EXPECT_EQ(game.Handle(c, tableserver::kReqProtectionCode, SafeBody(501, 0, 0)).code,
            tableserver::kResultNoProtection);
  // With no code set, a take passes with key 0 and without a code issued first.
  EXPECT_EQ(game.Handle(c, tableserver::kReqSafeBoxTake, SafeBody(501, 100, 0)).code, tableserver::kResultOk);
  // The settings leave the balance alone, so the box starts from its default of 50000.
  EXPECT_EQ(game.Side().Balance(501), 50000 - 100);
}

}  // namespace
