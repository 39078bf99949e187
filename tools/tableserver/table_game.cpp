/*
 * Runs one table as a state machine: ready seats, turns, claims on a thrown tile, draws and the
 * window for robbing a kong, until EndBout closes the bout. Players' requests come in through
 * Handle, while Pump moves for robots, absent players and expired clocks; both end in the same Do
 * methods, Decide and ResolveRob, which check the phase first. These let Logic, the rules table,
 * judge and carry out the move, then send notices and set the next phase. A player told the
 * outcome in its own reply is skipped by the notice, but its onlookers are not.
 */
#include "tableserver/table_game.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>

#include "rules/hand_notation.h"
#include "rules/random.h"
#include "rules/rules_kit.h"
#include "tableserver/robot.h"
#include "tools/common/fixture_people.h"

namespace tableserver {

// The user flag of a player who plays for silver.
constexpr int32_t kSilverPlayer = 0x4;

// The table logic with the few steps the server needs that the table keeps
// to itself: a chair's claim withdrawn once another claim won, a robbed tile
// taken out of the kong player's hand, and no test deck from the disk.
class TableGame::Logic : public CZorpTable {
 public:
  explicit Logic(int tableNumber) : CZorpTable(Params(tableNumber)) {}
  // The three fields change together, so the chair reads as having answered with nothing to claim.
  // The table keeps them beside TableGame's own options_ and decisions_, and OpenClaims, Decide
  // and Resolve have to clear both sides when an offer ends.
  void DropOptions(int chair) {
    if (MjChair(chair)) {
      claimOptions_[chair] = 0;
      answered_[chair] = 1;
      priority_[chair] = 0;
    }
  }
  void DropAllOptions() {
    for (int c = 0; c < kChairs; ++c) DropOptions(c);
  }
  // Moves the tile from the hand to the chair's discards in three steps: wall status, count and
  // discard list. UndoRobbedTile reverses them by popping the last discard, so nothing else may be
  // added to that list between the two calls.
  void TakeRobbedTile(int chair, int tile) {
    SetTileStatus(tile, WALL_OUT);
    DecCountOfId(chair, tile);
    discards_[chair].push_back(tile);
  }
  void UndoRobbedTile(int chair, int tile) {
    SetTileStatus(tile, WALL_HELD);
    SetTileOwner(tile, chair);
    IncCountOfId(chair, tile);
    if (!discards_[chair].empty()) discards_[chair].pop_back();
  }
  void LoadOrSaveTestDeck(std::span<int>) override {}
  int LoadOrSaveTestValue(const char*, int& value) override { return value; }

  // The stacked deal: set before each bout; an empty stack deals as shuffled.
  void SetStack(const DealStack& stack, int chair) {
    // Without an active stack or a valid chair stackChair_ is -1. DealTiles then skips Stack,
    // pending_ stays empty and DrawFromHead behaves like the base class.
    stack_ = stack;
    stackChair_ = stack.Active() && MjChair(chair) ? chair : -1;
  }
  void DealTiles() override {
    // Stacked draws left over from a bout that ended early would otherwise be swapped into the
    // draws of this one.
    pending_.clear();
    // Stack has to rearrange the wall before the base class deals from it. It indexes its dealt
    // marks by wall position up to tileCount_, so a wall of another size is dealt as it is.
    if (stackChair_ >= 0 && wall_.size() == static_cast<size_t>(tileCount_)) Stack();
    CMahjongTable::DealTiles();
  }
  // The stacked chair's head draws are its stacked tiles while they last;
  // another chair never takes one of them from the head.
  int DrawFromHead(int chair) override {
    // The base class draws whatever lies at the head, so the choice is made by swapping wall
    // entries before it draws. With no head position nothing is swapped and the base class handles
    // the empty wall.
    const int p = HeadTilePos();
    if (p >= 0 && !pending_.empty()) {
      if (chair == stackChair_) {
        // The queue moves on even when the tile has already left the wall, for example as a
        // replacement from the tail, which this class does not steer. The chair then draws the
        // head tile as it lies.
        const int q = FindWallIndex(pending_.front());
        pending_.pop_front();
        if (q >= 0 && wall_[q].status == WALL_IN_WALL) std::swap(wall_[p], wall_[q]);
      } else if (Pending(wall_[p].id)) {
        // Looks onward from the head for the nearest tile that is still in the wall and not
        // reserved, and exchanges the two. If there is none, the swap is skipped and this chair
        // does draw the reserved tile.
        for (int k = 1; k < tileCount_; ++k) {
          const int q = WallPos(int64_t{p} + k);
          if (wall_[q].status == WALL_IN_WALL && !Pending(wall_[q].id)) {
            std::swap(wall_[p], wall_[q]);
            break;
          }
        }
      }
    }
    return CZorpTable::DrawFromHead(chair);
  }

 private:
  static TableRuleParams Params(int tableNumber) {
    TableRuleParams p = GameParams();
    p.tableNumber = tableNumber;
    return p;
  }
  bool Pending(int id) const { return std::find(pending_.begin(), pending_.end(), id) != pending_.end(); }
  // Puts the hand where the deal gives the chair its tiles, and the draws
  // past the dealt tiles, halfway along the rest of the wall.
  void Stack() {
    // Walks the wall in dealing order to learn which positions will reach the stacked chair,
    // without dealing anything. The walk must follow the same order as CMahjongTable::DealTiles,
    // or the stacked tiles end up in other hands.
    const int n = chairCount_;
    const int first = MjChair(firstDealChair_) ? firstDealChair_ : 0;
    std::vector<int> mine;
    std::vector<bool> dealt(static_cast<size_t>(tileCount_), false);
    int64_t p = wallStart_;
    auto give = [&](int chair, int count) {
      for (int k = 0; k < count; ++k) {
        const int q = WallPos(p++);
        dealt[static_cast<size_t>(q)] = true;
        if (chair == stackChair_) mine.push_back(q);
      }
    };
    const bool sixteen = GetHandSize() == 16;
    // Rounds of four tiles come first, then the odd ones. A 13-tile game gives 3 x 4 to each
    // chair, then 2 to the first chair and 1 to the others, so 14 and 13; with four chairs that is
    // 53 positions. A 16-tile game gives 4 x 4 each and 1 more to the first chair.
    for (int pass = 0; pass < (sixteen ? 4 : 3); ++pass)
      for (int chair = first, k = 0; k < n; ++k, chair = NextChair(chair)) give(chair, 4);
    give(first, sixteen ? 1 : 2);
    if (!sixteen)
      for (int chair = NextChair(first), k = 1; k < n; ++k, chair = NextChair(chair)) give(chair, 1);
    size_t i = 0;
    // Hand and draws form one list, so the split follows the positions the chair really gets, not
    // handTiles. With a 13-tile hand and three draws, a chair dealt 14 tiles gets the first draw
    // in its deal and two remain pending; a 14-tile hand at a chair dealt 13 leaves its last tile
    // as the first draw.
    for (; i < stack_.ids.size() && i < mine.size(); ++i) {
      const int q = FindWallIndex(stack_.ids[i]);
      if (q >= 0) std::swap(wall_[static_cast<size_t>(q)], wall_[static_cast<size_t>(mine[i])]);
    }
    // Halfway along the undealt part: with 144 tiles and 53 dealt this is offset 53 + 91 / 2 = 98
    // from wallStart_.
    const int64_t spare = p + (tileCount_ - (p - wallStart_)) / 2;
    for (int64_t next = spare; i < stack_.ids.size(); ++i) {
      const int id = stack_.ids[i];
      const int q = FindWallIndex(id);
      if (q < 0) continue;
      // A wanted draw that lies in a dealt position would end up in a hand, so it trades places
      // with an undealt tile that is not itself reserved. One that lies in the undealt wall can
      // stay there, since DrawFromHead finds it by id. The guard bounds the search to tileCount_
      // further steps.
      if (dealt[static_cast<size_t>(q)]) {
        int r = WallPos(next++);
        for (int guard = 0; guard < tileCount_ && (dealt[static_cast<size_t>(r)] || Pending(wall_[r].id)); ++guard)
          r = WallPos(next++);
        std::swap(wall_[static_cast<size_t>(q)], wall_[static_cast<size_t>(r)]);
      }
      pending_.push_back(id);
    }
  }

  DealStack stack_;
  int stackChair_ = -1;
  std::deque<int> pending_;  // stacked draws not drawn yet
};

bool ParseDealStack(const std::string& hand, const std::string& draws, DealStack* out, std::string* error) {
  const ParsedHand h = ParseHand(hand);
  const ParsedHand d = ParseHand(draws);
  // The ids used in the end come from this joint parse; the parse of the hand alone gives the
  // place where the hand stops. Hand and draws can each be valid and still fail together, which
  // gets its own message.
  const ParsedHand both = ParseHand(hand + " " + draws);
  // The comma expression stores the message and returns false. On each failure out is left
  // untouched, as it is filled after the last check.
  if (!h.ok) return *error = "the stacked hand \"" + hand + "\": " + h.error, false;
  if (!d.ok) return *error = "the stacked draws \"" + draws + "\": " + d.error, false;
  if (h.ids.size() != 13 && h.ids.size() != 14)
    return *error = "the stacked hand \"" + hand + "\" has " + std::to_string(h.ids.size()) + " tiles, not 13 or 14",
           false;
  if (!both.ok) return *error = "the stacked hand and draws together: " + both.error, false;
  out->ids.assign(both.ids.begin(), both.ids.end());
  out->handTiles = static_cast<int>(h.ids.size());
  return true;
}

namespace {

// The steady clock never steps back, so a change of the system time cannot fire or stall the
// deadlines in Pump.
int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Steps per call, so a table of robots never holds its caller for long.
constexpr int kMaxPumpSteps = 256;

// The case numbers are the values of the Claim enum, which callers cast to int, so reordering that
// enum changes the meaning here. Other values give 0, a bit that matches no offer.
int ClaimBit(int claim) {
  switch (claim) {
    case 2: return CLAIM_PENG;
    case 3: return CLAIM_CHI;
    case 4: return CLAIM_KONG;
    case 5: return CLAIM_HU;
    default: return 0;
  }
}

}  // namespace

TableGame::TableGame(const GameSettings& settings, TableOutbox* outbox)
    : settings_(settings), outbox_(outbox), clock_(SteadyMs), table_(std::make_unique<Logic>(settings.tableNumber)) {
  settings_.robots = std::clamp(settings_.robots, 0, kChairs);
  // Both callbacks capture this, so the object must stay at its address while side_ lives. The
  // silver pointer is looked up for each request because players are added and removed between
  // requests, and null tells the side services that the user holds no silver here.
  side_ = std::make_unique<SideServices>(
      settings_.safeBox,
      [this](int32_t user) -> int32_t* {
        TablePlayer* p = table_->FindPlayer(user);
        return p ? &p->silver : nullptr;
      },
      [this](int32_t id, const Bytes& data) { Broadcast(id, data); });
  if (settings_.minimumFans > 0) table_->SetMinimumFans(settings_.minimumFans);
  for (size_t i = 0; i < fixture::kLevelTitles.size(); ++i) {
    NameRecord& n = levelNames_[static_cast<int>(i)];
    n.value = static_cast<int32_t>(i);
    std::strncpy(n.text, fixture::kLevelTitles[i], sizeof n.text - 1);
  }
  // Robots fill the highest chairs: with four chairs and three robots, chairs 1 to 3, leaving
  // chair 0 for a person. They are ready from the start, so the persons' ready marks decide when a
  // bout begins.
  for (int c = kChairs - settings_.robots; c < kChairs; ++c) {
    seats_[c].kind = SeatKind::kRobot;
    seats_[c].userId = fixture::kRobotUserBase + c;
    seats_[c].ready = true;
    auto* p = new TablePlayer;
    p->userId = seats_[c].userId;
    p->chair = c;
    p->score = fixture::StartScore(p->userId);
    p->silver = fixture::StartSilver(p->userId);
    table_->AddPlayer(p);
    if (settings_.depositMultiplier > 0) table_->SetUserFlags(p->chair, kSilverPlayer);
  }
  phaseStart_ = Now();
}

// Defined here, where Logic is a complete type, because the unique_ptr to it cannot be destroyed
// from a mere forward declaration.
TableGame::~TableGame() = default;

const CZorpTable& TableGame::Table() const { return *table_; }

// Decides which clock Pump uses and whether the robot code may act for the chair. A player who
// left is played for in any case; one who switched on auto play is not when clientAutoPlay is set.
bool TableGame::IsAutomatic(int chair) const {
  if (!Valid(chair)) return false;
  const SeatState& s = seats_[chair];
  return s.kind == SeatKind::kRobot || (s.autoPlay && !settings_.clientAutoPlay) || s.leaving;
}

void TableGame::Step(const char* what) {
  if (onStep) onStep(what);
}

namespace {

// What an onlooker of the chair is sent of a notice the chair is sent as
// data: nobody's claim offers (an onlooker makes no claim) and, unless the
// player let it see the tiles, backs for the tiles the chair alone sees.
Bytes LookerCopy(int32_t id, Bytes b, int chair, bool sees) {
  // Done before the test of sees, so an onlooker with permission also gets no offers. The eight
  // option words run from 24 to 52 in a throw notice and from 16 to 44 in a kong claim.
  if (id == kNtfThrown || id == kNtfGangClaimed) {
    const size_t options = id == kNtfThrown ? 24 : 16;
    for (size_t c = 0; c < 8; ++c) Put(b, options + 4 * c, 0);
  }
  if (sees) return b;
  // A negative word means that there is no tile and stays as it is; turning it into a back would
  // announce a tile that does not exist.
  auto hide = [&](size_t at) {
    if (Word(b, at) >= 0) Put(b, at, kHiddenTile);
  };
  switch (id) {
    case kNtfDrawn:
      if (Word(b, 0) == chair) hide(4);
      break;
    case kNtfFlower:
      if (Word(b, 12) == chair) hide(24);
      break;
    case kNtfAnGangDone:
      // The words at 20 to 32 are the kong's four tiles. The case then falls through, because the
      // replacement tile at 44 has to be hidden as well, as for the other kongs.
      if (Word(b, 12) == chair)
        for (size_t at = 20; at <= 32; at += 4) hide(at);
      [[fallthrough]];
    case kNtfMnGangDone:
    case kNtfPnGangDone:
      if (Word(b, 12) == chair) hide(44);
      break;
    default:
      break;
  }
  return b;
}

}  // namespace

// Sends to the seat and to those who watch it. A robot's seat counts as occupied, so the outbox is
// called for robots too; an empty chair gets nothing itself, though its onlookers still do.
void TableGame::SendTo(int chair, int32_t id, const Bytes& data) {
  if (outbox_ && Valid(chair) && seats_[chair].kind != SeatKind::kEmpty) outbox_->Notify(chair, id, data);
  ToLookers(chair, id, data);
}

void TableGame::ToLookers(int chair, int32_t id, const Bytes& data) {
  if (!outbox_) return;
  for (const Looker& l : lookers_)
    if (l.chair == chair) outbox_->NotifyLooker(l.userId, id, LookerCopy(id, data, chair, l.sees));
}

// The chair that is left out heard the move in its reply; its onlookers
// still hear the notice.
void TableGame::Broadcast(int32_t id, const Bytes& data, int except) {
  for (int c = 0; c < kChairs; ++c)
    if (c != except) SendTo(c, id, data);
    else ToLookers(c, id, data);
}

// The pointer leads into lookers_, so it must not be kept across an entry or departure of an
// onlooker.
TableGame::Looker* TableGame::FindLooker(int32_t userId) {
  for (Looker& l : lookers_)
    if (l.userId == userId) return &l;
  return nullptr;
}

int TableGame::LookerChair(int32_t userId) const {
  for (const Looker& l : lookers_)
    if (l.userId == userId) return l.chair;
  return -1;
}

bool TableGame::LookerSees(int32_t userId) const {
  for (const Looker& l : lookers_)
    if (l.userId == userId) return l.sees;
  return false;
}

Bytes TableGame::TableBodyOfLooker(const Looker& l) const {
  Bytes b = TableBody(l.chair);
  Put(b, 0, l.userId);
  return b;
}

// The common head of many notices: user, room, table and chair at 0, 4, 8 and 12. Longer records
// are made by resizing it and writing from 16 on, and LookerCopy relies on the chair at 12.
Bytes TableGame::TableBody(int chair) const {
  Bytes b(16, 0);
  Put(b, 0, Valid(chair) ? seats_[chair].userId : 0);
  Put(b, 4, settings_.roomId);
  Put(b, 8, settings_.tableNumber);
  Put(b, 12, chair);
  return b;
}

// ---- entering and leaving ---------------------------------------------------------

TableReply TableGame::Enter(const Bytes& login, int* chair, int32_t* looker) {
  TableReply reply;
  *chair = -1;
  // The size is checked before the fields are read. The caller sees chair as -1 on each failure
  // and also for an onlooker, who is reported through looker instead.
  if (login.size() < kLoginBlockSize) {
    reply.code = 210060;
    return reply;
  }
  const int32_t user = Word(login, 0);
  const int wanted = Word(login, 20);
  if (user <= 0) {
    reply.code = kResultNoSeat;
    return reply;
  }
  if (Word(login, kLookOnFlag) != 0) {
    // An onlooker watches the occupied chair it asks for; a person seated
    // here does not watch its own table.
    bool seated = false;
    for (const SeatState& s : seats_) seated |= s.kind == SeatKind::kPerson && s.userId == user;
    if (!looker || seated || !Valid(wanted) || seats_[wanted].kind == SeatKind::kEmpty) {
      reply.code = kResultNoSeat;
      return reply;
    }
    // An onlooker who enters again keeps one entry, which is moved to the new chair and loses any
    // permission it had.
    Looker* l = FindLooker(user);
    if (!l) l = &lookers_.emplace_back();
    *l = Looker{user, wanted, false};
    *looker = user;
    if (phase_ != Phase::kIdle && phase_ != Phase::kOver) {
      reply.code = kResultTableRunning;
      reply.data = RunningTable(wanted, true);
    } else {
      reply.code = kResultTableIdle;
      reply.data = EnterRecord(wanted, true);
    }
    return reply;
  }
  int seat = -1;
  bool back = false;
  // The seat a person already holds comes before the chair it asks for, so a reconnecting player
  // gets its own hand back. Otherwise it gets the wanted chair if that is empty, or else the
  // lowest empty one.
  for (int c = 0; c < kChairs; ++c)
    if (seats_[c].kind == SeatKind::kPerson && seats_[c].userId == user) {
      seat = c;
      back = true;
    }
  if (seat < 0 && Valid(wanted) && seats_[wanted].kind == SeatKind::kEmpty) seat = wanted;
  for (int c = 0; seat < 0 && c < kChairs; ++c)
    if (seats_[c].kind == SeatKind::kEmpty) seat = c;
  if (seat < 0) {
    reply.code = kResultNoSeat;
    return reply;
  }
  SeatState& s = seats_[seat];
  if (!back) {
    s.kind = SeatKind::kPerson;
    // The first person to sit down becomes the chair for a stacked deal whose settings name none;
    // later arrivals do not change it.
    if (stackChair_ < 0) stackChair_ = seat;
    s.userId = user;
    s.ready = false;
    // The table receives the pointer and this class neither keeps nor deletes it. Later access
    // goes through FindPlayer, and the player is taken out again with RemovePlayer.
    auto* p = new TablePlayer;
    p->userId = user;
    p->chair = seat;
    p->score = fixture::StartScore(p->userId);
    p->silver = fixture::StartSilver(p->userId);
    table_->AddPlayer(p);
    if (settings_.depositMultiplier > 0) table_->SetUserFlags(p->chair, kSilverPlayer);
  }
  // Clearing both marks gives the seat back to the person, since either could make IsAutomatic let
  // Pump play for it.
  s.autoPlay = false;
  s.leaving = false;
  *chair = seat;

  const bool running = phase_ != Phase::kIdle && phase_ != Phase::kOver;
  if (running && back) {
    // The others hear that the player is back.
    Bytes message(kGameMessageHead + 4, 0);
    Put(message, 0, settings_.roomId);
    Put(message, 4, user);
    Put(message, 8, kMsgPlayerBack);
    Put(message, 16, 4);
    Put(message, 20, seat);
    Broadcast(kNtfGameMessage, message, seat);
  }
  if (running) {
    reply.code = back ? kResultTableRestored : kResultTableRunning;
    reply.data = RunningTable(seat, false);
    return reply;
  }
  reply.code = kResultTableIdle;
  reply.data = EnterRecord(seat, false);
  // Reached only between bouts. The other persons are told, robots are not.
  Bytes block(kPlayerBlockSize, 0);
  Put(block, 0, user);
  Put(block, 12, settings_.tableNumber);
  Put(block, 16, seat);
  for (int c = 0; c < kChairs; ++c)
    if (c != seat && seats_[c].kind == SeatKind::kPerson) SendTo(c, kNtfPlayerEnter, block);
  return reply;
}

// The running table as the chair sees it (an onlooker without its tiles).
// The bout is played out for those who left; the table's status words say
// so, and the entering client shows them offline.
Bytes TableGame::RunningTable(int chair, bool lookOn) {
  // The mark is added with OR so the other bits of the status word survive. The chair's own mark
  // is left out for the player itself, but an onlooker has to see that the player it watches is
  // gone.
  Bytes data(static_cast<size_t>(table_->GetTableDataSize()), 0);
  table_->FillTableData(data, chair, lookOn ? 1 : 0);
  for (int c = 0; c < kChairs; ++c)
    if ((c != chair || lookOn) && seats_[c].kind == SeatKind::kPerson && seats_[c].leaving)
      Put(data, kTableChairStatus + 4 * static_cast<size_t>(c),
          Word(data, kTableChairStatus + 4 * static_cast<size_t>(c)) | kChairStatusInactive);
  return data;
}

// Between bouts the reply is the table's enter record: who sits where is
// the hall's to tell, but the client reads each chair's ready mark from
// the status words at byte 20. This server keeps the ready marks itself.
Bytes TableGame::EnterRecord(int chair, bool lookOn) {
  Bytes data(static_cast<size_t>(table_->GetEnterInfoSize()), 0);
  table_->FillEnterInfo(data, chair, lookOn ? 1 : 0);
  for (int c = 0; c < kChairs; ++c)
    if (seats_[c].ready)
      Put(data, kEnterChairStatus + 4 * static_cast<size_t>(c),
          Word(data, kEnterChairStatus + 4 * static_cast<size_t>(c)) | kChairStatusReady);
  return data;
}

// The entry is erased before the notice goes out, so the one who leaves does not receive it. A
// user who is not watching is ignored.
void TableGame::LeaveLooker(int32_t userId) {
  const auto it = std::find_if(lookers_.begin(), lookers_.end(), [&](const Looker& l) { return l.userId == userId; });
  if (it == lookers_.end()) return;
  lookers_.erase(it);
  Bytes body(4, 0);
  Put(body, 0, userId);
  Broadcast(kNtfLookerLeave, body);
}

void TableGame::Leave(int chair) {
  if (!Valid(chair) || seats_[chair].kind != SeatKind::kPerson) return;
  if (phase_ == Phase::kIdle || phase_ == Phase::kOver) {
    // Removal needs the user id, so it comes before the seat is reset. The notice is sent after
    // the reset, when the seat counts as empty and SendTo no longer addresses the person who left.
    table_->RemovePlayer(seats_[chair].userId, true);
    // The client's leave record: the user, the chair, the table at 28 and
    // whether the others agreed at 32 (a leave between bouts needs none).
    Bytes body(kLeaveNoticeSize, 0);
    Put(body, 0, seats_[chair].userId);
    Put(body, 4, chair);
    Put(body, 28, settings_.tableNumber);
    seats_[chair] = SeatState{};
    Broadcast(kNtfPlayerLeave, body);
    return;
  }
  // The bout is played out for the absent person; the others hear that the
  // player is gone.
  seats_[chair].leaving = true;
  Bytes offline(4, 0);
  Put(offline, 0, seats_[chair].userId);
  Broadcast(kNtfPlayerOffline, offline, chair);
}

// ---- requests -----------------------------------------------------------------------

// What a player and an onlooker ask alike: the side services, whether a bout
// runs, and the table as that chair sees it (lookOn: its hidden tiles as backs).
bool TableGame::SharedRequest(int32_t userId, int chair, int lookOn, int32_t id, const Bytes& body,
                              TableReply* r) {
  // True means the request was answered and the caller must return r as it stands. Chat gets no
  // reply of its own; the sender sees it through the broadcast to all seats.
  if (SideServices::Handles(id)) {
    const SideReply side = side_->Handle(userId, id, body);
    r->code = side.code;
    r->data = side.data;
    r->send = id != kReqChat;
    return true;
  }
  if (id == kReqGameRunning) {
    r->code = phase_ == Phase::kIdle || phase_ == Phase::kOver ? kResultOk : kResultBoutRuns;
    r->data.assign(4, 0);
    return true;
  }
  if (id == kReqGameState) {
    r->data.assign(static_cast<size_t>(table_->GetTableDataSize()), 0);
    table_->FillTableData(r->data, chair, lookOn);
    return true;
  }
  return false;
}

TableReply TableGame::Handle(int chair, int32_t id, const Bytes& body) {
  TableReply r;
  // Claims and kongs carry their tile ids at the same three places, so they are read once here.
  // Requests with another layout do not use them.
  std::array<int32_t, 3> ids{Word(body, 24), Word(body, 28), Word(body, 32)};
  switch (id) {
    // These two are answered before the seat check, so HandleLooker can pass them on with chair
    // -1.
    case kReqCheckVersion:
      r.data.assign(kVersionReplySize, 0);
      Put(r.data, 0, settings_.versionMajor);
      Put(r.data, 4, settings_.versionMinor);
      return r;
    case kReqNetStats:
      ++statsReports_;
      r.send = false;
      return r;
    default:
      break;
  }
  if (!Valid(chair) || seats_[chair].kind != SeatKind::kPerson) {
    r.code = 1000;  // not seated
    return r;
  }
  if (SharedRequest(seats_[chair].userId, chair, 0, id, body, &r)) return r;
  switch (id) {
    case kReqStart: {
      r.send = false;
      // A repeated start or one during a bout is dropped without a reply. The last chair to become
      // ready starts the bout from within its own request.
      if (phase_ != Phase::kIdle || seats_[chair].ready) return r;
      seats_[chair].ready = true;
      Broadcast(kNtfPlayerReady, TableBody(chair));
      TryStart();
      return r;
    }
    case kReqReady:
    case kReqReadyEx:
      return r;
    case kReqLeave:
      return r;
    case kReqLeaveTable:
      r.send = false;
      Leave(chair);
      return r;
    case kReqThrow: {
      const int count = Word(body, 100);
      // The count at 100 must be at least 1 and the body must reach past the id at 104 before that
      // id is used. Further ids are not read.
      r.code = count >= 1 && body.size() >= 108 ? DoThrow(chair, Word(body, 104)) : kResultRefused;
      return r;
    }
    case kReqCatch:
      r.code = DoDraw(chair, &r.data);
      return r;
    case kReqPass:
      r.send = false;
      Decide(chair, Claim::kPass, ids, true);
      return r;
    case kReqPengClaim:
      r.send = false;
      // A claim comes in two requests: this one announces it to the table, and the matching
      // execute request enters the decision. The same holds for chi and for a kong on a thrown
      // tile.
      Decide(chair, Claim::kPeng, {ids[0], ids[1], -1}, false);
      return r;
    case kReqChiClaim:
      r.send = false;
      Decide(chair, Claim::kChi, {ids[0], ids[1], -1}, false);
      return r;
    case kReqGangClaim:
      r.data.assign(kGangClaimReplySize, 0);
      // The word at 36 separates the two kongs: 2 is an added kong, whose announcement may open
      // the window for robbing it; other values claim the thrown tile.
      if (Word(body, 36) == 2)
        r.code = DoPnGang(chair, Word(body, 20), ids, nullptr, false);
      else
        r.code = Decide(chair, Claim::kGang, ids, false);
      return r;
    case kReqPengExecute:
      r.code = Decide(chair, Claim::kPeng, {ids[0], ids[1], -1}, true);
      return r;
    case kReqChiExecute:
      r.code = Decide(chair, Claim::kChi, {ids[0], ids[1], -1}, true);
      return r;
    case kReqMnGang:
      r.code = Decide(chair, Claim::kGang, ids, true);
      // Resolve has FinishKong fill lastKongReply_ when the requester's kong wins, which is the
      // case when Decide returns kResultOk here. It holds the replacement tile and the options
      // that follow from it.
      if (r.code == kResultOk) r.data = lastKongReply_;
      return r;
    case kReqAnGang:
      r.code = DoAnGang(chair, Word(body, 20), ids, &r.data);
      return r;
    case kReqPnGang:
      r.code = DoPnGang(chair, Word(body, 20), ids, &r.data, true);
      return r;
    case kReqFlower:
      // The client writes its chair at 16 and the flower at 20.
      r.code = DoFlower(chair, Word(body, 20), &r.data);
      return r;
    case kReqHu: {
      const int kind = Word(body, 24);
      if (kind == HU_KIND_SELF_DRAWN) {
        r.code = DoSelfHu(chair, Word(body, 20));
      } else if (kind == HU_KIND_ROB_KONG) {
        // Decide serves only the claims phase, so a robbing win makes the same checks here and
        // enters its decision directly.
        if (phase_ != Phase::kRob || !Valid(chair) || !(options_[chair] & CLAIM_HU) || decisions_[chair].decided) {
          r.code = kResultRefused;
        } else {
          decisions_[chair] = Decision{true, Claim::kHu, {-1, -1, -1}, false};
          ResolveRob();
          // A phase still at kRob means that another possible robber has not answered. Otherwise
          // the bout must have ended with this chair as the winner; if another chair robbed the
          // tile, or the kong went through, the claim is refused.
          r.code = phase_ == Phase::kRob ? kResultPending
                   : table_->WinnerChair() == chair && (Finished() || phase_ == Phase::kIdle) ? kResultOk
                                                                                                 : kResultRefused;
        }
      } else {
        r.code = Decide(chair, Claim::kHu, {-1, -1, -1}, true);
      }
      return r;
    }
    case kReqWatchPermission:
      r.send = false;
      SetPermission(chair, Word(body, 16), Word(body, 20) != 0);
      return r;
    case kReqGameMessage: {
      if (body.size() < kGameMessageHead) {
        r.code = kResultRefused;
        return r;
      }
      const int32_t inner = Word(body, 8);
      if (inner == kMsgAutoPlayOn || inner == kMsgAutoPlayOff) {
        // The mark takes effect at the next Pump. The echo goes to all seats, the sender's
        // included.
        seats_[chair].autoPlay = inner == kMsgAutoPlayOn;
        Bytes echo(kGameMessageHead + 4, 0);
        Put(echo, 0, settings_.roomId);
        Put(echo, 4, seats_[chair].userId);
        Put(echo, 8, inner);
        Put(echo, 16, 4);
        Put(echo, 20, chair);
        Broadcast(kNtfGameMessage, echo);
      }
      return r;
    }
    default:
      r.code = kResultUnsupported;
      return r;
  }
}

// An onlooker's requests: it asks to see the tiles, reads the table, chats,
// and leaves; it plays no move.
TableReply TableGame::HandleLooker(int32_t userId, int32_t id, const Bytes& body) {
  TableReply r;
  if (id == kReqCheckVersion || id == kReqNetStats) return Handle(-1, id, body);
  const Looker* l = FindLooker(userId);
  if (!l) {
    r.code = 1000;  // not at the table
    return r;
  }
  // An onlooker with permission is treated like the player, so it reads the table with the chair's
  // tiles visible.
  if (SharedRequest(userId, l->chair, l->sees ? 0 : 1, id, body, &r)) return r;
  switch (id) {
    case kReqSeeCards:
      r.send = false;
      AskSeeCards(userId);
      return r;
    case kReqLeaveTable:
      r.send = false;
      LeaveLooker(userId);
      return r;
    case kReqStart:
    case kReqGameMessage:
      r.send = false;
      return r;
    case kReqReady:
    case kReqReadyEx:
    case kReqLeave:
      return r;
    default:
      r.code = kResultRefused;
      return r;
  }
}

// A robot lets every onlooker see its tiles; a person is asked.
void TableGame::AskSeeCards(int32_t looker) {
  const Looker* l = FindLooker(looker);
  // Without a running bout there is no hand to show, and a permission would be cleared at the end
  // of a bout anyway. A player who left is not asked, so the request simply stays unanswered.
  if (!l || l->sees || phase_ == Phase::kIdle || phase_ == Phase::kOver) return;
  const SeatState& s = seats_[static_cast<size_t>(l->chair)];
  if (s.kind == SeatKind::kRobot) {
    SetPermission(l->chair, looker, true);
  } else if (s.kind == SeatKind::kPerson && !s.leaving && outbox_) {
    outbox_->Notify(l->chair, kNtfAskSeeCards, TableBodyOfLooker(*l));
  }
}

// The player's answer for the bout: everyone hears it (the player has said
// it already), and an onlooker let in is shown the hand as it stands; from
// then on it is sent the chair's own tiles.
void TableGame::SetPermission(int chair, int32_t looker, bool allow) {
  Looker* l = FindLooker(looker);
  // The onlooker must be watching this very chair, so a player cannot open someone else's hand.
  // Refusing one who was allowed before works too and stops further tiles from then on.
  if (!l || l->chair != chair || phase_ == Phase::kIdle || phase_ == Phase::kOver) return;
  l->sees = allow;
  Bytes answer = TableBody(chair);
  answer.resize(kPermissionSize, 0);
  Put(answer, 16, looker);
  Put(answer, 20, allow ? 1 : 0);
  Broadcast(kNtfShowPermission, answer, chair);
  if (!allow || !outbox_) return;
  int ids[32];
  // Unused places stay -1 in the record. A drawn tile is then rotated to the front with the others
  // keeping their order: 3, 8, 15, 20 with 15 drawn becomes 15, 3, 8, 20.
  std::fill(std::begin(ids), std::end(ids), -1);
  const int held = std::clamp(table_->GetHandTileIds(chair, ids, 32), 0, 32);
  // A drawn tile leads, as it stands apart from the hand.
  if (turnChair_ == chair && drawnTile_ >= 0)
    if (int* d = std::find(ids, ids + held, drawnTile_); d != ids + held) std::rotate(ids, d, d + 1);
  Bytes shown(kShownCardsSize, 0);
  Put(shown, 0, seats_[static_cast<size_t>(chair)].userId);
  Put(shown, 4, chair);
  Put(shown, 8, held);
  for (size_t k = 0; k < 32; ++k) Put(shown, 12 + 4 * k, ids[k]);
  outbox_->NotifyLooker(looker, kNtfShowCards, shown);
}

// ---- the bout -------------------------------------------------------------------------

bool TableGame::TryStart() {
  // Called after each ready mark and by Pump while idle, so it has to refuse quietly until all
  // chairs are occupied and ready.
  if (phase_ != Phase::kIdle) return false;
  for (const SeatState& s : seats_)
    if (s.kind == SeatKind::kEmpty || !s.ready) return false;
  // The seed depends only on the settings and the number of bouts played, which makes a bout
  // repeatable: seed 7 with two bouts played gives 7 x 1000003 + 2 = 7000023. It is set just
  // before StartBout so nothing else here uses up random numbers in between.
  SeedRandom(settings_.seed * 1000003u + static_cast<uint64_t>(boutsPlayed_));
  table_->SetStack(settings_.stack, settings_.stack.chair >= 0 ? settings_.stack.chair : stackChair_);
  BoutSettings b;
  // The score and bout limits are set very wide. How many bouts are played is decided in EndBout
  // from settings_.bouts.
  b.minScore = -1000000000;
  b.maxScore = 1000000000;
  b.maxPlayerBouts = 1000000;
  b.maxTableBouts = 1000000;
  b.baseScore = settings_.baseScore;
  b.depositMultiplier = settings_.depositMultiplier;
  // The seats' first user word asks for quick pass; the bout's record carries it.
  if (settings_.quickPass)
    for (int c = 0; c < kChairs; ++c) table_->SetUserWordA(c, table_->UserWordA(c) | 1);
  int refused = -1;
  // On a refusal the phase stays idle and no notice has gone out, so the start can be tried again
  // later.
  if (table_->StartBout(&refused, b) != 1) return false;
  Step("start");
  for (int c = 0; c < kChairs; ++c) {
    // Each chair gets a record filled for its own view. Sent through the outbox directly, because
    // SendTo would copy the player's record, tiles included, to the onlookers, who get their own
    // below.
    Bytes start(static_cast<size_t>(table_->GetStartDataSize()), 0);
    table_->FillStartData(start, c, 0);
    if (outbox_ && seats_[c].kind != SeatKind::kEmpty) outbox_->Notify(c, kNtfStart, start);
  }
  // An onlooker starts every bout without the tiles.
  for (const Looker& l : lookers_) {
    Bytes start(static_cast<size_t>(table_->GetStartDataSize()), 0);
    table_->FillStartData(start, l.chair, 1);
    if (outbox_) outbox_->NotifyLooker(l.userId, kNtfStart, start);
  }
  // The first player was dealt its extra tile already, so the bout opens with a turn and not a
  // draw, and no tile counts as just drawn.
  StartTurn(table_->GetCurrentChair(), -1);
  return true;
}

// phaseStart_ is the base for the deadlines in Pump, so each new turn, also one that follows a
// kong or a flower, gets the full time again.
void TableGame::StartTurn(int chair, int drawn) {
  phase_ = Phase::kTurn;
  turnChair_ = chair;
  drawnTile_ = drawn;
  phaseStart_ = Now();
}

void TableGame::EnterDraw(int chair) {
  phase_ = Phase::kDraw;
  turnChair_ = chair;
  // Cleared so that the previous turn's tile cannot be taken for this chair's draw before DoDraw
  // sets the new one.
  drawnTile_ = -1;
  phaseStart_ = Now();
}

// Collects what the chair may do besides throwing, for the reply to the one who drew. Without a
// drawn tile a win is not tested. One possible kong of either kind is enough to set the bit, so
// the second search is skipped when the first succeeds.
int TableGame::ClaimOptionsAfterDraw(int chair, int drawn) {
  int bits = 0;
  if (drawn >= 0) {
    HuRequest hu;
    hu.chair = hu.source = chair;
    hu.tile = drawn;
    hu.huKind = HU_KIND_SELF_DRAWN;
    if (table_->CheckHuRequest(hu)) bits |= CLAIM_HU;
  }
  int tile = -1;
  std::array<int32_t, 3> ids{};
  if (FindConcealedKong(*table_, chair, &tile, &ids) || FindAddedKong(*table_, chair, &tile, &ids))
    bits |= CLAIM_KONG;
  if (table_->FindFlowerInHand(chair) >= 0) bits |= CLAIM_FLOWER;
  return bits;
}

// A drawn tile's record: the tile for its drawer, a back for everyone else.
static Bytes DrawRecord(int chair, int tile, int index, int viewer) {
  Bytes b(kDrawnSize, 0);
  Put(b, 0, chair);
  Put(b, 4, viewer == chair ? tile : kHiddenTile);
  Put(b, 8, index);
  return b;
}

static Bytes DrawReply(int tile, int index, int options) {
  Bytes b(kDrawReplySize, 0);
  Put(b, 4, tile);
  Put(b, 8, index);
  Put(b, 12, options);
  return b;
}

// With a reply the drawer learns its tile there and the notice goes only to its onlookers. A null
// reply means Pump drew for the chair, and then the drawer needs the notice like the others.
int TableGame::DoDraw(int chair, Bytes* reply) {
  if (phase_ != Phase::kDraw || chair != turnChair_) return kResultRefused;
  table_->SetCurrentChair(chair);
  const int p = table_->DrawFromHead(chair);
  // The wall has run out: the bout ends as a draw before the reply is built, and the tile and
  // index are both reported as -1.
  if (p < 0) {
    EndBout(false);
    if (reply) *reply = DrawReply(-1, -1, 0);
    return kResultInvalidDraw;
  }
  const int tile = table_->Wall()[static_cast<size_t>(p)].id;
  // Set before the options are worked out, so the table already stands in the throwing phase when
  // it judges the drawn tile.
  table_->SetPhaseMustThrow();
  Step("draw");
  if (reply) *reply = DrawReply(tile, p, ClaimOptionsAfterDraw(chair, tile));
  for (int c = 0; c < kChairs; ++c)
    if (c != chair || !reply) SendTo(c, kNtfDrawn, DrawRecord(chair, tile, p, c));
    else ToLookers(c, kNtfDrawn, DrawRecord(chair, tile, p, c));
  StartTurn(chair, tile);
  return kResultOk;
}

int TableGame::DoThrow(int chair, int tile) {
  if (phase_ != Phase::kTurn || chair != turnChair_) return kResultRefused;
  int ids[CMahjongTable::kThrowIds];
  std::fill(std::begin(ids), std::end(ids), -1);
  ids[0] = tile;
  // A flower must be replaced through DoFlower and cannot be thrown. If the table refuses the tile
  // the phase is unchanged, so the chair can try another.
  if (table_->IsFlowerId(tile) || table_->OnThrow(chair, ids) < 0) return kResultRefused;
  table_->SetPhaseThrown();
  Step("throw");
  // This may settle the tile at once, so on return the phase can already be a draw or another
  // chair's turn.
  OpenClaims(chair, tile);
  return kResultOk;
}

void TableGame::OpenClaims(int thrower, int tile) {
  phase_ = Phase::kClaims;
  phaseStart_ = Now();
  thrower_ = thrower;
  thrownTile_ = tile;
  for (int c = 0; c < kChairs; ++c) {
    // The thrower cannot claim its own tile. A chair without an offer counts as decided from the
    // start, so Resolve never waits for it.
    options_[c] = c == thrower ? 0 : table_->ClaimOptionsOf(c) & (CLAIM_PENG | CLAIM_KONG | CLAIM_CHI | CLAIM_HU);
    decisions_[c] = Decision{};
    decisions_[c].decided = options_[c] == 0;
    if (options_[c] == 0) table_->DropOptions(c);
  }
  for (int c = 0; c < kChairs; ++c) {
    Bytes b(kThrownSize, 0);
    Put(b, 0, seats_[thrower].userId);
    Put(b, 4, thrower);
    Put(b, 8, 1);
    // Each chair learns only its own offer.
    Put(b, 24 + 4 * static_cast<size_t>(c), options_[c] ? options_[c] | kOptionPass : 0);
    Put(b, 84, tile);
    SendTo(c, kNtfThrown, b);
  }
  // The notices went out first, so the chairs hear of the throw before its outcome. When nobody
  // has an offer, this call moves straight on to the next chair's draw.
  int winner = -1;
  Resolve(&winner);
}

int TableGame::Priority(int chair, Claim claim) const {
  return table_->GetClaimPriority(chair, thrower_, ClaimBit(static_cast<int>(claim)));
}

int TableGame::Decide(int chair, Claim claim, const std::array<int32_t, 3>& ids, bool execute) {
  // A chair answers once per thrown tile. A second answer, or one that arrives after the tile was
  // settled, is refused.
  if (phase_ != Phase::kClaims || !Valid(chair) || chair == thrower_ || decisions_[chair].decided)
    return kResultRefused;
  // A pass needs no offer bit, other claims must have been offered to this chair.
  if (claim != Claim::kPass && !(options_[chair] & ClaimBit(static_cast<int>(claim))))
    return kResultRefused;
  // Nothing is recorded here: the chair still counts as undecided, the claim clock keeps running,
  // and it can still pass or claim something else it was offered.
  if (!execute) {
    // The announcement: every chair hears the claim; the execution follows.
    if (claim == Claim::kPeng) Broadcast(kNtfPengClaimed, TableBody(chair));
    if (claim == Claim::kChi) Broadcast(kNtfChiClaimed, TableBody(chair));
    if (claim == Claim::kGang) {
      Bytes b(kGangClaimedSize, 0);
      Put(b, 0, chair);
      Put(b, 4, thrower_);
      Put(b, 8, thrownTile_);
      Put(b, 12, 1);
      Broadcast(kNtfGangClaimed, b);
    }
    return kResultOk;
  }
  // requester_ tells Resolve whose reply will carry the outcome, so it must be set before the call
  // and cleared after it; otherwise a later claim by that chair, settled by someone else's answer,
  // would lose its notice.
  decisions_[chair] = Decision{true, claim, ids, false};
  if (claim == Claim::kPass) table_->DropOptions(chair);
  requester_ = chair;
  int winner = -1;
  Resolve(&winner);
  requester_ = -1;
  // Resolve reports -2 while a better claim may still come, -1 when all passed, or else the
  // winning chair. A pending claim stays recorded and is settled by a later answer or by the clock
  // in Pump.
  if (winner == -2) {
    decisions_[chair].waitsReply = true;
    return kResultPending;
  }
  return winner == chair ? kResultOk : kResultRefused;
}

// Each round picks the strongest claim made so far and returns if it is carried out or if an
// answer is still needed. A refused claim turns into a pass, so each further round has one claim
// fewer and the loop ends, at the latest in the branch where nobody claims.
void TableGame::Resolve(int* winnerOut) {
  for (;;) {
    int best = -1, bestPriority = -1;
    for (int c = 0; c < kChairs; ++c) {
      const Decision& d = decisions_[c];
      if (!d.decided || d.claim == Claim::kNone || d.claim == Claim::kPass) continue;
      const int p = Priority(c, d.claim);
      // The strict comparison lets the lower chair number win when two priorities are equal.
      if (p > bestPriority) {
        best = c;
        bestPriority = p;
      }
    }
    // An undecided chair holds things up only if its offer outranks the best claim. If one chair
    // has claimed a chi and another could still take the tile with a higher priority, the chi
    // waits; an offer of lower or equal priority does not delay it.
    for (int c = 0; c < kChairs; ++c)
      if (!decisions_[c].decided && options_[c] &&
          table_->GetClaimPriority(c, thrower_, options_[c]) > bestPriority) {
        *winnerOut = -2;  // a better claim may still come
        return;
      }
    // Everyone passed. The offers in the table are cleared first, then the chair after the thrower
    // is due to draw.
    if (best < 0) {
      *winnerOut = -1;
      table_->DropAllOptions();
      Broadcast(kNtfPassed, TableBody(thrower_));
      EnterDraw(table_->NextChair(thrower_));
      return;
    }
    // The best claim wins; everyone else's offer ends here.
    for (int c = 0; c < kChairs; ++c)
      if (c != best) {
        table_->DropOptions(c);
        // Chairs that had not answered lose their chance now. If the table then refuses the best
        // claim, the next round chooses among the claims already made.
        if (!decisions_[c].decided) decisions_[c] = Decision{true, Claim::kPass, {-1, -1, -1}, false};
      }
    const Decision d = decisions_[best];
    // A claim can win in the request that made it or later, through another chair's answer or the
    // clock. Only in the first case does the claimant have a reply to read, so only then is it
    // left out of the notice.
    const bool replied = best == requester_;
    ClaimRequest r;
    r.chair = best;
    r.source = thrower_;
    r.tile = thrownTile_;
    r.ids = d.ids;
    r.kind = 1;
    Bytes body = TableBody(best);
    body.resize(kMeldSize, 0);
    Put(body, 16, thrower_);
    Put(body, 20, thrownTile_);
    Put(body, 24, d.ids[0]);
    Put(body, 28, d.ids[1]);
    Put(body, 32, d.ids[2]);
    bool done = false;
    if (d.claim == Claim::kHu) {
      HuRequest hu;
      hu.chair = best;
      hu.source = thrower_;
      hu.tile = thrownTile_;
      hu.huKind = HU_KIND_THROW;
      // The claim is checked first and then carried out, and either step may refuse. EndBout sets
      // the next phase, so no turn is started here.
      if (table_->CheckHuRequest(hu) && table_->OnHu(hu) > 0) {
        *winnerOut = table_->WinnerChair();
        EndBout(true);
        return;
      }
    } else if (d.claim == Claim::kPeng) {
      if (table_->CheckPengRequest(r) && table_->OnPeng(r) == 0) {
        Step("peng");
        Broadcast(kNtfPengDone, body, replied ? best : -1);
        StartTurn(best, -1);
        done = true;
      }
    } else if (d.claim == Claim::kChi) {
      // The chi is checked and made with the claimant as the current chair. If it is refused the
      // thrower is put back, so a later round starts from the same state.
      table_->SetCurrentChair(best);
      if (table_->CheckChiRequest(r) && table_->OnChi(r) == 0) {
        Step("chi");
        Broadcast(kNtfChiDone, body, replied ? best : -1);
        StartTurn(best, -1);
        done = true;
      } else {
        table_->SetCurrentChair(thrower_);
      }
    } else if (d.claim == Claim::kGang) {
      if (table_->CheckMnGangRequest(r) && table_->OnMnGang(r) == 0) {
        Step("kong");
        // The replacement draw may find the wall empty and end the bout inside this call. The kong
        // still counts as won by this claimant.
        FinishKong(best, kNtfMnGangDone, body, replied ? &lastKongReply_ : nullptr, replied ? best : -1);
        done = true;
      }
    }
    if (done) {
      *winnerOut = best;
      return;
    }
    // A claim the table refuses counts as a pass.
    decisions_[best] = Decision{true, Claim::kPass, {-1, -1, -1}, false};
  }
}

// The common end of all three kongs: draw the replacement from the tail, send each chair its own
// view, then start the turn or end the bout. A requester of -1 means that no chair is left out of
// the notice.
void TableGame::FinishKong(int chair, int32_t doneId, Bytes body, Bytes* reply, int requester) {
  const int tile = table_->DrawFromTail(chair);
  const int index = tile >= 0 ? table_->FindWallIndex(tile) : -1;
  if (tile >= 0) Step("replacement");
  body.resize(kGangDoneSize, 0);
  for (int c = 0; c < kChairs; ++c) {
    Bytes b = body;
    // The other chairs see a concealed kong as four backs. A melded or added kong is open, so its
    // ids are sent unchanged.
    if (doneId == kNtfAnGangDone && c != chair)
      for (size_t at = 20; at <= 32; at += 4) Put(b, at, kHiddenTile);
    Put(b, 40, index);
    Put(b, 44, c == chair ? tile : kHiddenTile);
    if (c == requester) ToLookers(c, doneId, b);
    else SendTo(c, doneId, b);
  }
  // Worked out after the replacement joined the hand, so a win with that tile or a further kong is
  // offered at once.
  if (reply) *reply = DrawReply(tile, index, tile >= 0 ? ClaimOptionsAfterDraw(chair, tile) : 0);
  // The kong itself stands and was announced, but without a replacement the hand cannot go on, so
  // the bout ends as a draw.
  if (tile < 0) {
    EndBout(false);
    return;
  }
  // The replacement counts as the drawn tile, so the chair can win with it, declare another kong
  // or throw.
  StartTurn(chair, tile);
}

int TableGame::DoFlower(int chair, int flower, Bytes* reply) {
  if (phase_ != Phase::kTurn || chair != turnChair_) return kResultRefused;
  FlowerRequest f;
  f.chair = chair;
  f.tile = flower;
  // The table is asked only about real flowers. Up to this point nothing has changed, so a refusal
  // leaves the turn as it was.
  if (!table_->IsFlowerId(flower) || !table_->CheckHuaRequest(f)) return kResultRefused;
  const int tile = table_->ReplaceFlowerAndDraw(chair, flower);
  const int index = tile >= 0 ? table_->FindWallIndex(tile) : -1;
  Step("flower");
  if (reply) *reply = DrawReply(tile, index, tile >= 0 ? ClaimOptionsAfterDraw(chair, tile) : 0);
  for (int c = 0; c < kChairs; ++c) {
    Bytes b = TableBody(chair);
    b.resize(kFlowerSize, 0);
    Put(b, 16, flower);
    Put(b, 20, index);
    // Unlike the tile, its absence is no secret: -1 goes to all chairs when the wall is empty,
    // otherwise the others see a back.
    Put(b, 24, c == chair ? tile : (tile >= 0 ? kHiddenTile : -1));
    if (reply && c == chair) ToLookers(c, kNtfFlower, b);
    else SendTo(c, kNtfFlower, b);
  }
  if (tile < 0) {
    EndBout(false);
    return kResultInvalidDraw;
  }
  StartTurn(chair, tile);
  return kResultOk;
}

int TableGame::DoSelfHu(int chair, int tile) {
  if (phase_ != Phase::kTurn || chair != turnChair_) return kResultRefused;
  HuRequest hu;
  hu.chair = hu.source = chair;
  hu.tile = tile;
  hu.huKind = HU_KIND_SELF_DRAWN;
  // A refused win leaves the turn and its clock running, so the chair can still throw. RobotTurn
  // relies on this when plain robots simply try the drawn tile.
  if (!table_->CheckHuRequest(hu) || table_->OnHu(hu) <= 0) return kResultRefused;
  EndBout(true);
  return kResultOk;
}

int TableGame::DoAnGang(int chair, int tile, const std::array<int32_t, 3>& ids, Bytes* reply) {
  if (phase_ != Phase::kTurn || chair != turnChair_) return kResultRefused;
  ClaimRequest r;
  r.chair = r.source = chair;
  r.tile = tile;
  r.ids = ids;
  r.kind = 2;
  // No other chair is asked, since a concealed kong opens no window for robbing; it goes straight
  // to the replacement tile.
  if (!table_->CheckAnGangRequest(r) || table_->OnAnGang(r) != 0) return kResultRefused;
  Step("concealed kong");
  Bytes body = TableBody(chair);
  body.resize(kMeldSize, 0);
  Put(body, 16, chair);
  Put(body, 20, tile);
  Put(body, 24, ids[0]);
  Put(body, 28, ids[1]);
  Put(body, 32, ids[2]);
  FinishKong(chair, kNtfAnGangDone, body, reply, reply ? chair : -1);
  return kResultOk;
}

// Called once to announce the kong, with execute false, and once to carry it out; robots do both
// in a single call with execute true. The tile stays in the hand until FinishAddedKong or a
// robbery moves it.
int TableGame::DoPnGang(int chair, int tile, const std::array<int32_t, 3>& ids, Bytes* reply, bool execute) {
  // The execution of a kong whose rob window is already open.
  if (phase_ == Phase::kRob && chair == robChair_ && execute) {
    robRequesterWaits_ = true;
    ResolveRob();
    if (phase_ == Phase::kRob) return kResultPending;
    return kResultRefused;  // played out: robbed, or the kong notice already went out
  }
  if (phase_ != Phase::kTurn || chair != turnChair_) return kResultRefused;
  ClaimRequest r;
  r.chair = r.source = chair;
  r.tile = tile;
  r.ids = ids;
  r.kind = 2;
  if (!table_->CheckPnGangRequest(r)) return kResultRefused;
  // Kept in members because the kong may be completed much later, from another chair's answer or
  // from Pump.
  robChair_ = chair;
  robTile_ = tile;
  robIds_ = ids;
  robRequesterWaits_ = execute;
  // Who may rob the added tile.
  bool any = false;
  for (int c = 0; c < kChairs; ++c) {
    options_[c] = 0;
    decisions_[c] = Decision{};
    // Chairs count as decided unless the table says they could win with this very tile, so
    // ResolveRob waits for possible robbers alone.
    decisions_[c].decided = true;
    if (c == chair) continue;
    HuResult hu;
    if (table_->CanHu(c, tile, hu, HU_KIND_ROB_KONG)) {
      options_[c] = CLAIM_HU;
      decisions_[c].decided = false;
      any = true;
    }
  }
  if (!any) {
    // The phase stays a turn, and the execute request runs through the same checks again before
    // the kong is made.
    if (!execute) return kResultOk;  // the execution follows
    return FinishAddedKong(reply, chair) ? kResultOk : kResultRefused;
  }
  // The phase changes before the notices, so an answer to them already meets the open window.
  phase_ = Phase::kRob;
  phaseStart_ = Now();
  for (int c = 0; c < kChairs; ++c) {
    Bytes b(kGangClaimedSize, 0);
    Put(b, 0, chair);
    Put(b, 4, chair);
    Put(b, 8, tile);
    Put(b, 12, 2);
    Put(b, 16 + 4 * static_cast<size_t>(c), options_[c] ? options_[c] | kOptionPass : 0);
    SendTo(c, kNtfGangClaimed, b);
  }
  // At least one chair is still undecided here, so the window stays open and the requester is told
  // to wait. Robots among the possible robbers answer in Pump after their delay.
  ResolveRob();
  if (!execute) return kResultOk;
  return phase_ == Phase::kRob ? kResultPending : kResultRefused;
}

bool TableGame::FinishAddedKong(Bytes* reply, int requester) {
  ClaimRequest r;
  r.chair = r.source = robChair_;
  r.tile = robTile_;
  r.ids = robIds_;
  r.kind = 2;
  const int chair = robChair_;
  // Cleared before the table acts, since from here on no kong is waiting to be robbed and a
  // repeated execute request must not find one. The chair is kept in a local for the rest.
  robChair_ = -1;
  if (table_->OnPnGang(r) != 0) {
    // The table refused after all. The chair gets its turn back with the same drawn tile and a
    // fresh clock, so play cannot stall.
    StartTurn(chair, drawnTile_);
    return false;
  }
  Step("added kong");
  Bytes body = TableBody(chair);
  body.resize(kMeldSize, 0);
  Put(body, 16, chair);
  Put(body, 20, r.tile);
  Put(body, 24, r.ids[0]);
  Put(body, 28, r.ids[1]);
  Put(body, 32, r.ids[2]);
  FinishKong(chair, kNtfPnGangDone, body, reply, reply ? requester : -1);
  return true;
}

// Does nothing until all possible robbers have answered, then either lets one win or completes the
// kong. After that the phase is no longer kRob, which is how Handle and DoPnGang tell that the
// window has closed.
void TableGame::ResolveRob() {
  if (phase_ != Phase::kRob) return;
  int robber = -1;
  for (int c = 0; c < kChairs; ++c) {
    if (!decisions_[c].decided) return;  // a robber may still claim
    // If several chairs rob the tile, the one with the lowest chair number gets it.
    if (decisions_[c].claim == Claim::kHu && robber < 0) robber = c;
  }
  const int chair = robChair_;
  if (robber >= 0) {
    ClaimRequest announce;
    announce.chair = announce.source = chair;
    announce.tile = robTile_;
    announce.ids = robIds_;
    announce.kind = 1;  // an added kong
    table_->OnKongAnnounced(announce);
    HuRequest hu;
    hu.chair = robber;
    hu.source = chair;
    hu.tile = robTile_;
    hu.huKind = HU_KIND_ROB_KONG;
    hu.robKind = 1;
    // The tile must leave the kong player's hand before the win is worked out, or it would count
    // in that hand and in the robber's at once.
    table_->TakeRobbedTile(chair, robTile_);
    Step("robbed");
    if (table_->OnHu(hu) > 0) {
      robChair_ = -1;
      EndBout(true);
      return;
    }
    // No reading wins after all: the tile goes back and the kong stands.
    table_->UndoRobbedTile(chair, robTile_);
    Step("rob undone");
  }
  // Set before the kong is completed, so that a kong the table refuses or a later step cannot
  // leave the window open.
  phase_ = Phase::kTurn;
  // A requester that waits for its execution hears the kong as everyone does.
  FinishAddedKong(nullptr, -1);
}

void TableGame::EndBout(bool won) {
  // The outcome has to be fixed in the table first, because the result record is computed from it
  // in the next steps.
  if (won)
    table_->CalcWinFlags(0);
  else
    table_->SetBoutModeDraw();
  std::unique_ptr<GameResult> result = table_->NewResultRecord();
  table_->ApplyBoutEnd(*result, 0, 0, 0, &levelNames_);
  Bytes bytes(static_cast<size_t>(table_->GetResultDataSize()), 0);
  result->WriteTo(bytes);
  if (onResult) onResult(*result);
  Step(won ? "won" : "drawn");
  // Sent before the table closes the bout and before absent players are removed, so the result
  // still covers all who played.
  Broadcast(kNtfResult, bytes);
  table_->EndBout(*result, 0);
  ++boutsPlayed_;
  robChair_ = -1;
  for (Looker& l : lookers_) l.sees = false;  // a permission lasts one bout
  for (int c = 0; c < kChairs; ++c) {
    SeatState& s = seats_[c];
    // Players who left during the bout are taken out only now, with their result settled, and
    // their chairs become free.
    if (s.kind == SeatKind::kPerson && s.leaving) {
      table_->RemovePlayer(s.userId, true);
      s = SeatState{};
    }
    // Robots are ready again at once, while persons must ask for the next bout themselves.
    s.ready = s.kind == SeatKind::kRobot;
  }
  // A bout setting of 0 or less means no limit. With a limit of 2, the second bout ends in kOver,
  // from which neither TryStart nor Pump starts another.
  phase_ = settings_.bouts > 0 && boutsPlayed_ >= settings_.bouts ? Phase::kOver : Phase::kIdle;
  phaseStart_ = Now();
}

// ---- robots and time-outs ------------------------------------------------------------

void TableGame::RobotTurn(int chair) {
  RobotTurnChoice c;
  if (!settings_.plainRobots) {
    c = ChooseTurn(*table_, chair, drawnTile_);
  } else if (const int flower = table_->FindFlowerInHand(chair); flower >= 0) {
    c.move = RobotMove::kFlower;
    c.tile = flower;
  } else if (drawnTile_ >= 0 && DoSelfHu(chair, drawnTile_) == kResultOk) {
    return;
  }
  int code = kResultRefused;
  switch (c.move) {
    case RobotMove::kSelfHu: code = DoSelfHu(chair, c.tile); break;
    case RobotMove::kFlower: code = DoFlower(chair, c.tile, nullptr); break;
    case RobotMove::kAnGang: code = DoAnGang(chair, c.tile, c.ids, nullptr); break;
    case RobotMove::kPnGang: code = DoPnGang(chair, c.tile, c.ids, nullptr, true); break;
    case RobotMove::kThrow: code = DoThrow(chair, c.tile); break;
  }
  // A code other than kResultOk is not always a refusal: an added kong may be pending in the rob
  // window, or an empty wall may have ended the bout. The fallback throw is made only if it is
  // still this chair's turn.
  if (code != kResultOk && phase_ == Phase::kTurn && turnChair_ == chair) {
    ThrowRequest t;
    t.chair = chair;
    table_->MakeAutoThrow(t);
    if (DoThrow(chair, t.ids[0]) != kResultOk) {
      // Nothing can be thrown: the bout cannot go on.
      EndBout(false);
    }
  }
}

void TableGame::RobotClaims() {
  // One answer can settle the tile for everybody, so the phase is tested again before each chair
  // and once more between announcing and executing.
  for (int c = 0; c < kChairs && phase_ == Phase::kClaims; ++c) {
    if (decisions_[c].decided || !IsAutomatic(c)) continue;
    const RobotClaimChoice choice =
        ChooseClaim(*table_, c, thrower_, thrownTile_, settings_.plainRobots ? options_[c] & CLAIM_HU : options_[c]);
    Claim claim = Claim::kPass;
    switch (choice.claim) {
      case RobotClaim::kPass: break;
      case RobotClaim::kPeng: claim = Claim::kPeng; break;
      case RobotClaim::kChi: claim = Claim::kChi; break;
      case RobotClaim::kGang: claim = Claim::kGang; break;
      case RobotClaim::kHu: claim = Claim::kHu; break;
    }
    // Robots announce their melds first, as a client does, so the table hears the claim before its
    // result. A win has no announcement.
    if (claim != Claim::kPass && claim != Claim::kHu) Decide(c, claim, choice.ids, false);
    if (phase_ == Phase::kClaims) Decide(c, claim, choice.ids, true);
  }
}

void TableGame::RobotRobs() {
  // An undecided chair in this phase is one that can win, so automatic chairs take the win without
  // choosing. ResolveRob then runs once for all of them and still waits if a person has not
  // answered.
  for (int c = 0; c < kChairs && phase_ == Phase::kRob; ++c)
    if (!decisions_[c].decided && IsAutomatic(c)) decisions_[c] = Decision{true, Claim::kHu, {-1, -1, -1}, false};
  ResolveRob();
}

// Returns how long the caller may wait before calling again: -1 when no deadline is running, 0
// when there may be more to do at once, otherwise milliseconds. With a phase begun at 10,000, a
// robot delay of 800 and the clock at 10,300, the answer is 500.
int64_t TableGame::Pump() {
  // A callback or outbox that calls back into Pump would otherwise start a second move in the
  // middle of the first.
  if (inStep_) return 0;
  inStep_ = true;
  int64_t wait = -1;
  for (int steps = 0; steps < kMaxPumpSteps; ++steps) {
    // The time and deadlines are taken afresh for each step, because a move resets phaseStart_.
    const int64_t now = Now();
    const int64_t robotDue = phaseStart_ + settings_.robotDelayMs;
    const int64_t turnDue = phaseStart_ + int64_t{table_->ThrowSeconds()} * 1000 + settings_.graceMs;
    const int64_t claimDue = phaseStart_ + int64_t{table_->ClaimSeconds()} * 1000 + settings_.graceMs;
    const int64_t drawDue = phaseStart_ + settings_.graceMs;
    int64_t due = -1;
    bool acted = false;
    switch (phase_) {
      case Phase::kIdle:
        // A failed start leaves due at -1, so the caller waits until a request changes the table
        // instead of polling.
        acted = TryStart();
        break;
      case Phase::kOver:
        break;
      case Phase::kTurn:
        due = IsAutomatic(turnChair_) ? robotDue : turnDue;
        if (now >= due) {
          RobotTurn(turnChair_);
          acted = true;
        }
        break;
      case Phase::kDraw:
        // Drawing needs no decision, so a person's client gets just the grace period to ask for
        // the tile before it is drawn for it.
        due = IsAutomatic(turnChair_) ? robotDue : drawDue;
        if (now >= due) {
          DoDraw(turnChair_, nullptr);
          acted = true;
        }
        break;
      case Phase::kClaims:
      case Phase::kRob: {
        // Automatic chairs answer first, after their short delay. Persons keep the full claim
        // time, which is counted from the same phaseStart_ and not from the robots' answers.
        bool robotsWait = false, peopleWait = false;
        for (int c = 0; c < kChairs; ++c)
          if (!decisions_[c].decided) (IsAutomatic(c) ? robotsWait : peopleWait) = true;
        due = robotsWait ? robotDue : claimDue;
        if (robotsWait && now >= robotDue) {
          if (phase_ == Phase::kClaims) RobotClaims(); else RobotRobs();
          acted = true;
        } else if (!robotsWait && peopleWait && now >= claimDue) {
          // A person who let the claim clock run out passes.
          for (int c = 0; c < kChairs; ++c)
            if (!decisions_[c].decided) {
              // A pass in the claims phase goes through Decide, which may settle the tile and mark
              // the remaining chairs as decided; the test above is therefore made for each chair.
              // In the rob phase the passes are only noted and resolved together afterwards.
              if (phase_ == Phase::kClaims)
                Decide(c, Claim::kPass, {-1, -1, -1}, true);
              else
                decisions_[c] = Decision{true, Claim::kPass, {-1, -1, -1}, false};
            }
          if (phase_ == Phase::kRob) ResolveRob();
          acted = true;
        }
        break;
      }
    }
    if (!acted) {
      // A deadline that has already passed gives 0, never a negative number, which would read as
      // no deadline.
      wait = due < 0 ? -1 : std::max<int64_t>(due - now, 0);
      break;
    }
    // This value remains if the loop stops at kMaxPumpSteps, telling the caller to come back at
    // once.
    wait = 0;
  }
  inStep_ = false;
  return wait;
}

}  // namespace tableserver
