/*
 * Turns live notifications into a time-stamped byte image and a compressed file, and plays such a
 * file back through the application's dispatcher. RecordLive drives recording: a bout start builds
 * the header and the game record, later notifications become event records, and the end
 * notification triggers Save. Load checks a file and hands over to RestorePlayers; from there
 * PlayNextRecord moves a cursor one record at a time, for timed play, single steps and seeks
 * alike. Seeking back restores a checkpoint of application state and plays forward from it.
 * Recording and playback share one buffer, so starting a recording drops a loaded replay.
 */
#include "session/vqrep_player.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "net/qmt_log.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "session/game_app.h"

namespace {

// The notifications a replay may carry to their handlers, as id ranges.
struct IdRange {
  int32_t first, last;
  const char* what;
};
// Ids outside these inclusive ranges are still recorded but skipped on playback: the match's end,
// 211190, closes a match file and is not dispatched from it.
constexpr IdRange kReplayable[] = {
    {201160, 201160, "ready mark"},
    {201200, 201200, "a player calls another (chat line)"},
    {201210, 201210, "chat"},
    {211010, 211011, "player leaves, enters"},
    {211020, 211020, "looker-on leaves"},
    {211030, 211030, "players update"},
    {211040, 211040, "bout start"},
    {211080, 211080, "bout result"},
    {211150, 211150, "match table and round"},
    {211160, 211160, "table snapshot"},
    {211240, 211240, "player offline"},
    {211510, 211510, "player result"},
    {211600, 211600, "chair value"},
    {211700, 211700, "table changed"},
    {222000, 229999, "play notifications"},
};

constexpr int32_t kMaxReplayFile = static_cast<int32_t>(kVqRepMaxBody);

int32_t Date(const platform::LocalTime& t) { return t.year * 10000 + t.month * 100 + t.day; }
// Decimal packing without leading zeros: 09:07:05 becomes 90705.
int32_t Time(const platform::LocalTime& t) { return t.hour * 10000 + t.minute * 100 + t.second; }

// One folder or file name from outside text: no separators, no climbing.
std::string NameComponent(const std::string& gbk) {
  // Converted before the scan because the second byte of a GBK character can equal a backslash; in
  // UTF-8 a byte below 0x80 is a character of its own.
  std::string s = platform::GbkToUtf8(gbk);
  for (char& c : s)
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) c = '_';
  // With separators already replaced, "../a" has become ".._a"; the bare names left to catch are
  // the empty one, "." and "..".
  if (s.empty() || s == "." || s == "..") s = "_";
  return s;
}

std::string Format(const char* format, auto... args) {
  char buffer[512];
  std::snprintf(buffer, sizeof(buffer), format, args...);
  return buffer;
}

bool WriteFile(const std::string& path, const void* bytes, size_t n) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(n));
  return static_cast<bool>(out);
}

}  // namespace

bool VqRepReplayable(int32_t id) {
  return std::any_of(std::begin(kReplayable), std::end(kReplayable),
                     [id](const IdRange& r) { return id >= r.first && id <= r.last; });
}

CVqRepPlayer::CVqRepPlayer(CGameApp& app, VqRepSite* site, VqRepForm form)
    : app_(app), site_(site), form_(form), layout_(VqRepLayoutOf(form)) {
  static VqRepSite quiet;
  // A null site becomes a shared one with do-nothing defaults, so later calls through site_ need
  // no null test.
  if (!site_) site_ = &quiet;
}

int32_t CVqRepPlayer::HeaderWord(size_t offset) const {
  return offset + 4 <= bytes_.size() ? platform::GetLeI32(bytes_.data() + offset) : 0;
}

void CVqRepPlayer::SetHeaderWord(size_t offset, int32_t v) {
  if (offset + 4 <= bytes_.size()) platform::PutLeI32(bytes_.data() + offset, v);
}

void CVqRepPlayer::Append(const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + n);
}

// ---- recording -----------------------------------------------------------------------

std::vector<uint8_t> CVqRepPlayer::StartHeader() {
  recording_ = true;
  loaded_ = false;
  startTick_ = platform::TickCount();
  bytes_.clear();
  index_ = {};
  checkpoints_.clear();
  std::vector<uint8_t> h(layout_.header, 0);
  // Five bytes, leaving out the NUL, because the match form's code name starts at offset 5.
  std::memcpy(h.data(), kVqRepMagic, 5);
  const std::string& code = app_.GetCodeName();
  std::memcpy(h.data() + layout_.codeName, code.data(), std::min(code.size(), layout_.codeNameSize - 1));
  auto put = [&](size_t at, int32_t v) { platform::PutLeI32(h.data() + at, v); };
  // The match header has no game id; the test leaves the field out when the layout's offset lies
  // past the header.
  if (layout_.gameId < h.size()) put(layout_.gameId, app_.GetGameID());
  put(layout_.major, app_.GetVersionMajor());
  put(layout_.minor, app_.GetVersionMinor());
  put(layout_.marked, -1);
  put(layout_.userId, app_.GetUserID());
  put(layout_.chair, app_.GetChairNO());
  const platform::LocalTime now = platform::Now();
  put(layout_.startDate, Date(now));
  put(layout_.startTime, Time(now));
  return h;
}

size_t CVqRepPlayer::AddRecord(int32_t type, const void* data, uint32_t length) {
  if (!recording_ || bytes_.size() < layout_.header) return bytes_.size();
  if (!data) length = 0;
  // Unsigned subtraction holds across a tick counter wrap: a start at 0xFFFFFFF0 and a tick of
  // 0x10 give 32.
  const uint32_t t = platform::TickCount() - startTick_;
  SetHeaderWord(layout_.count, HeaderWord(layout_.count) + 1);
  SetHeaderWord(layout_.lastTime, static_cast<int32_t>(t));
  uint8_t head[kVqRepRecordHead];
  platform::PutLe32(head, t);
  platform::PutLeI32(head + 4, type);
  platform::PutLe32(head + 8, length);
  Append(head, sizeof(head));
  if (length) Append(data, length);
  return bytes_.size();
}

void CVqRepPlayer::AppendMarked(const void* data, uint32_t length) {
  if (!recording_ || !data || length < kVqRepRecordHead) return;
  // Only a whole record: the file's reader refuses a marked offset whose
  // record runs past the body.
  if (platform::GetLe32(static_cast<const uint8_t*>(data) + 8) != length - kVqRepRecordHead) return;
  // Taken before the append, so it points at the record's head. The count stays as it is: playback
  // reaches this record through the offset, not in turn.
  SetHeaderWord(layout_.marked, static_cast<int32_t>(bytes_.size()));
  Append(data, length);
}

void CVqRepPlayer::RecordLive(int32_t id, const uint8_t* data, int32_t length) {
  if (app_.IsReplayMode() || !app_.IsRecordReplay() || length < 0) return;
  // A match keeps one recording across its bouts, so a later bout start is just another record; a
  // normal table starts a new recording for each bout.
  if (id == kBoutStart && (!recording_ || form_ == VqRepForm::kNormal)) {
    if (recording_) Save(true);  // a normal bout that ended without its result
    BeginRecord();
    WriteGameRecord();
  }
  if (!recording_) return;
  AddRecord(id, data, static_cast<uint32_t>(length));
  // The count lets a record be found again: a replay opens at a chosen one.
  QmtLog("replay: record %d (%d)", HeaderWord(layout_.count), id);
  // The end notification is added before saving, so the file contains it; Save then empties the
  // buffer, which is why the count is logged first.
  if (id == (form_ == VqRepForm::kNormal ? kBoutResult : kMatchEnd)) QmtLog("replay: saved %s", Save(true).c_str());
}

std::string CVqRepPlayer::MakeFileName() {
  const platform::LocalTime t = platform::Now();
  const std::string title = app_.IsMatch() ? app_.GetMatchName() : app_.GetGameName();
  const std::string name =
      NameComponent(title + Format("_%d年%d月%d日%d时%d分%d秒", t.year, t.month, t.day, t.hour, t.minute, t.second));
  const std::string root = platform::WritableDir() + "replays/";
  const std::string user = root + std::to_string(app_.GetUserID()) + "/";
  const std::string folder = user + NameComponent(app_.GetGameName()) + "/";
  platform::MakeDirs(folder);
  // Side files: who recorded (the own nickname's bytes) and the game's icon.
  std::string nick;
  if (const UserRecord* own = app_.FindUserRecord(app_.GetUserID())) nick = own->Nickname();
  WriteFile(user + "user.text", nick.data(), nick.size());
  platform::MakeDirs(root + "skins/");
  const std::string icon = root + "skins/ico_" + NameComponent(app_.GetGameName()) + ".pps";
  if (!platform::FileExists(icon)) site_->SaveGameIcon(icon);
  return folder + name + ".vqrep";
}

std::string CVqRepPlayer::Save(bool compress) {
  recording_ = false;
  // Less than a header means nothing was recorded, or an earlier Save has already emptied the
  // buffer: the path is then empty.
  if (bytes_.size() < layout_.header) return {};
  const std::string path = MakeFileName();
  const platform::LocalTime now = platform::Now();
  SetHeaderWord(layout_.endDate, Date(now));
  SetHeaderWord(layout_.endTime, Time(now));
  // The end stamps and the body length go in before MakeVqRepFile, which copies the header as it
  // stands.
  SetHeaderWord(layout_.bodyLength, static_cast<int32_t>(bytes_.size() - layout_.header));
  bool written = false;
  if (compress) {
    const std::vector<uint8_t> file = MakeVqRepFile(form_, bytes_);
    written = !file.empty() && WriteFile(path, file.data(), file.size());
  }
  bytes_.clear();
  index_ = {};
  if (written && form_ == VqRepForm::kMatch && app_.IsReplayUploadEnabled()) site_->UploadReplay(path);
  return path;
}

// ---- loading ---------------------------------------------------------------------------

bool CVqRepPlayer::Load(const uint8_t* file, size_t size) {
  std::vector<uint8_t> image;
  VqRepIndex index;
  const VqRepError e = ReadVqRepFile(form_, file, size, app_.GetCodeName(), &image, &index);
  if (e != VqRepError::kNone) {
    // A refused file leaves what was loaded before as it was.
    app_.ShowMessageBox(VqRepErrorText(e), 0, 0, 10, 0, "");
    return false;
  }
  const int32_t major = platform::GetLeI32(image.data() + layout_.major);
  const int32_t minor = platform::GetLeI32(image.data() + layout_.minor);
  if (major != app_.GetVersionMajor() || minor != app_.GetVersionMinor()) {
    app_.ShowMessageBox(Format("当前游戏版本:%d,%d，录像版本:%d,%d,可能出现无法预料的观看错误!", app_.GetVersionMajor(),
                               app_.GetVersionMinor(), major, minor),
                        0, 0, 10, 0, "");
  }
  // Playback runs as the player who recorded: identity and chair are set before RestorePlayers
  // seats the table.
  app_.SetUserID(platform::GetLeI32(image.data() + layout_.userId));
  app_.SetChairNO(platform::GetLeI32(image.data() + layout_.chair));
  recording_ = false;
  bytes_ = std::move(image);
  index_ = std::move(index);
  loaded_ = true;
  // Must be empty before RestorePlayers: Rewind would otherwise restore the previous replay's
  // first checkpoint instead of taking a new one.
  checkpoints_.clear();
  RestorePlayers();
  return true;
}

bool CVqRepPlayer::OpenFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  // The compressed body is never larger than the largest body we accept.
  if (size < 0 || size > kMaxReplayFile) {
    app_.ShowMessageBox(VqRepErrorText(VqRepError::kBadBodyLength), 0, 0, 10, 0, "");
    return false;
  }
  std::vector<uint8_t> file(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(file.data()), size)) return false;
  if (!Load(file.data(), file.size())) return false;
  // Set once the load has succeeded and before Reset plays the first record, so that record is
  // dispatched in replay mode.
  app_.SetReplayMode(1);
  Reset();
  site_->EnableSeekDrag(true);
  return true;
}

const uint8_t* CVqRepPlayer::GetGameRecord() const {
  // Points into bytes_: the next load, recording or Save invalidates it.
  return loaded_ ? bytes_.data() + layout_.header : nullptr;
}

const uint8_t* CVqRepPlayer::GetPlayerRecord(int i) const {
  if (!loaded_ || i < 0 || i >= index_.players) return nullptr;
  return bytes_.data() + layout_.header + layout_.gameRecord + layout_.playerRecord * static_cast<size_t>(i);
}

const uint8_t* CVqRepPlayer::GetMarkedRecord() const {
  const int32_t marked = HeaderWord(layout_.marked);
  return loaded_ && marked != -1 ? bytes_.data() + marked : nullptr;
}

void CVqRepPlayer::Rewind() {
  // The same replay again (a reset): its first checkpoint is the table as
  // the load left it, and the later ones still hold.
  if (!checkpoints_.empty()) {
    RestoreCheckpoint(checkpoints_.front());
    return;
  }
  // First pass after a load. SeekToIndex relies on this checkpoint, since it takes the list's size
  // minus one.
  recordIndex_ = 0;
  lastPlayed_ = 0;
  progress_ = 0;
  TakeCheckpoint();
}

// ---- playback --------------------------------------------------------------------------

uint32_t CVqRepPlayer::TimeAt(int index) const {
  return platform::GetLe32(bytes_.data() + index_.records[static_cast<size_t>(index)]);
}

void CVqRepPlayer::DispatchRecord(int32_t type, const uint8_t* payload, uint32_t length) {
  if (!VqRepReplayable(type)) return;
  if (GameNotifyLink* notify = app_.GetNotify()) notify->Dispatch(type, payload, static_cast<int32_t>(length));
}

int64_t CVqRepPlayer::PlayNextRecord() {
  if (!loaded_ || recordIndex_ >= RecordCount()) return -1;
  const VqRepEvent e = VqRepEventAt(bytes_, index_.records[static_cast<size_t>(recordIndex_)]);
  DispatchRecord(e.type, bytes_.data() + e.payload, e.length);
  lastPlayed_ = e.time;
  if (e.type == kBoutStart) {
    if (const uint8_t* m = GetMarkedRecord()) {
      const VqRepEvent marked = VqRepEventAt(bytes_, static_cast<size_t>(m - bytes_.data()));
      DispatchRecord(marked.type, bytes_.data() + marked.payload, marked.length);
    }
  }
  const auto last = static_cast<uint32_t>(HeaderWord(layout_.lastTime));
  // A zero last time would divide by zero; progress then stays as it was.
  if (last != 0) {
    progress_ = std::min(1.0, static_cast<double>(e.time) / last);
    site_->SetProgress(progress_);
  }
  ++recordIndex_;
  // Entry k must hold the state before record 32k, at the default span. At cursor 64 the list
  // needs exactly two entries (0 and 32) to gain one, so replaying ground already covered adds no
  // duplicates.
  if (checkpointEvery_ > 0 && recordIndex_ % checkpointEvery_ == 0 &&
      checkpoints_.size() == static_cast<size_t>(recordIndex_ / checkpointEvery_)) {
    TakeCheckpoint();
  }
  return recordIndex_ < RecordCount() ? static_cast<int64_t>(TimeAt(recordIndex_)) : -1;
}

void CVqRepPlayer::TakeCheckpoint() {
  Checkpoint c;
  c.index = recordIndex_;
  c.lastPlayed = lastPlayed_;
  c.progress = progress_;
  app_.SaveReplayState(&c.state);
  checkpoints_.push_back(std::move(c));
}

void CVqRepPlayer::RestoreCheckpoint(const Checkpoint& c) {
  app_.RestoreReplayState(c.state.data(), c.state.size());
  recordIndex_ = c.index;
  lastPlayed_ = c.lastPlayed;
  progress_ = c.progress;
  site_->SetProgress(progress_);
  site_->OnStateRestored();
}

void CVqRepPlayer::SeekToIndex(int n) {
  if (!loaded_) return;
  n = std::clamp(n, 0, RecordCount());
  // Back, or forward past a checkpoint already taken: start from the
  // nearest checkpoint at or below n instead of the body start.
  const size_t k =
      checkpointEvery_ > 0 ? std::min(static_cast<size_t>(n / checkpointEvery_), checkpoints_.size() - 1) : 0;
  // With checkpoints at 0, 32, 64 and 96 and the cursor at 100, seeking to 70 restores 64 and
  // plays six records. Seeking forward from 66 to 70 restores nothing and plays four.
  if (n < recordIndex_ || checkpoints_[k].index > recordIndex_) RestoreCheckpoint(checkpoints_[k]);
  while (recordIndex_ < n) PlayNextRecord();
}

void CVqRepPlayer::SeekTo(int64_t ms) {
  if (!loaded_) return;
  // Records play while the one at the cursor is earlier than ms: from the
  // cursor when it is earlier, else from the start.
  int from = recordIndex_;
  if (from >= RecordCount() || TimeAt(from) >= ms) from = 0;
  // Stops at the first record not earlier than ms: with times 0, 500, 500, 900 and ms 500, one
  // record is played and both at 500 are still ahead.
  int target = from;
  while (target < RecordCount() && TimeAt(target) < ms) ++target;
  // The records in between run with no waits, so sound is off until the target is reached.
  site_->SetMute(true);
  SeekToIndex(target);
  site_->SetMute(false);
}

void CVqRepPlayer::StepBack() {
  if (recordIndex_ == 0) return;
  site_->SetMute(true);
  // From 40, at the default span, this restores checkpoint 32 and plays seven records to reach 39.
  SeekToIndex(recordIndex_ - 1);
  site_->SetMute(false);
}

void CVqRepPlayer::CancelStep() {
  if (stepAction_) site_->CancelStepWait(stepAction_);
  stepAction_ = 0;
}

void CVqRepPlayer::TogglePlay() {
  if (playing_) {
    CancelStep();
    playing_ = false;
    site_->ShowPlaying(false);
    return;
  }
  playing_ = true;
  // Counts from the record last played, which a seek or step may have moved since the last press.
  clock_ = GetCurrentTime();
  site_->ShowPlaying(true);
  ScheduleNextStep();
}

void CVqRepPlayer::ScheduleNextStep() {
  stepAction_ = 0;
  // Records of one millisecond, or stamped earlier than the clock, play
  // together; a loop, so a long run of them never deepens the stack.
  for (;;) {
    const int64_t t = PlayNextRecord();
    if (t < 0) return;  // the last record: playing stays set until pressed
    if (t <= clock_) {
      clock_ = t;
      continue;
    }
    CancelStep();
    // A long silence is cut to maxGap_: records at 4000 and 34000 play 10000 ms apart at the
    // default. The clock then takes the record's own time, so the cut does not carry over to later
    // gaps.
    stepAction_ = site_->StartStepWait(static_cast<uint32_t>(std::min<int64_t>(t - clock_, maxGap_)));
    clock_ = t;
    return;
  }
}

void CVqRepPlayer::NextStep() {
  // Pauses first, or the pending wait would go on playing records after the step.
  if (playing_) TogglePlay();
  PlayNextRecord();
  UpdateButtons();
}

void CVqRepPlayer::PrevStep() {
  if (playing_) TogglePlay();
  StepBack();
  UpdateButtons();
}

void CVqRepPlayer::Reset() {
  CancelStep();
  playing_ = false;
  site_->ShowPlaying(false);
  if (!loaded_) {
    UpdateButtons();
    return;
  }
  RestorePlayers();
  // The first record plays right away, so a reset shows the table after it, with playback paused.
  clock_ = PlayNextRecord();
  UpdateButtons();
}

void CVqRepPlayer::OnSliderPos(double v) {
  if (!loaded_) return;
  v = std::clamp(v, 0.0, 1.0);
  // The unsigned cast keeps a last time of 2^31 or more from turning negative. At 80000 ms, v of
  // 0.25 seeks to 20000; v of 1 stops before records stamped with the last time itself.
  SeekTo(static_cast<int64_t>(v * static_cast<uint32_t>(HeaderWord(layout_.lastTime))));
  DrawProgressText();
}

void CVqRepPlayer::AllowStepBack(bool on) {
  stepBackLock_ = !on;
  UpdateButtons();
}

void CVqRepPlayer::UpdateButtons() {
  VqRepButtons b;
  if (loaded_) {
    b.play = b.reset = true;
    // The lock disables the button for a normal table alone; a match ignores it.
    b.prevStep = recordIndex_ > 0 && !(form_ == VqRepForm::kNormal && stepBackLock_);
    b.nextStep = recordIndex_ < RecordCount();
  }
  site_->SetButtons(b);
}

void CVqRepPlayer::DrawProgressText() {
  if (!loaded_) {
    site_->DrawProgressText({});
    return;
  }
  auto duration = [](uint32_t ms) {
    const uint32_t s = ms / 1000;
    // Hours appear from 3600 s on, chosen for each part by itself: 65 s into two hours reads
    // 01:05/02:00:00.
    return s >= 3600 ? Format("%02u:%02u:%02u", s / 3600, s / 60 % 60, s % 60) : Format("%02u:%02u", s / 60, s % 60);
  };
  const auto total = static_cast<uint32_t>(HeaderWord(layout_.lastTime));
  site_->DrawProgressText(duration(static_cast<uint32_t>(progress_ * total)) + "/" + duration(total));
}
