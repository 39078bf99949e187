// Four robot chairs play seeded bouts on the table server's game in-process.
// After every step every tile id is in exactly one place; every result
// balances; and no chair is ever sent a tile another chair holds hidden,
// checked on each notification's bytes as they leave for that chair. An
// onlooker of each chair hears what its chair hears, and sees no hidden
// tile unless the chair let it see its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "platform/bytes.h"
#include "rules/hand_notation.h"
#include "tableserver/table_game.h"
#include "tools/common/fixture_people.h"

namespace {

using tableserver::Bytes;
using tableserver::TableGame;

int32_t W(const Bytes& b, size_t at) { return tableserver::Word(b, at); }

Bytes TableBodyOf(int32_t user, int32_t chair) {
  Bytes b(32, 0);
  tableserver::Put(b, 0, user);
  tableserver::Put(b, 12, chair);
  return b;
}

// Whether the chair may see the tile: a back or no tile, or a tile that is
// out in the open or its own.
bool Visible(const CZorpTable& t, int viewer, int id) {
  if (id == tableserver::kHiddenTile || id == -1) return true;
  const int index = t.FindWallIndex(id);
  if (index < 0) return false;
  const WallTile& w = t.Wall()[static_cast<size_t>(index)];
  if (w.status == WALL_IN_WALL) return false;
  if (w.status == WALL_HELD && w.owner != viewer) return false;
  for (int c = 0; c < 4; ++c) {
    if (c == viewer) continue;
    for (const MeldUnit& u : t.AnGangs(c))
      for (int x : u.ids)
        if (x == id) return false;
  }
  return true;
}

bool AddsToPeng(const CZorpTable& t, int chair, int tile) {
  if (chair < 0 || chair > 3) return false;
  for (const MeldUnit& u : t.Pengs(chair))
    if (t.GetValueOfId(u.ids[0]) == t.GetValueOfId(tile)) return true;
  return false;
}

// The tile fields of each notification, by byte offset.
const std::map<int32_t, std::vector<size_t>>& TileFields() {
  static const std::map<int32_t, std::vector<size_t>> fields = [] {
    std::map<int32_t, std::vector<size_t>> f;
    f[tableserver::kNtfThrown] = {84};
    f[tableserver::kNtfDrawn] = {4};
    f[tableserver::kNtfPengDone] = {20, 24, 28};
    f[tableserver::kNtfChiDone] = {20, 24, 28};
    f[tableserver::kNtfMnGangDone] = {20, 24, 28, 32, 44};
    f[tableserver::kNtfAnGangDone] = {20, 24, 28, 32, 44};
    f[tableserver::kNtfPnGangDone] = {20, 24, 28, 32, 44};
    f[tableserver::kNtfFlower] = {16, 24};
    f[tableserver::kNtfGangClaimed] = {8};
    std::vector<size_t> hand;
    for (size_t k = 0; k < 32; ++k) hand.push_back(212 + 4 * k);
    f[tableserver::kNtfStart] = hand;
    return f;
  }();
  return fields;
}

class CheckingOutbox : public tableserver::TableOutbox {
 public:
  const TableGame* game = nullptr;
  std::map<int32_t, int> counts;
  std::map<std::pair<int, int32_t>, int> chairCounts, lookerCounts;
  int hiddenLeaks = 0, shownHands = 0, wrongShownHands = 0;
  std::string firstLeak;
  void Notify(int chair, int32_t id, const Bytes& data) override {
    ++counts[id];
    ++chairCounts[{chair, id}];
    Check(chair, chair, id, data);
  }
  // An onlooker that sees sees what its chair sees; one that does not, what
  // a chair of nobody's would.
  void NotifyLooker(int32_t user, int32_t id, const Bytes& data) override {
    const int chair = game->LookerChair(user);
    ++lookerCounts[{chair, id}];
    if (id == tableserver::kNtfShowCards) {
      ++shownHands;
      std::multiset<int> shown, held;
      for (size_t k = 0; k < static_cast<size_t>(W(data, 8)); ++k) shown.insert(W(data, 12 + 4 * k));
      for (int id2 = 0; id2 < 144; ++id2)
        if (game->Table().IsHeldBy(chair, id2) == 1) held.insert(id2);
      if (shown != held || W(data, 4) != chair) ++wrongShownHands;
      return;
    }
    Check(game->LookerSees(user) ? chair : -1, chair, id, data);
    if (id == tableserver::kNtfThrown || id == tableserver::kNtfGangClaimed)
      for (size_t c = 0, at = id == tableserver::kNtfThrown ? 24 : 16; c < 8; ++c)
        if (W(data, at + 4 * c) != 0 && !hiddenLeaks++) firstLeak = "a claim offer sent to an onlooker";
  }
  void Check(int viewer, int chair, int32_t id, const Bytes& data) {
    const CZorpTable& t = game->Table();
    auto it = TileFields().find(id);
    if (it == TileFields().end()) return;
    for (size_t at : it->second) {
      if (at + 4 > data.size()) continue;
      if (id == tableserver::kNtfGangClaimed && W(data, 12) == 2 && AddsToPeng(t, W(data, 0), W(data, 8)))
        continue;  // the tile added to an exposed peng is shown so that it may be robbed
      const int tile = W(data, at);
      if (!Visible(t, viewer, tile)) {
        if (!hiddenLeaks++)
          firstLeak = "id " + std::to_string(id) + " to chair " + std::to_string(chair) + " (viewer " +
                      std::to_string(viewer) + ") tile " + std::to_string(tile) + " at " + std::to_string(at);
      }
    }
    // A draw shows its tile to the drawer only.
    if (id == tableserver::kNtfDrawn && W(data, 0) != viewer && W(data, 4) != tableserver::kHiddenTile) {
      if (!hiddenLeaks++) firstLeak = "draw shown to another chair";
    }
  }
};

// Every id in exactly one place; held tiles as the counts say.
std::string Account(const CZorpTable& t) {
  std::map<int, int> seen;
  auto add = [&](int id) { ++seen[id]; };
  int held[4] = {};
  for (const WallTile& w : t.Wall()) {
    if (w.status == WALL_IN_WALL) add(w.id);
    if (w.status == WALL_HELD) {
      add(w.id);
      if (w.owner < 0 || w.owner > 3) return "held without owner";
      ++held[w.owner];
    }
  }
  for (int c = 0; c < 4; ++c) {
    if (held[c] != t.CountHandTiles(c)) return "chair " + std::to_string(c) + " holds a count apart from its tiles";
    std::set<int> kongIds;
    for (const MeldUnit& u : t.PnGangs(c))
      for (int x : u.ids) kongIds.insert(x);
    for (const MeldUnit& u : t.Pengs(c))
      if (!kongIds.count(u.ids[0]))  // a peng that became an added kong is counted there
        for (int k = 0; k < 3; ++k) add(u.ids[k]);
    for (const MeldUnit& u : t.Chis(c))
      for (int k = 0; k < 3; ++k) add(u.ids[k]);
    for (const auto* list : {&t.MnGangs(c), &t.AnGangs(c), &t.PnGangs(c)})
      for (const MeldUnit& u : *list)
        for (int x : u.ids) add(x);
    for (int x : t.Discards(c)) add(x);
    for (int x : t.Flowers(c)) add(x);
  }
  if (seen.size() != 144) return "ids placed: " + std::to_string(seen.size());
  for (const auto& [id, n] : seen)
    if (id < 0 || id >= 144 || n != 1) return "id " + std::to_string(id) + " placed " + std::to_string(n) + " times";
  return {};
}

TEST(TableGame, FourRobotsPlaySeededBoutsToTheEnd) {
  tableserver::GameSettings s;
  s.robots = 4;
  s.bouts = 200;
  s.seed = 7;
  s.minimumFans = 8;  // the real rule: fewer wins, so some walls run out
  CheckingOutbox out;
  TableGame game(s, &out);
  out.game = &game;
  std::map<std::string, int> steps;
  std::string accountError;
  int accountChecks = 0;
  game.onStep = [&](const char* what) {
    ++steps[what];
    ++accountChecks;
    if (accountError.empty()) {
      const std::string e = Account(game.Table());
      if (!e.empty()) accountError = std::string(what) + ": " + e;
    }
  };
  // The bouts are played for silver too: the base silver is the stake's,
  // and silver moves between the chairs as the points do.
  int unbalanced = 0, results = 0, silverMoved = 0, noBase = 0, badTitles = 0;
  game.onResult = [&](const GameResult& r) {
    ++results;
    int64_t points = 0, scores = 0, silver = 0;
    for (int c = 0; c < 4; ++c) {
      points += r.points[c];
      scores += r.scoreChange[c];
      silver += r.silverChange[c];
      if (r.silverChange[c] != 0) ++silverMoved;
    }
    if (r.baseSilver <= 0) ++noBase;
    // Each chair's title after the bout is the one of its score's level.
    for (int c = 0; c < 4; ++c)
      if (std::string(r.levelNames[c].data()) != fixture::kLevelTitles[static_cast<size_t>(r.levelAfter[c])]) ++badTitles;
    if (points != 0 || scores != 0 || silver != 0) ++unbalanced;
  };
  // An onlooker at every chair; those of chairs 0 and 2 ask to see the
  // tiles as each bout runs, and the robots let them.
  for (int c = 0; c < 4; ++c) {
    Bytes login(108, 0);
    tableserver::Put(login, 0, 700 + c);
    tableserver::Put(login, 20, c);
    tableserver::Put(login, 56, 1);
    int chair = 0;
    int32_t looker = 0;
    ASSERT_EQ(game.Enter(login, &chair, &looker).code, tableserver::kResultTableIdle);
    EXPECT_EQ(chair, -1);
    EXPECT_EQ(looker, 700 + c);
  }
  for (int guard = 0; !game.Finished() && guard < 1000000; ++guard) {
    game.Pump();
    for (int c = 0; c < 4; c += 2)
      if (!game.LookerSees(700 + c)) game.HandleLooker(700 + c, tableserver::kReqSeeCards, TableBodyOf(700 + c, c));
  }
  ASSERT_TRUE(game.Finished());
  EXPECT_EQ(game.BoutsPlayed(), 200);
  EXPECT_EQ(results, 200);
  EXPECT_EQ(unbalanced, 0);
  EXPECT_EQ(noBase, 0);
  EXPECT_EQ(badTitles, 0);
  EXPECT_GT(silverMoved, 0);
  EXPECT_EQ(accountError, "");
  EXPECT_GT(accountChecks, 200 * 20);
  EXPECT_EQ(out.hiddenLeaks, 0) << out.firstLeak;
  EXPECT_GT(out.shownHands, 50);
  EXPECT_EQ(out.wrongShownHands, 0);
  // Every onlooker hears every notice its chair hears, and those the chair
  // heard in a reply; so each hears as many as the others.
  for (const auto& [key, n] : out.chairCounts) {
    if (key.second == tableserver::kNtfShowPermission) continue;  // a player hears not its own answer
    EXPECT_GE(out.lookerCounts[key], n) << "chair " << key.first << " id " << key.second;
  }
  for (const auto& [key, n] : out.lookerCounts) {
    if (key.second == tableserver::kNtfShowCards) continue;
    const std::pair<int, int32_t> first{0, key.second};
    EXPECT_EQ(n, out.lookerCounts[first]) << "chair " << key.first << " id " << key.second;
  }
  const std::pair<int, int32_t> unasked{1, tableserver::kNtfShowCards};
  EXPECT_EQ(out.lookerCounts[unasked], 0) << "nobody asked for chair 1";
  // The seeds reach every kind of play.
  for (const char* kind : {"throw", "draw", "peng", "chi", "kong", "concealed kong", "added kong", "flower",
                           "replacement", "won", "drawn", "robbed"})
    EXPECT_GT(steps[kind], 0) << kind;
  EXPECT_EQ(out.counts[tableserver::kNtfStart], 4 * 200);
  EXPECT_EQ(out.counts[tableserver::kNtfResult], 4 * 200);
  EXPECT_GT(out.counts[tableserver::kNtfPassed], 0);
}

}  // namespace

namespace {

class RecordingOutbox : public tableserver::TableOutbox {
 public:
  struct Sent {
    int chair;  // -1 for an onlooker
    int32_t id;
    Bytes data;
    int32_t looker = 0;
  };
  std::vector<Sent> sent;
  void Notify(int chair, int32_t id, const Bytes& data) override { sent.push_back({chair, id, data}); }
  void NotifyLooker(int32_t user, int32_t id, const Bytes& data) override { sent.push_back({-1, id, data, user}); }
  int Count(int chair, int32_t id) const {
    int n = 0;
    for (const Sent& s : sent) n += s.chair == chair && s.looker == 0 && s.id == id;
    return n;
  }
  const Sent* LastToLooker(int32_t user, int32_t id) const {
    for (auto it = sent.rbegin(); it != sent.rend(); ++it)
      if (it->looker == user && it->id == id) return &*it;
    return nullptr;
  }
};

Bytes Login(int32_t user, int32_t chair) {
  Bytes b(108, 0);
  tableserver::Put(b, 0, user);
  tableserver::Put(b, 20, chair);
  return b;
}

Bytes LookerLogin(int32_t user, int32_t chair) {
  Bytes b = Login(user, chair);
  tableserver::Put(b, tableserver::kLookOnFlag, 1);
  return b;
}

Bytes Permission(int32_t player, int chair, int32_t looker, bool allow) {
  Bytes b = TableBodyOf(player, chair);
  b.resize(40, 0);
  tableserver::Put(b, 16, looker);
  tableserver::Put(b, 20, allow ? 1 : 0);
  return b;
}

// Onlookers of a person and of a robot: who may watch, the table they get,
// the ask that a robot grants at once and a person answers, the tiles shown
// and hidden again, the permission that ends with the bout, and the leave
// that everyone hears.
TEST(TableGame, OnlookersAskAndThePlayerAnswers) {
  tableserver::GameSettings s;
  s.robots = 3;
  s.graceMs = 100000;  // the person's draw waits for its request
  int64_t now = 0;
  RecordingOutbox out;
  TableGame game(s, &out);
  game.SetClock([&] { return now; });
  int chair = -1;
  int32_t looker = 0;
  // Nobody to watch at the free chair; a seated person does not watch.
  EXPECT_EQ(game.Enter(LookerLogin(601, 0), &chair, &looker).code, tableserver::kResultNoSeat);
  ASSERT_EQ(game.Enter(Login(501, 0), &chair).code, tableserver::kResultTableIdle);
  EXPECT_EQ(game.Enter(LookerLogin(501, 1), &chair, &looker).code, tableserver::kResultNoSeat);
  EXPECT_EQ(game.Enter(LookerLogin(601, 0), &chair).code, tableserver::kResultNoSeat) << "a caller without onlookers";
  EXPECT_EQ(game.Enter(LookerLogin(601, 9), &chair, &looker).code, tableserver::kResultNoSeat);
  tableserver::TableReply r = game.Enter(LookerLogin(601, 0), &chair, &looker);
  EXPECT_EQ(r.code, tableserver::kResultTableIdle);
  EXPECT_EQ(r.data.size(), 1096u);
  EXPECT_EQ(chair, -1);
  EXPECT_EQ(looker, 601);
  ASSERT_EQ(game.Enter(LookerLogin(602, 1), &chair, &looker).code, tableserver::kResultTableIdle);
  EXPECT_EQ(game.LookerChair(602), 1);
  // Between bouts nothing is shown; an onlooker plays no move and never starts.
  game.HandleLooker(602, tableserver::kReqSeeCards, TableBodyOf(602, 1));
  EXPECT_FALSE(game.LookerSees(602));
  EXPECT_EQ(game.HandleLooker(601, tableserver::kReqThrow, Bytes(108, 0)).code, tableserver::kResultRefused);
  EXPECT_EQ(game.HandleLooker(699, tableserver::kReqGameState, {}).code, 1000) << "not at the table";
  EXPECT_FALSE(game.HandleLooker(601, tableserver::kReqStart, TableBodyOf(601, 0)).send);
  EXPECT_EQ(game.CurrentPhase(), TableGame::Phase::kIdle);

  game.Handle(0, tableserver::kReqStart, TableBodyOf(501, 0));
  ASSERT_NE(game.CurrentPhase(), TableGame::Phase::kIdle);
  const auto* start = out.LastToLooker(601, tableserver::kNtfStart);
  ASSERT_NE(start, nullptr);
  for (size_t k = 0; k < 32; ++k) EXPECT_EQ(W(start->data, 212 + 4 * k), -1) << "the onlooker's start has no tiles";
  const auto handOf = [&](int c) {
    std::multiset<int> held;
    for (int id = 0; id < 144; ++id)
      if (game.Table().IsHeldBy(c, id) == 1) held.insert(id);
    return held;
  };
  const auto shownTo = [&](int32_t user) {
    std::multiset<int> shown;
    const auto* sc = out.LastToLooker(user, tableserver::kNtfShowCards);
    if (sc)
      for (size_t k = 0; k < static_cast<size_t>(W(sc->data, 8)); ++k) shown.insert(W(sc->data, 12 + 4 * k));
    return shown;
  };

  // The robot lets its onlooker see at once; the table hears so.
  game.HandleLooker(602, tableserver::kReqSeeCards, TableBodyOf(602, 1));
  EXPECT_TRUE(game.LookerSees(602));
  const auto* allowed = out.LastToLooker(602, tableserver::kNtfShowPermission);
  ASSERT_NE(allowed, nullptr);
  EXPECT_EQ(W(allowed->data, 0), fixture::kRobotUserBase + 1);
  EXPECT_EQ(W(allowed->data, 12), 1);
  EXPECT_EQ(W(allowed->data, 16), 602);
  EXPECT_EQ(W(allowed->data, 20), 1);
  EXPECT_EQ(out.Count(0, tableserver::kNtfShowPermission), 1);
  EXPECT_EQ(shownTo(602), handOf(1));

  // A person is asked, and its onlookers do not hear the ask.
  game.HandleLooker(601, tableserver::kReqSeeCards, TableBodyOf(601, 0));
  ASSERT_EQ(out.Count(0, tableserver::kNtfAskSeeCards), 1);
  EXPECT_EQ(W(out.sent.back().data, 0), 601);
  EXPECT_EQ(out.LastToLooker(601, tableserver::kNtfAskSeeCards), nullptr);
  EXPECT_FALSE(game.LookerSees(601));
  // The state an onlooker reads has no tiles until it may see them.
  r = game.HandleLooker(601, tableserver::kReqGameState, {});
  ASSERT_EQ(r.data.size(), 6072u);
  for (size_t k = 0; k < 32; ++k) EXPECT_EQ(W(r.data, 4868 + 4 * k), -1);
  const size_t toPlayer = static_cast<size_t>(out.Count(0, tableserver::kNtfShowPermission));
  EXPECT_FALSE(game.Handle(0, tableserver::kReqWatchPermission, Permission(501, 0, 601, true)).send);
  EXPECT_TRUE(game.LookerSees(601));
  EXPECT_EQ(static_cast<size_t>(out.Count(0, tableserver::kNtfShowPermission)), toPlayer) << "it said so itself";
  ASSERT_NE(out.LastToLooker(601, tableserver::kNtfShowPermission), nullptr);
  EXPECT_EQ(shownTo(601), handOf(0));
  r = game.HandleLooker(601, tableserver::kReqGameState, {});
  EXPECT_NE(W(r.data, 4868), -1);

  // The person's own draw, heard in its reply: the onlooker that sees hears
  // the tile; after the permission is withdrawn, a back.
  const auto drawOwn = [&] {
    for (int guard = 0; guard < 100000; ++guard) {
      if (game.CurrentPhase() == TableGame::Phase::kDraw && game.TurnChair() == 0) break;
      now += 500;
      game.Pump();
    }
    ASSERT_EQ(game.CurrentPhase(), TableGame::Phase::kDraw);
    r = game.Handle(0, tableserver::kReqCatch, TableBodyOf(501, 0));
    ASSERT_EQ(r.code, tableserver::kResultOk);
  };
  drawOwn();
  const auto* drawn = out.LastToLooker(601, tableserver::kNtfDrawn);
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(W(drawn->data, 0), 0);
  EXPECT_EQ(W(drawn->data, 4), W(r.data, 4));
  game.Handle(0, tableserver::kReqWatchPermission, Permission(501, 0, 601, false));
  EXPECT_FALSE(game.LookerSees(601));
  EXPECT_EQ(W(out.LastToLooker(601, tableserver::kNtfShowPermission)->data, 20), 0);
  // A permission for an onlooker of another chair changes nothing.
  game.Handle(0, tableserver::kReqWatchPermission, Permission(501, 0, 602, false));
  EXPECT_TRUE(game.LookerSees(602));
  drawOwn();
  EXPECT_EQ(W(out.LastToLooker(601, tableserver::kNtfDrawn)->data, 4), tableserver::kHiddenTile);

  // The bout's end ends every permission.
  for (int guard = 0; guard < 100000 && game.BoutsPlayed() == 0; ++guard) {
    now += 1000;
    game.Pump();
  }
  ASSERT_EQ(game.BoutsPlayed(), 1);
  EXPECT_FALSE(game.LookerSees(602));
  ASSERT_NE(out.LastToLooker(601, tableserver::kNtfResult), nullptr);

  // A leave is heard by the players and the other onlookers.
  game.HandleLooker(601, tableserver::kReqLeaveTable, TableBodyOf(601, 0));
  EXPECT_EQ(game.LookerChair(601), -1);
  EXPECT_EQ(out.Count(0, tableserver::kNtfLookerLeave), 1);
  const auto* left = out.LastToLooker(602, tableserver::kNtfLookerLeave);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(W(left->data, 0), 601);
  game.LeaveLooker(601);
  EXPECT_EQ(out.Count(0, tableserver::kNtfLookerLeave), 1) << "gone once";
}

// Two people, one of whom drops out of a running bout: when the other comes
// back from a reconnect, the table record's status word marks the absent
// chair gone (the one who came back is not), and the returning client's
// "view rebuilt" message is taken without a reply to anyone.
TEST(TableGame, AReconnectSeesWhoIsGone) {
  tableserver::GameSettings s;
  s.robots = 2;
  s.graceMs = 0;
  int64_t now = 0;
  RecordingOutbox out;
  TableGame game(s, &out);
  game.SetClock([&] { return now; });
  int chair = -1;
  ASSERT_EQ(game.Enter(Login(501, 0), &chair).code, tableserver::kResultTableIdle);
  ASSERT_EQ(game.Enter(Login(502, 1), &chair).code, tableserver::kResultTableIdle);
  game.Handle(0, tableserver::kReqStart, TableBodyOf(501, 0));
  game.Handle(1, tableserver::kReqStart, TableBodyOf(502, 1));
  ASSERT_EQ(out.Count(0, tableserver::kNtfStart), 1);
  game.Leave(1);
  game.Leave(0);
  const tableserver::TableReply r = game.Enter(Login(501, 0), &chair);
  ASSERT_EQ(r.code, tableserver::kResultTableRestored);
  ASSERT_EQ(r.data.size(), 6072u);
  EXPECT_EQ(W(r.data, 6024 + 4 * 1) & 0x20, 0x20) << "the absent person";
  EXPECT_EQ(W(r.data, 6024) & 0x20, 0) << "the one who came back";
  for (int c = 2; c < 4; ++c) EXPECT_EQ(W(r.data, 6024 + 4 * static_cast<size_t>(c)) & 0x20, 0) << "robot " << c;
  const size_t sent = out.sent.size();
  Bytes rebuilt(20, 0);
  tableserver::Put(rebuilt, 8, tableserver::kMsgViewRebuilt);
  EXPECT_EQ(game.Handle(0, tableserver::kReqGameMessage, rebuilt).code, tableserver::kResultOk);
  EXPECT_EQ(out.sent.size(), sent);
}

// A person's seat: entering, the ready mark, the clocks that play for a
// person who does not move, auto-play asked for and echoed, a reconnect in
// the middle of a bout, and requests out of turn refused.
TEST(TableGame, APersonSeat) {
  tableserver::GameSettings s;
  s.robots = 3;
  s.bouts = 2;
  s.graceMs = 0;
  int64_t now = 0;
  RecordingOutbox out;
  TableGame game(s, &out);
  game.SetClock([&] { return now; });

  int chair = -1;
  tableserver::TableReply r = game.Enter(Login(0, 0), &chair);
  EXPECT_EQ(r.code, tableserver::kResultNoSeat);  // no user id
  r = game.Enter(Login(501, 2), &chair);
  EXPECT_EQ(r.code, tableserver::kResultTableIdle);
  EXPECT_EQ(chair, 0);  // chair 2 is a robot's: the free chair is given
  // The table's enter record: the robots' chairs carry the ready mark the
  // client reads from the status words at byte 20, the new person's not.
  ASSERT_EQ(r.data.size(), 1096u);
  EXPECT_EQ(W(r.data, 8), 4);
  EXPECT_EQ(W(r.data, 20) & 0x2, 0);
  for (int c = 1; c < 4; ++c) EXPECT_EQ(W(r.data, 20 + 4 * static_cast<size_t>(c)) & 0x2, 0x2) << c;
  r = game.Enter(Login(502, 0), &chair);
  EXPECT_EQ(r.code, tableserver::kResultNoSeat);

  // Not ready: nothing starts.
  game.Pump();
  EXPECT_EQ(game.CurrentPhase(), TableGame::Phase::kIdle);
  EXPECT_EQ(game.Handle(0, tableserver::kReqThrow, Bytes(108, 0)).code, tableserver::kResultRefused);
  r = game.Handle(0, tableserver::kReqStart, TableBodyOf(501, 0));
  EXPECT_FALSE(r.send);
  EXPECT_EQ(out.Count(1, tableserver::kNtfPlayerReady), 1);
  EXPECT_EQ(out.Count(0, tableserver::kNtfStart), 1);

  // A reconnect while the bout runs gets the table as it stands; the others
  // hear the player went and came back.
  game.Leave(0);
  EXPECT_EQ(out.Count(1, tableserver::kNtfPlayerOffline), 1);
  r = game.Enter(Login(501, 0), &chair);
  EXPECT_EQ(out.Count(1, tableserver::kNtfGameMessage), 1);
  EXPECT_EQ(r.code, tableserver::kResultTableRestored);
  ASSERT_EQ(r.data.size(), 6072u);
  int own = 0;
  for (size_t k = 0; k < 32; ++k) {
    const int id = W(r.data, 4868 + 4 * k);
    if (id < 0) continue;
    ++own;
    EXPECT_EQ(game.Table().IsHeldBy(0, id), 1) << "only the own hand is in the table record";
  }
  EXPECT_EQ(own, game.Table().CountHandTiles(0));

  // The clocks play for a person who does not move.
  for (int guard = 0; guard < 100000 && game.BoutsPlayed() == 0; ++guard) {
    now += 1000;
    game.Pump();
  }
  EXPECT_EQ(game.BoutsPlayed(), 1);
  EXPECT_EQ(out.Count(0, tableserver::kNtfResult), 1);

  // Auto-play: echoed to every chair, then the server plays the chair at once.
  Bytes message(24, 0);
  tableserver::Put(message, 8, tableserver::kMsgAutoPlayOn);
  tableserver::Put(message, 16, 4);
  game.Handle(0, tableserver::kReqGameMessage, message);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(out.Count(c, tableserver::kNtfGameMessage), c == 0 ? 1 : 2) << c;
  game.Handle(0, tableserver::kReqStart, TableBodyOf(501, 0));
  for (int guard = 0; guard < 100000 && !game.Finished(); ++guard) game.Pump();  // no clock needed
  EXPECT_TRUE(game.Finished());
  EXPECT_EQ(game.BoutsPlayed(), 2);
  EXPECT_EQ(game.Handle(0, tableserver::kReqGameRunning, {}).code, tableserver::kResultOk);
  EXPECT_EQ(game.Handle(0, 201999, {}).code, tableserver::kResultUnsupported);
  EXPECT_EQ(game.Handle(-1, tableserver::kReqCheckVersion, {}).data.size(), 28u);
}

// The person's own flower: the replacement comes in the reply, the flower
// notice goes to the other chairs only (the replacing client counts and
// draws it from the reply). Quick pass asked of the server shows in every
// chair's start record.
TEST(TableGame, AnOwnFlowerIsAnsweredToItsChairAndAnnouncedToTheOthers) {
  for (const bool quickPass : {false, true}) {
    SCOPED_TRACE(quickPass);
    tableserver::GameSettings s;
    s.robots = 3;
    s.bouts = 1;
    s.graceMs = 0;
    s.quickPass = quickPass;
    std::string error;
    ASSERT_TRUE(tableserver::ParseDealStack("111m 234p 567s 789s 1f", "", &s.stack, &error)) << error;
    int64_t now = 0;
    RecordingOutbox out;
    TableGame game(s, &out);
    game.SetClock([&] { return now; });
    int chair = -1;
    game.Enter(Login(501, 0), &chair);
    ASSERT_EQ(chair, 0);
    game.Handle(0, tableserver::kReqStart, TableBodyOf(501, 0));
    ASSERT_EQ(out.Count(0, tableserver::kNtfStart), 1);
    for (const auto& sent : out.sent) {
      if (sent.id != tableserver::kNtfStart) continue;
      EXPECT_EQ(W(sent.data, 108), quickPass ? 1 : 0) << sent.chair;
    }
    int flower = -1;
    for (int guard = 0; guard < 100000 && !game.Finished(); ++guard) {
      if (game.CurrentPhase() == TableGame::Phase::kTurn && game.Table().GetCurrentChair() == 0) {
        for (int id = 136; id < 144 && flower < 0; ++id)
          if (game.Table().IsHeldBy(0, id) == 1) flower = id;
        if (flower >= 0) break;
      }
      now += 100;
      game.Pump();
    }
    ASSERT_GE(flower, 0) << "the person's turn with its flower";
    out.sent.clear();
    Bytes body(44, 0);
    tableserver::Put(body, 16, 0);
    tableserver::Put(body, 20, flower);
    const tableserver::TableReply r = game.Handle(0, tableserver::kReqFlower, body);
    EXPECT_EQ(r.code, tableserver::kResultOk);
    ASSERT_GE(r.data.size(), 12u);
    EXPECT_GE(W(r.data, 4), 0) << "the replacement";
    EXPECT_EQ(game.Table().IsHeldBy(0, W(r.data, 4)), 1);
    EXPECT_EQ(out.Count(0, tableserver::kNtfFlower), 0);
    for (int c = 1; c < 4; ++c) EXPECT_EQ(out.Count(c, tableserver::kNtfFlower), 1) << c;
  }
}

}  // namespace

namespace {

// A stacked deal, whoever deals: the chair holds the hand (the banker with
// the first draw as its fourteenth tile), its head draws come in the order
// given and nobody else draws them, while every tile stays in one place.
TEST(TableGame, AStackedDealGivesTheChairItsHandAndDraws) {
  const std::string hand = "111m 234p 567s 789s 5z", draws = "1m 5z 9p 9p";
  int compared = 0;
  for (const uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    tableserver::GameSettings s;
    s.robots = 4;
    s.bouts = 1;
    s.seed = seed;
    std::string error;
    ASSERT_TRUE(tableserver::ParseDealStack(hand, draws, &s.stack, &error)) << error;
    s.stack.chair = 2;
    RecordingOutbox out;
    TableGame game(s, &out);
    std::string accountError;
    TileCounts dealt;
    bool banker = false;
    game.onStep = [&](const char* what) {
      if (accountError.empty()) accountError = Account(game.Table());
      if (std::string(what) == "start") {
        dealt = game.Table().Counts(2);
        banker = game.Table().FirstDealChair() == 2;
      }
    };
    for (int guard = 0; !game.Finished() && guard < 1000000; ++guard) game.Pump();
    ASSERT_TRUE(game.Finished());
    EXPECT_EQ(accountError, "");
    TileCounts want = HandCounts(banker ? hand + " 1m" : hand);
    EXPECT_EQ(FormatCounts(dealt), FormatCounts(want));
    std::vector<int> own, others;
    for (const auto& sent : out.sent)
      if (sent.chair == 2 && sent.id == tableserver::kNtfDrawn)
        (W(sent.data, 0) == 2 ? own : others).push_back(W(sent.data, 4));
    const std::vector<int> ids(s.stack.ids.begin() + s.stack.handTiles, s.stack.ids.end());
    const size_t first = banker ? 1 : 0;
    for (size_t k = first; k < ids.size() && k - first < own.size(); ++k, ++compared)
      EXPECT_EQ(own[k - first], ids[k]) << k;
    for (int id : others) EXPECT_TRUE(id < 0 || std::find(ids.begin(), ids.end(), id) == ids.end()) << id;
  }
  EXPECT_GT(compared, 6);  // the seeds reach the stacked draws
}

// Hands the option refuses, each with its reason.
TEST(TableGame, AStackedDealRefusesBadNotation) {
  const struct {
    const char* hand;
    const char* draws;
    const char* reason;
  } cases[] = {
      {"111m 234p 567s 789s 5x", "", "unknown character"},
      {"111m 234p 567s 789s", "", "not 13 or 14"},
      {"111m 234p 567s 789s 5z", "1m 1m", "too many copies"},
      {"111m 234p 567s 789s 5z", "12", "without a suit"},
      {"1111m 2345p 567s 789s 5z", "", "not 13 or 14"},
  };
  for (const auto& c : cases) {
    tableserver::DealStack stack;
    std::string error;
    EXPECT_FALSE(tableserver::ParseDealStack(c.hand, c.draws, &stack, &error)) << c.hand << " / " << c.draws;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  tableserver::DealStack stack;
  std::string error;
  EXPECT_TRUE(tableserver::ParseDealStack("11112345678999m", "", &stack, &error)) << error;
  EXPECT_EQ(stack.handTiles, 14);
}

}  // namespace
