// The knock-out match of the table server in-process: robots fill every
// table, a robot plays the person's seat, and the person's replies and
// notifications are checked as the client would meet them.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "tableserver/match_game.h"

namespace {

using namespace tableserver;

// Drives a MatchGame on a simulated clock, with user 501 signing up, entering, giving up or just
// waiting. Fixture owns the clock and passes the requests in, and its Run alternates pumping the
// game with moving the clock on. What the game sends lands in the Inbox, which keeps match notices
// in sending order, so a test can count them, take the latest or check their sequence. Bodies are
// read as words at fixed byte offsets. Time stands still unless a test adds to it or calls Run,
// and a test that adds to it must pump before it looks at the outcome.
struct Inbox : MatchOutbox {
  std::vector<std::pair<int32_t, Bytes>> match;
  int tableNotices = 0;
  void MatchNotify(int32_t id, const Bytes& data) override { match.emplace_back(id, data); }
  void TableNotify(int32_t, const Bytes&) override { ++tableNotices; }
  int Count(int32_t id) const {
    int n = 0;
    for (const auto& m : match) n += m.first == id;
    return n;
  }
  // The pointer leads into the match vector, so a later MatchNotify may invalidate it; null when
  // no such notice came.
  const Bytes* Last(int32_t id) const {
    for (auto it = match.rbegin(); it != match.rend(); ++it)
      if (it->first == id) return &it->second;
    return nullptr;
  }
  std::vector<int32_t> Ids() const {
    std::vector<int32_t> ids;
    for (const auto& m : match) ids.push_back(m.first);
    return ids;
  }
};

constexpr int32_t kPerson = 501;

Bytes Login() {
  Bytes b(176, 0);
  Put(b, 0, kPerson);
  return b;
}

struct Fixture {
  Inbox inbox;
  int64_t now = 0;
  // Declared after inbox and now, so it is destroyed first: the game holds a pointer to the one
  // and its clock reads the other.
  std::unique_ptr<MatchGame> game;
  explicit Fixture(MatchSettings s) {
    // Set on the fixture's own copy; the settings a test goes on reading stay as it wrote them.
    s.robotPerson = true;
    game = std::make_unique<MatchGame>(s, &inbox);
    game->SetClock([this] { return now; });
  }
  int Enter() { return game->Enter(Login()).code; }
  void Request(int32_t id) { game->Handle(kPerson, id, {}); }
  // Runs the clock forward in steps until the match ends or time runs out.
  void Run(int64_t ms) {
    const int64_t end = now + ms;
    // Two limits: simulated time ends the loop normally, the guard stops it if the steps stay
    // tiny.
    for (int guard = 0; guard < 2000000 && now < end; ++guard) {
      const int64_t wait = game->Pump();
      if (game->CurrentStage() == MatchGame::Stage::kFinished || game->CurrentStage() == MatchGame::Stage::kCancelled)
        return;
      // A wait of 2500 moves the clock by 1000, a negative one by 100. The last step may carry now
      // past end.
      now += wait > 0 ? std::min<int64_t>(wait, 1000) : wait == 0 ? 0 : 100;
      // A wait of 0 still costs a millisecond, or a game that keeps answering 0 would hold the
      // clock still.
      if (wait == 0) ++now;
    }
  }
};

TEST(MatchGame, EntryRepliesFollowThePersonsState) {
  MatchSettings s;
  s.startSeconds = 120;
  Fixture f(s);
  EXPECT_EQ(f.Enter(), kMatchNotSignedUp);
  f.Request(kReqMatchSignUp);
  EXPECT_EQ(f.inbox.Count(kNtfSignUpOk), 1);
  ASSERT_TRUE(f.inbox.Last(kNtfSignUpCount));
  EXPECT_EQ(Word(*f.inbox.Last(kNtfSignUpCount), 8), s.robotsSignedUp + 1);
  const TableReply entered = f.game->Enter(Login());
  ASSERT_EQ(entered.code, kMatchEntered);
  ASSERT_EQ(entered.data.size(), kMatchEnteredSize);
  EXPECT_EQ(Word(entered.data, 0), kPerson);
  EXPECT_EQ(Word(entered.data, 268), kMatchStateWaiting);
  // The whole 120 seconds are left, as the clock has not moved from 0.
  EXPECT_EQ(Word(entered.data, 292), 120);
  EXPECT_EQ(Word(entered.data, 304), s.robotsSignedUp + 1);
  f.Request(kReqMatchGiveUp);
  EXPECT_EQ(f.inbox.Count(kNtfWithdrawOk), 1);
  // A withdrawal is remembered: the answer is no longer the one for a person who never signed up.
  EXPECT_EQ(f.Enter(), kMatchSelfCancel);
  // Sign up again, then the last minute holds the person in.
  f.Request(kReqMatchSignUp);
  // 61 of the 120 seconds are gone, so 59 are left and giving up must fail.
  f.now += 61000;
  f.game->Pump();
  f.Request(kReqMatchGiveUp);
  EXPECT_EQ(f.inbox.Count(kNtfWithdrawFailed), 1);
  EXPECT_EQ(f.Enter(), kMatchEntered);
  EXPECT_EQ(f.game->Enter(Bytes(20, 0)).code, kResultRefused);  // a short login block
}

TEST(MatchGame, ReviewAcceptsOrRejects) {
  for (bool reject : {false, true}) {
    MatchSettings s;
    s.reviewSignUps = true;
    s.rejectSignUps = reject;
    Fixture f(s);
    f.Request(kReqMatchSignUp);
    EXPECT_EQ(f.Enter(), kMatchUnderReview);
    // Exactly the review time, not a millisecond more: the decision must be due when the time is
    // reached.
    f.now += s.reviewMs;
    f.game->Pump();
    EXPECT_EQ(f.Enter(), reject ? kMatchRejected : kMatchEntered);
    EXPECT_EQ(f.inbox.Count(kNtfSignUpOk), reject ? 0 : 1);
  }
}

TEST(MatchGame, TooFewAtTheStartCancels) {
  MatchSettings s;
  // Two robots and the person make 3 players, short of the 8 needed.
  s.robotsSignedUp = 2;
  s.minimumPlayers = 8;
  s.startSeconds = 1;
  Fixture f(s);
  f.Request(kReqMatchSignUp);
  f.Run(5000);
  EXPECT_EQ(f.game->CurrentStage(), MatchGame::Stage::kCancelled);
  EXPECT_EQ(f.inbox.Count(kNtfMatchCancel), 1);
  EXPECT_EQ(f.Enter(), kMatchCancelled);
}

TEST(MatchGame, LateComersAndTheStartedMatch) {
  MatchSettings s;
  s.startSeconds = 1;
  s.robotDelayMs = 500;
  Fixture f(s);
  f.Run(1500);
  ASSERT_EQ(f.game->CurrentStage(), MatchGame::Stage::kRunning);
  EXPECT_EQ(f.Enter(), kMatchLate);
  // Nobody signed the person up, so no round may be announced to it; other notices are tolerated.
  EXPECT_TRUE(f.inbox.match.empty() || f.inbox.Count(kNtfKnockoutRound) == 0);
}

// Sixteen players: rounds of four tables, two, then the final; the person
// either is washed out on the way with its place, or plays the final.
TEST(MatchGame, KnockoutRoundsToTheFinalRanking) {
  int washedOut = 0, finals = 0;
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    MatchSettings s;
    s.seed = seed;
    s.startSeconds = 2;
    Fixture f(s);
    f.Request(kReqMatchSignUp);
    ASSERT_EQ(f.Enter(), kMatchEntered);
    f.Run(600000);
    ASSERT_EQ(f.game->CurrentStage(), MatchGame::Stage::kFinished) << seed;
    EXPECT_EQ(f.game->Round(), 3);
    EXPECT_EQ(f.inbox.Count(kNtfMatchBegin), 1);
    EXPECT_GE(f.inbox.Count(kNtfKnockoutRound), 1);
    EXPECT_EQ(f.inbox.Count(kNtfMatchEnd), 1);
    ASSERT_EQ(f.inbox.Count(kNtfMatchResult), 1);
    const Bytes& knock = *f.inbox.Last(kNtfKnockoutRound);
    ASSERT_EQ(knock.size(), kTableHeaderSize + 4 * kServerPlayerSize);
    EXPECT_EQ(Word(knock, 12), 4);
    const int rounds = f.inbox.Count(kNtfKnockoutRound);
    // The person plays in each round until it is out, so the number in its last round notice
    // equals how many it got.
    EXPECT_EQ(Word(knock, 224), rounds);
    // Each record counts the hands its player has played in the match: none
    // at the first round, some by a later one.
    for (const auto& m : f.inbox.match) {
      if (m.first != kNtfKnockoutRound) continue;
      for (size_t c = 0; c < 4; ++c) {
        const int32_t played = Word(m.second, kTableHeaderSize + kServerPlayerSize * c + 208);
        if (Word(m.second, 224) == 1) EXPECT_EQ(played, 0);
        else EXPECT_GT(played, 0);
      }
    }
    // The standings reach the person at every round's start and after
    // every hand of the match: those still in first, ranked 1, 2, ...
    EXPECT_GT(f.inbox.Count(kNtfRanking), rounds);
    for (const auto& m : f.inbox.match) {
      if (m.first != kNtfRanking) continue;
      const int n = Word(m.second, 4);
      // A 24-byte head and 64 bytes for each player: 16 players make 1048 bytes.
      ASSERT_EQ(m.second.size(), 24u + 64u * static_cast<size_t>(n));
      for (int i = 0; i + 1 < n; ++i) {
        const size_t at = 24 + 64 * static_cast<size_t>(i);
        const bool out = Word(m.second, at + 20) != 0, nextOut = Word(m.second, at + 64 + 20) != 0;
        // Fails only where a player who is out stands before one still in. Ranks are compared
        // below just when both are in, so the step from in to out is free.
        EXPECT_TRUE(!out || nextOut) << "the players still in come first";
        if (!out && !nextOut) {
          EXPECT_EQ(Word(m.second, at + 12) + 1, Word(m.second, at + 64 + 12));
        }
      }
    }
    const Bytes& result = *f.inbox.Last(kNtfMatchResult);
    ASSERT_EQ(result.size(), kMatchResultSize);
    EXPECT_EQ(Word(result, 12), kPerson);
    const int rank = Word(result, 20);
    EXPECT_EQ(rank, f.game->PersonRank());
    // Checked both ways: the winner's word is positive, and everybody else's is not.
    EXPECT_EQ(Word(result, 36) > 0, rank == 1);
    // The end comes just before the result.
    const auto ids = f.inbox.Ids();
    const auto end = std::find(ids.begin(), ids.end(), kNtfMatchEnd);
    ASSERT_NE(end, ids.end());
    EXPECT_EQ(*(end + 1), kNtfMatchResult);
    if (f.game->PersonEntry() == MatchGame::Entry::kWashedOut) {
      ++washedOut;
      EXPECT_GT(rank, 4);
      // Ranks 9 to 16 fall in the first round, when 16 players become 8; ranks 5 to 8 in the
      // second, when 8 become 4.
      EXPECT_EQ(rounds, rank > 8 ? 1 : 2);
      EXPECT_EQ(f.Enter(), kMatchWashedOut);
    } else {
      ++finals;
      EXPECT_LE(rank, 4);
      EXPECT_EQ(rounds, 3);
      ASSERT_TRUE(f.inbox.Last(kNtfRanking));
      const Bytes& list = *f.inbox.Last(kNtfRanking);
      // The last standings list all sixteen, those washed out included.
      EXPECT_EQ(Word(list, 4), 16);
      EXPECT_EQ(list.size(), 24u + 64u * 16u);
      EXPECT_EQ(f.Enter(), kMatchOver);
    }
    // Tables still playing were counted down while the person waited.
    for (const auto& m : f.inbox.match) {
      if (m.first == kNtfTablesRemaining) {
        EXPECT_GE(Word(m.second, 20), 1);
      }
    }
  }
  // Guards the test itself: unless the six seeds give both outcomes, one branch above was never
  // checked.
  EXPECT_GT(washedOut, 0);
  EXPECT_GT(finals, 0);
}

TEST(MatchGame, GivingUpDuringTheMatchEndsItForThePerson) {
  MatchSettings s;
  s.startSeconds = 1;
  s.robotDelayMs = 500;
  Fixture f(s);
  f.Request(kReqMatchSignUp);
  f.Run(1500);
  ASSERT_EQ(f.game->PersonEntry(), MatchGame::Entry::kPlaying);
  f.Request(kReqMatchGiveUp);
  // Takes effect within the request, with no pump between.
  EXPECT_EQ(f.game->PersonEntry(), MatchGame::Entry::kWashedOut);
  ASSERT_EQ(f.inbox.Count(kNtfMatchResult), 1);
  // Whoever gives up in the first round ranks last of the sixteen.
  EXPECT_EQ(Word(*f.inbox.Last(kNtfMatchResult), 20), 16);
  f.Run(600000);
  EXPECT_EQ(f.game->CurrentStage(), MatchGame::Stage::kFinished);
  // The match played on to its end without the person, and that end must not send it a second
  // result.
  EXPECT_EQ(f.inbox.Count(kNtfMatchResult), 1);
}

}  // namespace
