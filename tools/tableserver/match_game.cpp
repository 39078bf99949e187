/*
 * Runs one knock-out match for one person among robots. Pump drives time: it settles a pending
 * sign-up review, begins or cancels the match when the start is due, pumps the unfinished tables
 * and closes a round once no table is playing. Enter and Handle act on the person's requests
 * according to stage_ and entry_, and pass play requests on to the person's table. Tables report
 * each result back through onResult, which updates players_, while TableLink forwards the person's
 * own table notifications. During a round seating_ refers to players_ by index, so players_ must
 * not be reordered or shrunk after Begin.
 */
#include "tableserver/match_game.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace tableserver {

namespace {

constexpr int32_t kFirstRobotId = 9001;
constexpr size_t kMatchLoginSize = 176;
constexpr size_t kRankingHead = 24, kRankingEntry = 64, kMaxRanking = 100;
constexpr int64_t kIdlePumpMs = 200;
// The person may give up until the last minute before the start.
constexpr int64_t kGiveUpLastMs = 60000;

// Copies at most width - 1 bytes, so the last byte of the field is left as it was. The text
// therefore ends in a zero only because callers pass buffers filled with zeros. The cut counts
// bytes, not characters.
void PutText(Bytes& b, size_t at, size_t width, const std::string& s) {
  if (b.size() < at + width) b.resize(at + width, 0);
  std::memcpy(b.data() + at, s.data(), std::min(s.size(), width - 1));
}

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Rewards by final place.
int32_t SilverFor(int rank) { return rank == 1 ? 1000 : rank == 2 ? 500 : rank == 3 ? 200 : 0; }
int32_t TicketsFor(int rank) { return rank <= 8 ? 10 : 0; }
// First place earns 30, second 20, third 10. From fourth place on the formula reaches zero or
// less, and max keeps it at 0: fifth would otherwise give -10.
int32_t RankPointsFor(int rank) { return std::max(0, 40 - 10 * rank); }
constexpr int32_t kChampionAward = 7;

}  // namespace

// A table's outbox: the person's chair hears its table, robots hear nothing.
class MatchGame::TableLink : public TableOutbox {
 public:
  TableLink(MatchGame& m, int table) : m_(m), table_(table) {}
  void Notify(int chair, int32_t id, const Bytes& data) override {
    // personTable_, personChair_ and entry_ are read at each call, so a link follows the current
    // seating. Once the person is washed out, their table may play on but nothing more of it is
    // forwarded.
    if (table_ == m_.personTable_ && chair == m_.personChair_ && m_.entry_ == Entry::kPlaying)
      m_.outbox_->TableNotify(id, data);
  }

 private:
  MatchGame& m_;
  int table_;
};

// clock_ is set in the initializer list because the body already calls Now() for startAt_. Robots
// get consecutive ids from kFirstRobotId and are signed up at once, so they come before the person
// in players_.
MatchGame::MatchGame(const MatchSettings& settings, MatchOutbox* outbox)
    : settings_(settings), outbox_(outbox), clock_(SteadyMs) {
  startAt_ = Now() + int64_t{settings_.startSeconds} * 1000;
  for (int i = 0; i < settings_.robotsSignedUp; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "机器人%d", i + 1);
    players_.push_back({kFirstRobotId + i, name});
  }
}

MatchGame::~MatchGame() = default;

void MatchGame::SetClock(std::function<int64_t()> clock) {
  // The remaining time has to be read from the old clock before it is replaced. With 30000 ms left
  // and a new clock that starts at 0, startAt_ becomes 30000.
  const int64_t left = startAt_ - Now();
  clock_ = std::move(clock);
  startAt_ = Now() + left;
}

// Returns null while no person is bound or the person is not in players_. The pointer goes into
// the vector, so it must not be kept across a push_back or an erase.
MatchGame::Player* MatchGame::Person() {
  for (Player& p : players_)
    if (p.userId == personId_ && personId_ != 0) return &p;
  return nullptr;
}

int MatchGame::SignedUp() const { return static_cast<int>(players_.size()); }

int MatchGame::TablesPlaying() const {
  int n = 0;
  for (const auto& t : tables_) n += !t->Finished();
  return n;
}

// Null when the person has no seat in this round. After giving up mid-match the person's table is
// still returned until StartRound resets personTable_, so callers also check entry_.
TableGame* MatchGame::PersonTable() {
  return personTable_ >= 0 && personTable_ < static_cast<int>(tables_.size()) ? tables_[personTable_].get() : nullptr;
}

void MatchGame::SendToPerson(int32_t id, const Bytes& data) {
  if (personId_ != 0) outbox_->MatchNotify(id, data);
}

Bytes MatchGame::ServerPlayer(const Player& p) const {
  Bytes b(kServerPlayerSize, 0);
  Put(b, 0, p.userId);
  PutText(b, 20, 32, p.name);
  // Rank level and points are known for the person only; robots are sent fixed values.
  const bool own = p.userId == personId_;
  Put(b, 88, 1);
  Put(b, 96, own ? settings_.personRankLevel : 1);
  Put(b, 100, own ? settings_.personRankPoints : 0);
  Put(b, 184, p.rank);
  Put(b, 188, static_cast<int32_t>(p.score));
  Put(b, 208, p.played);  // the match clock counts the person's hands from it
  Put(b, 264, own ? settings_.nextLevelPoints : 0);
  return b;
}

Bytes MatchGame::EnteredReply() const {
  Player own{personId_, personName_};
  Bytes b = ServerPlayer(own);
  b.resize(kMatchEnteredSize, 0);
  const int32_t state = stage_ == Stage::kSigningUp ? kMatchStateWaiting
                        : stage_ == Stage::kRunning ? kMatchStateRunning
                                                    : kMatchStateDone;
  Put(b, 260 + 8, state);
  // Rounds up to whole seconds so that the countdown shows 0 only when the start is due: 1 ms left
  // gives 1, 29001 ms gives 30. An overdue start is held at 0.
  const int64_t left = stage_ == Stage::kSigningUp ? std::max<int64_t>(0, (startAt_ - Now() + 999) / 1000) : 0;
  Put(b, 260 + 32, static_cast<int32_t>(left));
  Put(b, 260 + 36, settings_.nextLevelPoints);
  Put(b, 260 + 44, SignedUp());
  return b;
}

TableReply MatchGame::Enter(const Bytes& login) {
  TableReply r;
  if (login.size() < kMatchLoginSize || Word(login, 0) <= 0) {
    r.code = kResultRefused;
    return r;
  }
  // The first valid login binds the match to that user id, and other ids are refused from then on.
  // Entering does not sign the person up; that takes kReqMatchSignUp.
  if (personId_ == 0) personId_ = Word(login, 0);
  if (personName_.empty()) personName_ = "玩家";
  if (Word(login, 0) != personId_) {
    r.code = kResultRefused;  // one person per match server
    return r;
  }
  switch (stage_) {
    case Stage::kCancelled:
      r.code = kMatchCancelled;
      return r;
    case Stage::kFinished:
      r.code = entry_ == Entry::kWashedOut ? kMatchWashedOut : kMatchOver;
      return r;
    case Stage::kRunning:
      // kGaveUp here means withdrawn before the start, since giving up during play sets
      // kWashedOut. The last case is left for those who never got in: kNone, which includes a
      // review cut off by Begin, and kRejected.
      r.code = entry_ == Entry::kPlaying     ? kMatchEntered
               : entry_ == Entry::kWashedOut ? kMatchWashedOut
               : entry_ == Entry::kGaveUp    ? kMatchStarted
                                             : kMatchLate;
      break;
    case Stage::kSigningUp:
      r.code = entry_ == Entry::kSignedUp   ? kMatchEntered
               : entry_ == Entry::kGaveUp   ? kMatchSelfCancel
               : entry_ == Entry::kReview   ? kMatchUnderReview
               : entry_ == Entry::kRejected ? kMatchRejected
                                            : kMatchNotSignedUp;
      break;
  }
  if (r.code == kMatchEntered) r.data = EnteredReply();
  return r;
}

TableReply MatchGame::Handle(int32_t userId, int32_t id, const Bytes& body) {
  TableReply r;
  // Sign-up, give-up and begin-done requests get no direct reply; their outcome goes out through
  // SendToPerson. Sending is turned on again at the end for refusals, and a table's own reply is
  // returned as it is.
  r.send = false;
  // A sign-up may arrive before any Enter, so it can bind the person as well.
  if (personId_ == 0 && userId > 0 && id == kReqMatchSignUp) {
    personId_ = userId;
    personName_ = "玩家";
  }
  const bool person = userId == personId_ && personId_ != 0;
  Bytes count(12, 0);
  switch (id) {
    case kReqMatchSignUp:
      if (!person || stage_ != Stage::kSigningUp ||
          (entry_ != Entry::kNone && entry_ != Entry::kGaveUp && entry_ != Entry::kRejected))
        return r;
      // While under review the person is not in players_ and so does not count towards SignedUp.
      // Pump settles the review once reviewAt_ is reached.
      if (settings_.reviewSignUps) {
        entry_ = Entry::kReview;
        reviewAt_ = Now() + settings_.reviewMs;
        return r;
      }
      entry_ = Entry::kSignedUp;
      players_.push_back({personId_, personName_});
      SendToPerson(kNtfSignUpOk, {});
      Put(count, 8, SignedUp());
      SendToPerson(kNtfSignUpCount, count);
      return r;
    case kReqMatchGiveUp: {
      if (!person) return r;
      // Exactly 60000 ms left is already too late. With startSeconds at 90, for example,
      // withdrawal works during the first 30 seconds only.
      if (stage_ == Stage::kSigningUp && entry_ == Entry::kSignedUp && startAt_ - Now() > kGiveUpLastMs) {
        // Removing the entry is possible only before the start. Once rounds run, seating_ holds
        // indexes into players_, so the branch below marks the player out instead.
        players_.erase(std::remove_if(players_.begin(), players_.end(),
                                      [&](const Player& p) { return p.userId == personId_; }),
                       players_.end());
        entry_ = Entry::kGaveUp;
        SendToPerson(kNtfWithdrawOk, {});
        Put(count, 8, SignedUp());
        SendToPerson(kNtfSignUpCount, count);
      } else if (stage_ == Stage::kRunning && entry_ == Entry::kPlaying) {
        // Giving up during the match: the seat is played out by a robot and
        // the person takes the last place still open.
        Player* p = Person();
        // Counted before the person is marked out, so it includes them: with 16 still in, the
        // person takes rank 16 and the others are later ranked 1 to 15.
        int active = 0;
        for (const Player& q : players_) active += !q.out;
        if (p) {
          p->out = true;
          p->rank = active;
        }
        // Called while entry_ is still kPlaying, so whatever the table notifies as the seat is
        // left can still reach the person. After the next line TableLink drops it.
        LeaveSeat();
        entry_ = Entry::kWashedOut;
        if (p) SendResult(*p);
      } else {
        Bytes failed(17, 0);
        SendToPerson(kNtfWithdrawFailed, failed);
      }
      return r;
    }
    // The client's answer to the begin notification is accepted silently; the round does not wait
    // for it.
    case kReqMatchBeginDone:
      return r;
    default:
      break;
  }
  if (TableGame* t = PersonTable(); t && person && entry_ == Entry::kPlaying) return t->Handle(personChair_, id, body);
  r.send = true;
  r.code = kResultRefused;
  return r;
}

// Only the seat is given up. entry_ stays kPlaying, so the person keeps being scored and ranked, a
// new Enter during the match still answers kMatchEntered, and StartRound seats them again if they
// go through.
void MatchGame::Leave() {
  if (entry_ == Entry::kPlaying) LeaveSeat();
}

// A seat left between bouts would stop the table; the person's clocks
// play a seat out that is left before its bout.
void MatchGame::LeaveSeat() {
  TableGame* t = PersonTable();
  if (t && t->CurrentPhase() != TableGame::Phase::kIdle && t->CurrentPhase() != TableGame::Phase::kOver)
    t->Leave(personChair_);
}

void MatchGame::Begin() {
  const bool personIn = entry_ == Entry::kSignedUp;
  // reviewAt_ may still be pending, but Pump ignores it once entry_ is no longer kReview.
  if (entry_ == Entry::kReview) entry_ = Entry::kNone;  // the check did not come in time
  if (SignedUp() < settings_.minimumPlayers || SignedUp() < 4) {
    stage_ = Stage::kCancelled;
    if (personIn) SendToPerson(kNtfMatchCancel, {});
    return;
  }
  // Whole tables only: robots signed up last make room.
  size_t seats = std::min<size_t>(static_cast<size_t>(settings_.players), players_.size()) / 4 * 4;
  // With 15 signed up and 16 places, seats is 12 and three robots go. The search runs backwards
  // and skips the person, who may well be last in the list. A reverse iterator's base() points one
  // past its element, hence the std::next before erasing.
  while (players_.size() > seats) {
    auto robot = std::find_if(players_.rbegin(), players_.rend(), [&](const Player& p) { return p.userId != personId_; });
    players_.erase(std::next(robot).base());
  }
  // The stage and kPlaying must be set before StartRound, which seats the person and sends the
  // round's notifications only in that state.
  stage_ = Stage::kRunning;
  if (personIn) {
    entry_ = Entry::kPlaying;
    Bytes begin(4, 0);
    Put(begin, 0, kMatchStateRunning);
    SendToPerson(kNtfMatchBegin, begin);
  }
  StartRound();
}

void MatchGame::StartRound() {
  ++round_;
  lastRemaining_ = -1;
  std::vector<size_t> active;
  for (size_t i = 0; i < players_.size(); ++i)
    if (!players_[i].out) active.push_back(i);
  // Tables go before links because each table holds a raw pointer to its link. As this destroys
  // the tables, StartRound must not run from inside a table's callback or while tables_ is being
  // iterated.
  tables_.clear();
  links_.clear();
  seating_.clear();
  personTable_ = personChair_ = -1;
  // Nobody is left without a table: Begin trims to a multiple of 4, and EndRound keeps a multiple
  // of 4.
  const size_t count = active.size() / 4;
  for (size_t t = 0; t < count; ++t) {
    std::vector<size_t> chairs(active.begin() + static_cast<long>(4 * t), active.begin() + static_cast<long>(4 * t + 4));
    const bool hosts = std::any_of(chairs.begin(), chairs.end(), [&](size_t i) { return players_[i].userId == personId_; });
    // With robotPerson the table still counts as the person's, but robots fill all four chairs and
    // no login is made.
    const bool seatPerson = hosts && entry_ == Entry::kPlaying && !settings_.robotPerson;
    if (seatPerson) {
      // The person takes chair 0, where the robots leave a free seat.
      auto it = std::find_if(chairs.begin(), chairs.end(), [&](size_t i) { return players_[i].userId == personId_; });
      // Only the seating order changes; players_ stays in place.
      std::iter_swap(chairs.begin(), it);
    }
    GameSettings g;
    // Tables of one round differ by 1 and rounds by 131, so each table gets its own seed as long
    // as a round has no more than 131 tables. Seed 1, round 2, t = 3 gives 1000003 + 262 + 3 =
    // 1000268. Equal settings give equal seeds.
    g.seed = settings_.seed * 1000003u + static_cast<uint64_t>(round_) * 131u + t;
    g.robots = seatPerson ? 3 : 4;
    g.robotDelayMs = settings_.robotDelayMs;
    g.bouts = settings_.boutsPerRound;
    g.roomId = settings_.roomId;
    g.tableNumber = static_cast<int>(t) + 1;
    links_.push_back(std::make_unique<TableLink>(*this, static_cast<int>(t)));
    tables_.push_back(std::make_unique<TableGame>(g, links_.back().get()));
    TableGame& table = *tables_.back();
    table.SetClock(clock_);
    // This is the position the chairs take in seating_ when they are pushed below. The callback
    // captures the number and looks the chairs up at call time, so the push must come before the
    // table can report a result.
    const size_t index = seating_.size();
    table.onResult = [this, index](const GameResult& result) {
      for (int c = 0; c < TableGame::kChairs; ++c) {
        Player& p = players_[seating_[index][static_cast<size_t>(c)]];
        p.score += result.scoreChange[c];
        ++p.played;
      }
      // The standings change with every hand: the person's list follows,
      // also once the person is out and watches the others play on.
      if (PersonInMatch()) {
        RankActivePlayers();
        SendRanking();
      }
    };
    seating_.push_back(chairs);
    if (hosts) {
      personTable_ = static_cast<int>(t);
      personChair_ = std::find_if(chairs.begin(), chairs.end(), [&](size_t i) { return players_[i].userId == personId_; }) -
                     chairs.begin();
    }
    // This has to follow the assignment of personTable_ and personChair_. TableLink compares
    // against both, and would drop the table's notifications to the person if they were still -1.
    if (seatPerson) {
      Bytes login(kLoginBlockSize, 0);
      Put(login, 0, personId_);
      Put(login, 20, 0);
      int chair = -1;
      table.Enter(login, &chair);
      // Match seats start on the server's word, not on a ready mark.
      Bytes body(16, 0);
      Put(body, 0, personId_);
      Put(body, 12, 0);
      // Chair 0 is the person's because of the swap above.
      table.Handle(0, kReqStart, body);
    }
  }
  if (personTable_ >= 0 && entry_ == Entry::kPlaying) {
    Bytes header(kTableHeaderSize, 0);
    Put(header, 0, settings_.roomId);
    Put(header, 4, round_);
    Put(header, 8, personTable_ + 1);
    Put(header, 12, TableGame::kChairs);
    Put(header, 224, round_);
    // Four player blocks follow the header in chair order, so the person's own block comes first
    // when they were seated by the swap.
    for (size_t i : seating_[static_cast<size_t>(personTable_)]) {
      const Bytes sp = ServerPlayer(players_[i]);
      header.insert(header.end(), sp.begin(), sp.end());
    }
    SendToPerson(kNtfKnockoutRound, header);
  }
  // The standings as the round starts, for the person's match list.
  if (PersonInMatch()) {
    RankActivePlayers();
    SendRanking();
  }
}

void MatchGame::SendResult(const Player& p) {
  // Giving up, being washed out and finishing all end here, and resultSent_ lets only the first
  // through. The caller must have set the final rank before the call, since rewards are worked out
  // from it.
  if (p.userId != personId_ || resultSent_) return;
  resultSent_ = true;
  personRank_ = p.rank;
  Bytes end(kMatchEndSize, 0);
  Put(end, 0, settings_.roomId);
  SendToPerson(kNtfMatchEnd, end);
  Bytes result(kMatchResultSize, 0);
  Put(result, 12, p.userId);
  Put(result, 16, static_cast<int32_t>(p.score));
  Put(result, 20, p.rank);
  Put(result, 24, RankPointsFor(p.rank));
  Put(result, 28, TicketsFor(p.rank));
  Put(result, 32, SilverFor(p.rank));
  if (p.rank == 1) {
    Put(result, 36, kChampionAward);
    PutText(result, 44, 136, "冠军奖杯一座");
  }
  Put(result, 180, settings_.personRankLevel + (RankPointsFor(p.rank) > 0 ? 1 : 0));
  Put(result, 184, settings_.personRankPoints + RankPointsFor(p.rank));
  Put(result, 188, settings_.nextLevelPoints);
  SendToPerson(kNtfMatchResult, result);
}

void MatchGame::EndRound() {
  // Ranks are refreshed first because the cut below goes by rank, and those who drop out keep the
  // rank they get here.
  RankActivePlayers();
  std::vector<size_t> active;
  for (size_t i = 0; i < players_.size(); ++i)
    if (!players_[i].out) active.push_back(i);
  std::stable_sort(active.begin(), active.end(),
                   [&](size_t a, size_t b) { return players_[a].rank < players_[b].rank; });
  // Four or fewer means the table just played was the final. It can be three if the person gave up
  // during it.
  if (active.size() <= 4) {
    Finish();
    return;
  }
  // Half of the field, rounded down to whole tables: 16 keeps 8, 12 keeps 4. When 7 are left after
  // a give-up the division yields 0, and max raises it to one table of 4.
  const size_t keep = std::max<size_t>(4, active.size() / 2 / 4 * 4);
  for (size_t k = keep; k < active.size(); ++k) {
    Player& p = players_[active[k]];
    p.out = true;
    if (p.userId == personId_ && entry_ == Entry::kPlaying) {
      entry_ = Entry::kWashedOut;
      SendResult(p);
    }
  }
  StartRound();
}

void MatchGame::RankActivePlayers() {
  std::vector<size_t> active;
  for (size_t i = 0; i < players_.size(); ++i)
    if (!players_[i].out) active.push_back(i);
  // Equal scores are split by the lower user id, so no two active players share a rank. Scores of
  // 8, 8 and 3 for ids 9002, 9001 and 9003 give 9001 first, 9002 second and 9003 third.
  std::stable_sort(active.begin(), active.end(), [&](size_t a, size_t b) {
    return players_[a].score != players_[b].score ? players_[a].score > players_[b].score
                                                  : players_[a].userId < players_[b].userId;
  });
  for (size_t k = 0; k < active.size(); ++k) players_[active[k]].rank = static_cast<int>(k) + 1;
}

// Relies on the ranks EndRound has just set. The list goes to any bound person, even one who never
// played, but the result only to one still playing.
void MatchGame::Finish() {
  stage_ = Stage::kFinished;
  SendRanking();
  if (Player* p = Person(); p && entry_ == Entry::kPlaying) SendResult(*p);
}

void MatchGame::SendRanking() {
  std::vector<const Player*> order;
  for (const Player& p : players_) order.push_back(&p);
  std::stable_sort(order.begin(), order.end(), [](const Player* a, const Player* b) {
    if (a->out != b->out) return !a->out;
    return a->rank < b->rank;
  });
  // The list is cut at kMaxRanking entries, and the count sent matches the cut. For 16 players the
  // block is 24 + 16 * 64 = 1048 bytes.
  const size_t n = std::min(order.size(), kMaxRanking);
  Bytes list(kRankingHead + kRankingEntry * n, 0);
  Put(list, 4, static_cast<int32_t>(n));
  Put(list, 8, 4);
  Put(list, 20, 1);
  for (size_t i = 0; i < n; ++i) {
    const size_t at = kRankingHead + kRankingEntry * i;
    Put(list, at, order[i]->userId);
    Put(list, at + 4, static_cast<int32_t>(order[i]->score));
    Put(list, at + 12, order[i]->rank);
    Put(list, at + 20, order[i]->out ? 1 : 0);
    PutText(list, at + 32, 32, order[i]->name);
  }
  SendToPerson(kNtfRanking, list);
}

// Returns the milliseconds until the next call is needed, or -1 when nothing is scheduled, as
// after a finished or cancelled match. soon keeps the shortest wait asked for.
int64_t MatchGame::Pump() {
  int64_t wait = -1;
  auto soon = [&](int64_t ms) { wait = wait < 0 ? ms : std::min(wait, ms); };
  // The review is settled before the start is checked, so a sign-up whose review falls due in the
  // same call as the start still gets into the match.
  if (reviewAt_ >= 0) {
    if (Now() >= reviewAt_) {
      reviewAt_ = -1;
      if (entry_ == Entry::kReview && stage_ == Stage::kSigningUp) {
        if (settings_.rejectSignUps) {
          entry_ = Entry::kRejected;
          Bytes failed(17 + 32, 0);
          PutText(failed, 16, 32, "报名未通过审核");
          SendToPerson(211205, failed);
        } else {
          entry_ = Entry::kSignedUp;
          players_.push_back({personId_, personName_});
          SendToPerson(kNtfSignUpOk, {});
        }
      }
    } else {
      soon(reviewAt_ - Now());
    }
  }
  if (stage_ == Stage::kSigningUp) {
    // Begin can move the stage to kRunning, and the block below then pumps the new tables in this
    // same call.
    if (Now() >= startAt_) Begin();
    else soon(startAt_ - Now());
  }
  if (stage_ == Stage::kRunning) {
    for (auto& t : tables_) {
      if (t->Finished()) continue;
      const int64_t w = t->Pump();
      // A negative wait means the table has nothing scheduled itself, so it is looked at again
      // after kIdlePumpMs.
      if (w >= 0) soon(w);
      else soon(kIdlePumpMs);
    }
    const int playing = TablesPlaying();
    if (playing == 0) {
      // Called after the loop, because a new round replaces tables_. The zero wait has the fresh
      // tables pumped at once.
      EndRound();
      soon(0);
    } else if (PersonTable() && PersonTable()->Finished() && playing != lastRemaining_ && entry_ == Entry::kPlaying) {
      // Remembering the count sends the progress once per change rather than on every pump;
      // StartRound resets it to -1.
      lastRemaining_ = playing;
      Bytes progress(kMatchProgressSize, 0);
      Put(progress, 20, playing);
      int active = 0;
      for (const Player& p : players_) active += !p.out;
      // The number going through to the next round, or 0 in the final. It must follow the same
      // formula as keep in EndRound.
      Put(progress, 24, active <= 4 ? 0 : static_cast<int32_t>(std::max(4, active / 2 / 4 * 4)));
      SendToPerson(kNtfTablesRemaining, progress);
    }
  }
  return wait;
}

}  // namespace tableserver
