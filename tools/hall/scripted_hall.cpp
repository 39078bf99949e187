/*
 * Plays the hall's side of the talk with one client process. Frames from the endpoint reach
 * OnFrame, which logs them and queues any reply; a worker thread sends the replies in order and
 * logs each one too, so OnFrame never waits for the client. The log, the job queue, the stop flag
 * and the client's window are shared between threads under mutex_, and cv_ announces changes to
 * the log and the queue. Open must come before CommandLine and Launch, because the command line
 * carries the endpoint's handle.
 */
#include "tools/hall/scripted_hall.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "platform/clock.h"
#include "rules/rules_kit_game.h"
#include "session/hall_link.h"
#include "tools/common/fixture_people.h"

namespace {

// Score, silver and title all follow from the id. User 1001 gets score 100 + 1 = 101 and silver
// 11001; 101 has passed the threshold 100, so the level is 4 and the title "高手". The level indexes
// kLevelTitles directly and must stay within its 20 entries.
UserRecord User(int32_t id, int32_t chair, int32_t lookOn, const std::string& nick, int32_t table) {
  UserRecord u;
  u.SetWord(UserRecord::kUserId, id);
  u.SetWord(UserRecord::kFlags, kUserFlagMember);
  u.SetText(UserRecord::kNickname, UserRecord::kNicknameSize, nick);
  const int32_t score = fixture::StartScore(id);
  const int level = GetLevelIndex(score, 1);
  u.SetWord(UserRecord::kSilver, fixture::StartSilver(id));
  u.SetWord(UserRecord::kTitleId, level);
  u.SetText(UserRecord::kTitleText, UserRecord::kTitleTextSize, fixture::kLevelTitles[static_cast<size_t>(level)]);
  u.SetWord(UserRecord::kScore, score);
  u.SetWord(UserRecord::kPlayed, 12);
  u.SetWord(UserRecord::kTable, table);
  u.SetWord(UserRecord::kChair, chair);
  u.SetWord(UserRecord::kLookOn, lookOn);
  return u;
}

}  // namespace

ScriptedHall::ScriptedHall(HallScriptOptions options) : options_(std::move(options)) {
  worker_ = std::thread([this] { Work(); });
}

// The endpoint closes before the worker stops. The join waits for a job already running, while
// jobs still queued are dropped. A client that has not ended by then is killed and reaped, so no
// process outlives the hall.
ScriptedHall::~ScriptedHall() {
  endpoint_.Close();
  {
    std::lock_guard<std::mutex> g(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  worker_.join();
  if (child_ > 0) {
    int code = 0;
    if (!WaitClient(0, &code)) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
  }
}

bool ScriptedHall::Open() {
  return endpoint_.Open([this](const platform::HallFrame& f, const platform::HallPeer& p) { return OnFrame(f, p); });
}

// The fields option cuts the list short: 12 ends with the port, 9 with lookOn, and more than 15
// gives all 15. The client finds the hall's window through the fourth field.
std::string ScriptedHall::CommandLine() const {
  const std::string all[15] = {std::to_string(options_.gameId), options_.server, std::to_string(options_.hallValue2),
                               std::to_string(Handle()), std::to_string(options_.hallValue4),
                               std::to_string(options_.userId), std::to_string(options_.table),
                               std::to_string(options_.chair), std::to_string(options_.lookOn), "0",
                               options_.gameName, std::to_string(options_.port), "4", "0", "0"};
  std::string line;
  for (int i = 0; i < options_.fields && i < 15; ++i) line += (i ? "|" : "") + all[i];
  return line;
}

StartDataParts ScriptedHall::DefaultStart() const {
  StartDataParts p;
  p.room.SetWord(RoomBlock::kRoomId, 31);
  p.room.SetWord(RoomBlock::kRoomWord12, 12);
  p.room.SetWord(RoomBlock::kRoomOption, kRoomOptionSilver);
  p.room.SetText(RoomBlock::kAreaName, 64, "东区");
  p.room.SetText(RoomBlock::kAdvertHost, 64, "adverts.invalid");
  p.room.SetText(RoomBlock::kNoticeHost, 64, "notices.invalid");
  p.room.SetText(RoomBlock::kRoomName, RoomBlock::kNoticePeriod - RoomBlock::kRoomName, "国标一号房");
  p.room.SetWord(RoomBlock::kRoomConfig, kRoomConfigSafeBox);
  p.room.SetWord(RoomBlock::kRoomWord304, 304);
  p.room.SetWord(RoomBlock::kHasTitleList, 1);
  p.table.SetWord(TableBlock::kTableNo, options_.table);
  // An onlooker holds no seat: -1 matches no chair, and the user joins the lookers below instead.
  const int32_t seatedChair = options_.lookOn ? -1 : options_.chair;
  for (int32_t chair = 0; chair < 4; ++chair) {
    if (chair == seatedChair) {
      p.seats.push_back(User(options_.userId, chair, 0, "我自己", options_.table));
    } else if (options_.robotSeats) {
      p.seats.push_back(User(fixture::kRobotUserBase + chair, chair, 0, "机器人" + std::to_string(chair), options_.table));
    } else if (chair != 3 || options_.lookOn) {
      // Chair 3 stays empty unless the user looks on. A player in chair 0 thus meets users 2001
      // and 2002 at a table with one free seat, while an onlooker sees all four seats taken.
      p.seats.push_back(User(2000 + chair, chair, 0, "玩家" + std::to_string(chair), options_.table));
    }
  }
  if (options_.lookOn) p.lookers.push_back(User(options_.userId, options_.chair, 1, "我自己", options_.table));
  p.lookers.push_back(User(3001, 0, 1, "旁观", options_.table));
  p.titles.assign(fixture::kLevelTitles.begin(), fixture::kLevelTitles.end());
  return p;
}

// Start data set beforehand is sent as it stands, in place of the default; the match variant does
// the same.
std::vector<uint8_t> ScriptedHall::StartDataBytes() const { return startSet_ ? start_ : WriteStartData(DefaultStart()); }

std::vector<uint8_t> ScriptedHall::MatchStartDataBytes() const {
  if (startSet_) return start_;
  StartDataParts p = DefaultStart();
  // DefaultStart announced a title list, but the match data is written without one, so the flag
  // must be cleared.
  p.room.SetWord(RoomBlock::kHasTitleList, 0);
  p.room.SetWord(RoomBlock::kNoticePeriod, 60);
  MatchBlock match;
  match.SetText(MatchBlock::kMatchName, 64, options_.matchName);
  match.SetText(MatchBlock::kAwardUrl, 256, options_.matchAwardUrl);
  match.SetWord(MatchBlock::kFeeKind, options_.matchFeeKind);
  match.SetWord(MatchBlock::kFeeAmount, options_.matchFeeAmount);
  return WriteMatchStartData(p.room, p.table, User(options_.userId, 0, 0, "我自己", options_.table), match);
}

int ScriptedHall::Launch(const std::string& clientPath, const std::vector<std::string>& extraArgs) {
  const std::string line = CommandLine();
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<std::string> args = {clientPath};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    args.push_back(line);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // execv returns only on failure. _exit then ends the child without running the exit handlers
    // or flushing the output buffers copied from the parent; WaitClient reports it as 127.
    execv(clientPath.c_str(), argv.data());
    _exit(127);
  }
  child_ = pid > 0 ? pid : 0;
  return child_;
}

// Polls every 10 ms and returns true once, when the client's end is collected. It returns false on
// a timeout, on a waitpid error or when there is no child; a timeout of 0 checks a single time. A
// client ended by a signal gives 128 plus its number.
bool ScriptedHall::WaitClient(uint32_t timeoutMs, int* code) {
  if (child_ <= 0) return false;
  const uint32_t start = platform::TickCount();
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(child_, &status, WNOHANG);
    if (r == child_) {
      if (code) *code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      // Once reaped, the process id may be reused, so it is forgotten here and SignalClient and
      // the destructor cannot hit another process.
      child_ = 0;
      return true;
    }
    if (r < 0 || platform::TickCount() - start >= timeoutMs) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void ScriptedHall::SignalClient(int signal) {
  if (child_ > 0) kill(child_, signal);
}

uint32_t ScriptedHall::OnFrame(const platform::HallFrame& frame, const platform::HallPeer& peer) {
  (void)peer;
  HallEvent e;
  e.sender = frame.sender;
  e.wparam = frame.wparam;
  e.lparam = frame.lparam;
  if (frame.kind == platform::kHallPost) {
    switch (frame.message) {
      case HALL_MSG_GAME_READY:
      case HALL_MSG_MATCH_READY: {
        e.kind = frame.message == HALL_MSG_GAME_READY ? HallEvent::Ready : HallEvent::MatchReady;
        {
          std::lock_guard<std::mutex> g(mutex_);
          // Stored before the reply is queued, because the worker sends the start data to this
          // window.
          client_ = frame.wparam;
        }
        Record(e);
        if (options_.answerReady) {
          const bool match = frame.message == HALL_MSG_MATCH_READY;
          Later([this, match] {
            HallEvent sent;
            sent.kind = HallEvent::StartSent;
            sent.data = match ? MatchStartDataBytes() : StartDataBytes();
            sent.delivered = SendCopyData(HALL_DATA_START, sent.data, &sent.result);
            Record(sent);
          });
        }
        return 0;
      }
      case HALL_MSG_GET_SIGN: {
        e.kind = HallEvent::SignRequest;
        Record(e);
        if (!options_.answerSign) return 0;
        // Copied out of the frame because the job runs later, when the frame may be gone.
        const platform::HallHandle dialog = frame.wparam;
        const uint32_t token = frame.lparam;
        Later([this, dialog, token] {
          // The delay sleeps on the worker, so replies queued behind this one wait as well.
          if (options_.signDelayMs) std::this_thread::sleep_for(std::chrono::milliseconds(options_.signDelayMs));
          HallSignReply reply;
          reply.SetWord(HallSignReply::kUserId, options_.signUserId ? options_.signUserId : options_.userId);
          reply.SetText(HallSignReply::kSign, HallSignReply::kSignSize, options_.signature);
          reply.SetWord(HallSignReply::kToken, static_cast<int32_t>(token));
          HallEvent sent;
          sent.kind = HallEvent::SignSent;
          sent.data.assign(reply.bytes.begin(), reply.bytes.end());
          sent.delivered = SendCopyData(HALL_DATA_SIGN_REPLY, sent.data, &sent.result, false, dialog);
          Record(sent);
        });
        return 0;
      }
      default:
        Record(e);
        return 0;
    }
  }
  if (frame.kind != platform::kHallCopyData) return 0;
  switch (frame.lparam) {
    case HALL_DATA_EXIT:
    case HALL_DATA_EXIT_IN_GAME:
      e.kind = frame.lparam == HALL_DATA_EXIT ? HallEvent::Exit : HallEvent::ExitInGame;
      e.data = frame.data;
      break;
    case HALL_DATA_OPEN_URL:
      e.kind = HallEvent::OpenUrl;
      // A record that cannot be deciphered is still logged, with empty data.
      if (!DecipherHallData(frame.data.data(), frame.data.size(), HallUrlRecord::kSize, e.data)) e.data.clear();
      break;
    default:
      e.data = frame.data;
      break;
  }
  Record(e);
  return 1;
}

void ScriptedHall::Record(HallEvent e) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    events_.push_back(std::move(e));
  }
  cv_.notify_all();
}

void ScriptedHall::Later(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    jobs_.push_back(std::move(job));
  }
  // Both the worker and callers of WaitFor sleep on cv_, so waking just one could wake the wrong
  // one and leave the job waiting.
  cv_.notify_all();
}

void ScriptedHall::Work() {
  std::unique_lock<std::mutex> g(mutex_);
  for (;;) {
    cv_.wait(g, [this] { return stop_ || !jobs_.empty(); });
    if (stop_) return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    // Jobs call Record and ClientWindow, which lock mutex_ themselves, so holding it here would
    // deadlock.
    g.unlock();
    job();
    g.lock();
  }
}

// Counts from the start of the log, so events that came before the call count too, and nth starts
// at 1: with nth 2 the second event of that kind is returned, even if both are old. The mutex is
// held from the match to the copy, which keeps the found pointer valid.
bool ScriptedHall::WaitFor(HallEvent::Kind kind, uint32_t timeoutMs, HallEvent* out, int nth) {
  std::unique_lock<std::mutex> g(mutex_);
  const HallEvent* found = nullptr;
  auto ready = [&] {
    int seen = 0;
    for (const auto& e : events_) {
      if (e.kind == kind && ++seen == nth) {
        found = &e;
        return true;
      }
    }
    return false;
  };
  if (!cv_.wait_for(g, std::chrono::milliseconds(timeoutMs), ready)) return false;
  if (out) *out = *found;
  return true;
}

std::vector<HallEvent> ScriptedHall::Events() {
  std::lock_guard<std::mutex> g(mutex_);
  return events_;
}

platform::HallHandle ScriptedHall::ClientWindow() {
  std::lock_guard<std::mutex> g(mutex_);
  return client_;
}

// A target of 0 means the window from the client's last ready post, so that post must have come
// first. With raw the bytes go out without being enciphered. ClientWindow locks mutex_, so callers
// must not hold it.
bool ScriptedHall::SendCopyData(uint32_t id, const std::vector<uint8_t>& plain, uint32_t* result, bool raw,
                                platform::HallHandle target) {
  if (!target) target = ClientWindow();
  const std::vector<uint8_t> bytes = raw ? plain : EncipherHallData(plain.data(), plain.size());
  return platform::HallSendCopyData(target, Handle(), Handle(), id, bytes.data(), bytes.size(), 5000, result);
}

bool ScriptedHall::SendUserEnter(const UserRecord& record, uint32_t* result) {
  return SendCopyData(HALL_DATA_USER_ENTER, std::vector<uint8_t>(record.bytes.begin(), record.bytes.end()), result);
}

bool ScriptedHall::SendShowUser(const UserRecord& record, uint32_t* result) {
  return SendCopyData(HALL_DATA_SHOW_USER, std::vector<uint8_t>(record.bytes.begin(), record.bytes.end()), result);
}

bool ScriptedHall::SendLeaveTable(int32_t userId, int32_t table, int32_t chair, uint32_t* result) {
  HallLeaveRecord r;
  r.SetWord(HallLeaveRecord::kHallWindow, static_cast<int32_t>(Handle()));
  r.SetWord(HallLeaveRecord::kUserId, userId);
  r.SetWord(HallLeaveRecord::kTable, table);
  r.SetWord(HallLeaveRecord::kChair, chair);
  return SendCopyData(HALL_DATA_LEAVE_TABLE, std::vector<uint8_t>(r.bytes.begin(), r.bytes.end()), result);
}

// Only the endpoint goes away; the worker and the client process carry on, and the destructor
// closes the endpoint again.
void ScriptedHall::Vanish() { endpoint_.Close(); }
