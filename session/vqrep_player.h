// CVqRepPlayer: the replay of one bout or match, recorded and played back.
// It owns the replay bytes (header, then the uncompressed body), records the
// notifications with their time stamps, saves and loads ".vqrep" files and
// plays the records back into the application's notification dispatcher
// with the spacing they had. The two forms (CVqRepRecorder for a normal
// table, CVqRepMatchRecorder for a match) fix the header and record layouts.
// The panel that shows it (buttons, progress bar, timer) is the site.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "session/vqrep_file.h"

class CGameApp;

// Which buttons of the panel may be pressed.
struct VqRepButtons {
  bool play = false, reset = false, prevStep = false, nextStep = false;
  bool operator==(const VqRepButtons&) const = default;
};

// The round values of the game record, kept by the game's data.
struct VqRepRound {
  int32_t roundNo = 0, banker = 0, baseScore = 0, baseSilver = 0;
};

// What the player asks of the panel and the scene around it. Every
// operation has a neutral default so a test site overrides only what it needs.
class VqRepSite {
 public:
  virtual ~VqRepSite() = default;
  // A one-shot wait whose end calls CVqRepPlayer::ScheduleNextStep; its handle.
  virtual uint64_t StartStepWait(uint32_t ms) { (void)ms; return 0; }
  virtual void CancelStepWait(uint64_t handle) { (void)handle; }
  virtual void SetMute(bool mute) { (void)mute; }
  // The play button's picture: "Rep_btnStop" while playing, else "Rep_btnPlay".
  virtual void ShowPlaying(bool playing) { (void)playing; }
  virtual void SetProgress(double value) { (void)value; }
  virtual void EnableSeekDrag(bool on) { (void)on; }
  virtual void SetButtons(const VqRepButtons& buttons) { (void)buttons; }
  virtual void DrawProgressText(const std::string& text) { (void)text; }
  // The seat records were rebuilt from the file (normal form) ...
  virtual void NotifyPlayersRestored() {}
  // ... or the match's table and players (match form).
  virtual void OnKnockoutRound() {}
  // The records were set back to a checkpoint: the table redraws from them.
  virtual void OnStateRestored() {}
  virtual VqRepRound GetRound() { return {}; }
  // Writes the game's icon picture to path; failures are ignored.
  virtual void SaveGameIcon(const std::string& path) { (void)path; }
  // A saved match replay goes to the collection server in the background.
  virtual void UploadReplay(const std::string& path) { (void)path; }
};

// The notifications playback hands to the dispatcher: the table's and the
// chat's. Those that act on the connection, the hall or the program (a
// disconnect order, a link that disconnects, leave notices, exit requests)
// never run from a file.
bool VqRepReplayable(int32_t id);

class CVqRepPlayer {
 public:
  static constexpr int kDefaultMaxGap = 10000;
  static constexpr int kTableSceneMaxGap = 5000;
  // A checkpoint every so many records: a step back restores the one below
  // and plays at most this many records, wherever it is in the bout.
  static constexpr int kCheckpointEvery = 32;
  static constexpr int32_t kBoutStart = 211040;
  static constexpr int32_t kBoutResult = 211080;
  static constexpr int32_t kMatchEnd = 211190;

  CVqRepPlayer(CGameApp& app, VqRepSite* site, VqRepForm form);
  virtual ~CVqRepPlayer() = default;
  CVqRepPlayer(const CVqRepPlayer&) = delete;
  CVqRepPlayer& operator=(const CVqRepPlayer&) = delete;

  // Panel operations.
  virtual void TogglePlay();
  virtual void PrevStep();
  virtual void NextStep();
  // Reads and loads a file; false when it cannot be read or is refused.
  virtual bool OpenFile(const std::string& path);
  virtual void Reset();
  virtual void ScheduleNextStep();
  virtual void SetMaxGap(int ms) { maxGap_ = ms; }
  // Records between checkpoints; 0 keeps only the one at the start, so every
  // step back replays from the first record (the benchmark's peer).
  void SetCheckpointSpan(int span) { checkpointEvery_ = span > 0 ? span : 0; }
  // The progress bar was dragged to v (0..1).
  virtual void OnSliderPos(double v);

  // Recording.
  virtual void BeginRecord() = 0;
  // The game record and one player record per chair or player; their count.
  virtual int WriteGameRecord() = 0;
  virtual void WritePlayerRecord(int i) = 0;
  // The new size of the bytes.
  virtual size_t AddRecord(int32_t type, const void* data, uint32_t length);
  // A complete event record (head included) replayed after every bout start.
  virtual void AppendMarked(const void* data, uint32_t length);
  // Ends the recording; writes the file when compress is set. The path.
  virtual std::string Save(bool compress);
  bool IsRecording() const { return recording_; }
  // A notification as the server sent it, before it is dispatched. When the
  // room records replays (and this is no playback) a bout start begins a
  // recording, every notification is added, and the file is written at the
  // bout's result (normal table) or at the match's end (match).
  void RecordLive(int32_t id, const uint8_t* data, int32_t length);

  // Playback.
  virtual bool Load(const uint8_t* file, size_t size);
  virtual void RestorePlayers() = 0;
  const uint8_t* GetData() const { return bytes_.empty() ? nullptr : bytes_.data(); }
  size_t GetSize() const { return bytes_.size(); }
  const uint8_t* GetGameRecord() const;
  const uint8_t* GetPlayerRecord(int i) const;
  const uint8_t* GetMarkedRecord() const;
  size_t GetBodyStart() const { return index_.bodyStart; }
  // Under replays/<user>/<game>/, the side files written; a file-system path.
  virtual std::string MakeFileName();
  // Time of the following record, or -1 when none is left.
  virtual int64_t PlayNextRecord();
  virtual void SeekToIndex(int n);
  virtual void SeekTo(int64_t ms);
  virtual void StepBack();
  int64_t GetCurrentTime() const { return lastPlayed_; }
  virtual void UpdateButtons();
  virtual void DrawProgressText();
  virtual void DispatchRecord(int32_t type, const uint8_t* payload, uint32_t length);
  void AllowStepBack(bool on);

  bool IsLoaded() const { return loaded_; }
  bool IsPlaying() const { return playing_; }
  int RecordIndex() const { return recordIndex_; }
  int RecordCount() const { return static_cast<int>(index_.records.size()); }
  double Progress() const { return progress_; }
  int MaxGap() const { return maxGap_; }
  size_t CheckpointCount() const { return checkpoints_.size(); }
  VqRepForm Form() const { return form_; }
  const VqRepLayout& Layout() const { return layout_; }

 protected:
  int32_t HeaderWord(size_t offset) const;
  void SetHeaderWord(size_t offset, int32_t v);
  // The common part of BeginRecord: a zeroed header with the fields both
  // forms have at their own offsets; the caller fills the rest.
  std::vector<uint8_t> StartHeader();
  void Append(const void* data, size_t n);
  // Record index 0 at the body start, the first checkpoint taken.
  void Rewind();

  CGameApp& app_;
  VqRepSite* site_;
  std::vector<uint8_t> bytes_;

 private:
  struct Checkpoint {
    int index = 0;
    int64_t lastPlayed = 0;
    double progress = 0;
    std::vector<uint8_t> state;
  };
  uint32_t TimeAt(int index) const;
  void TakeCheckpoint();
  void RestoreCheckpoint(const Checkpoint& c);
  void CancelStep();

  VqRepForm form_;
  const VqRepLayout& layout_;
  VqRepIndex index_;
  std::vector<Checkpoint> checkpoints_;
  int maxGap_ = kDefaultMaxGap;
  int checkpointEvery_ = kCheckpointEvery;
  uint64_t stepAction_ = 0;
  int64_t clock_ = 0;
  double progress_ = 0;
  int recordIndex_ = 0;
  uint32_t startTick_ = 0;
  int64_t lastPlayed_ = 0;
  bool loaded_ = false;
  bool playing_ = false;
  bool recording_ = false;
  bool stepBackLock_ = false;
};
