// CGameApp: the application object of the game frame, one per process. It
// keeps the hall's command line, the room, table and player records, the
// paths and skin colours of the installation, and the links to the hall (the
// hall link), the game server (the connection) and the communication thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/hall.h"
#include "platform/threads.h"
#include "session/game_links.h"
#include "session/game_records.h"

class CVqRepPlayer;

// A sign request waiting for the hall's answer. The hall never sees the
// block: the request carries its token, and the answer names the token.
struct HallSignRequest {
  int32_t userId = 0;
  uint32_t token = 0;
  platform::Event event{true, false};
  bool waiting = false;
  char answer[256] = {};
};

// What the program ends on when a hall start-data record is refused.
enum class StartDataResult { Accepted, Rejected };

// A host name or dotted address and nothing else (the replay upload host).
bool IsSafeUploadHost(const std::string& host);

class CGameApp {
 public:
  static constexpr int kDefaultFieldCount = 15;
  static constexpr uint32_t kSignWaitMs = 6000;
  static constexpr uint32_t kHallSendTimeoutMs = 5000;

  CGameApp(const std::string& codeName, int defaultPort, int versionMajor, int versionMinor);
  virtual ~CGameApp();
  CGameApp(const CGameApp&) = delete;
  CGameApp& operator=(const CGameApp&) = delete;

  // The process's application (the last constructed one still alive).
  static CGameApp* Current();

  // Start-up and shut-down.
  virtual bool InitInstance();
  virtual int ExitInstance();
  virtual bool CreateMainWnd();

  // The process command line as the hall passed it (set before InitInstance).
  void SetCommandLine(const std::string& line) { commandLine_ = line; }
  bool ParseCommandLine();
  bool StartCommThread();
  void StopCommThread();
  bool ConnectServer();
  void CloseConnection();

  // Virtual operations.
  virtual bool IsGamePlaying() { return gamePlaying_ != 0; }
  virtual bool IsMatch() { return match_ != 0; }
  virtual void SetGamePlaying() { gamePlaying_ = 1; }
  virtual void ClearGamePlaying() { gamePlaying_ = 0; }
  virtual bool EnterGame() { return IsMatch() ? EnterMatchGame() : EnterNormalGame(); }
  virtual bool EnterMatchGame();
  virtual bool EnterNormalGame();
  virtual GameFrameLink* CreateGameFrame() { return nullptr; }
  virtual int GetChairCount() = 0;
  virtual GameNotifyLink* GetNotify() { return nullptr; }
  virtual GameServerLink* GetConnection() { return nullptr; }
  virtual bool IsQuickCatch() { return false; }
  virtual void* GetTableInfoBuffer() { return nullptr; }
  virtual void* GetGameStateBuffer() { return nullptr; }
  // The game data: its second and third words hold the number and the tick
  // of the own exit requests (0 without game data).
  virtual int32_t GetExitRequestCount() { return 0; }
  virtual uint32_t GetExitRequestTick() { return 0; }
  // A forced-exit request went out at tick: the count grows, the tick is kept.
  virtual void NoteExitRequest(uint32_t tick) { (void)tick; }
  virtual void PlaySystemSound(int id) { (void)id; }
  virtual bool IsKeepSilence() { return false; }
  virtual GameFrameLink* GetGameFrame() { return frame_; }
  virtual bool HandleLocalCommand(const std::string& text) { (void)text; return false; }
  virtual int SortRanking();
  virtual void OnEnterGameIdle();
  virtual void OnEnterGameRunning();
  virtual void OnEnterGameRestored();
  virtual void OnMatchEntered(const uint8_t* reply, size_t length);
  // Match replies 210521 .. 210539: the frame object shows each.
  virtual void OnMatchReply(int32_t replyId);
  virtual void OnMatchNotSignedUp() { OnMatchReply(210521); }
  virtual void OnMatchWashedOut() { OnMatchReply(210531); }
  virtual void OnMatchOver() { OnMatchReply(210534); }
  virtual void OnMatchLate() { OnMatchReply(210540); }
  virtual void OnMatchAlreadyStarted() { OnMatchReply(210533); }
  virtual void OnMatchSystemCancel() { OnMatchReply(210536); }
  virtual void OnMatchSelfCancel() { OnMatchReply(210537); }
  virtual void OnMatchWaitSignUpCheck() { OnMatchReply(210538); }
  virtual void OnMatchSystemRejected() { OnMatchReply(210539); }
  virtual void ShowTextAndClose(const std::string& text);
  virtual void OnSilverTooLow(const uint8_t* reply, size_t length);
  virtual void OnSilverTooHigh(const uint8_t* reply, size_t length);
  virtual void SetReplayMode(int flag);
  virtual bool IsRecordReplay() { return (room_.RoomExtraFlags() & kRoomExtraRecordReplay) != 0; }
  virtual bool IsReplayUploadEnabled() { return !replay_ && tableHeader_.ReplayUpload() != 0; }
  virtual bool IsReplayMode() { return replay_ != 0; }
  // The replay-collection server a saved match replay goes to: the game
  // ini's [REPLAY] UploadHost, a host name or IPv4 address only; empty (no
  // upload) when unset or anything else is written there.
  virtual std::string GetReplayUploadHost();
  // The table scene's replay recorder, which hears every live notification
  // before the dispatcher (none until the scene registers it).
  void SetReplayRecorder(CVqRepPlayer* recorder) { replayRecorder_ = recorder; }
  CVqRepPlayer* GetReplayRecorder() const { return replayRecorder_; }
  virtual bool HasRoomExtraFlag18() { return (room_.RoomExtraFlags() & kRoomExtraFlag18) != 0; }
  virtual bool Relaunch();
  virtual bool RunGameHall();
  virtual void LeaveTable();
  virtual bool RunSelf(const std::string& arguments);
  virtual std::string GetPortraitDir();
  virtual std::string GetCharacterDir(int n);
  virtual std::string MakeSignedUrl(const std::string& url, bool sign);
  // The question of a command line with too few fields; true for Yes.
  virtual bool AskQuestion(const std::string& text);
  // An error box of the start-up.
  virtual void ShowErrorBox(const std::string& text);
  // A message box with the information icon (the table's failed start).
  virtual void ShowInfoBox(const std::string& text);
  // Sleeps of the failure roads (tests shorten them).
  virtual void SleepMs(uint32_t ms);

  // Records (room, table and players).
  virtual bool OnGameData(const uint8_t* data, size_t length);
  virtual bool OnMatchGameData(const uint8_t* data, size_t length);
  virtual int OnTableInfo(const uint8_t* data, size_t length);
  void ConvertServerPlayer(UserRecord& out, const ServerPlayerRecord& in, int chair, int table);
  virtual void MakePlayerBlock(PlayerBlock& out, const UserRecord& in);
  virtual void ApplyPlayerBlock(UserRecord& out, const PlayerBlock& in);
  virtual void SetPlayersFromList(const uint8_t* list, size_t length);
  virtual void UpdatePlayersFromList(const uint8_t* list, size_t length);
  virtual void SetPlayersFromTable(const uint8_t* record, size_t length);
  virtual void SetRoomInfo(const uint8_t* record, size_t length);
  virtual void ConvertMatchPlayer(UserRecord& out, const uint8_t* replayPlayer, size_t length);
  // Everything the notifications change of the records, as bytes, and back:
  // the replay player's checkpoints. A game appends its own table data.
  virtual void SaveReplayState(std::vector<uint8_t>* out);
  // False (nothing changed) when the bytes are not a state this saved.
  virtual bool RestoreReplayState(const uint8_t* in, size_t length);
  virtual void OnGameResult(const uint8_t* result, size_t length);
  virtual void UpdatePlayerResult(const uint8_t* record, size_t length);
  virtual void UpdateChairValue(const uint8_t* record, size_t length);
  virtual void ResetScoreHistory();
  virtual int AddScoreHistory(const int32_t* values);
  // The history as a table record carries it: [8 chairs][30 bouts] and the
  // 8 totals, little-endian words; the bout count as given (0 below 0).
  void SetScoreHistory(const uint8_t* history, const uint8_t* totals, int boutCount);
  virtual void RefreshAdvertBar();
  virtual void RefreshUserList();
  virtual void ClearWatchPermissions();
  virtual bool CanRequestForceExit();
  virtual bool IsSafeBoxEnabled();
  // A looker-on the hall announced: the first free record of the 64; false
  // when all are taken.
  bool AddLooker(const UserRecord& record);
  // Copies a ranking list of notification 211170 (head and entries).
  void SetRankingList(const uint8_t* data, size_t length);
  // A ranking list from the server: stored, written into the players'
  // server records, sorted, and the match views refreshed.
  void StoreRankingList(const uint8_t* data, size_t length);

  // Lookups.
  UserRecord* FindUserRecord(int32_t id);
  ServerPlayerRecord* FindServerPlayer(int32_t id);
  int GetUserChair(int32_t id);
  std::string GetUserName(int32_t id);
  std::string GetUserDisplayName(int32_t id);
  std::string GetPlayerName(int chair);
  std::string GetPlayerDisplayName(int chair);
  int32_t GetChairUserID(int chair);
  bool IsChairOccupied(int chair) { return GetChairUserID(chair) != 0; }
  bool IsPlayerUser(int32_t id);
  bool IsLookOnUser(int32_t id);
  bool IsMemberUser(int32_t id);
  bool IsPrivilegedUser(int32_t id);
  int32_t GetUserOption(int32_t id);
  int GetChairRankLevel(int chair);
  std::string GetTitleText(int id) const;
  std::string GetAdvertUrl();
  // The ranking page the server named (notification 211400); empty until then.
  const std::string& GetRankingUrl() const { return rankingUrl_; }
  std::string GetPayUrl();
  uint32_t GetAdvHeaderColor() const { return colours_[0]; }
  uint32_t GetAdvTextColor() const { return colours_[1]; }
  uint32_t GetAdvBkColor() const { return colours_[2]; }
  uint32_t GetAdvGridColor() const { return colours_[3]; }
  uint32_t GetPlayerViewHeaderColor() const { return colours_[4]; }
  uint32_t GetPlayerViewTextColor() const { return colours_[5]; }
  uint32_t GetTitleTextColor() const { return colours_[6]; }

  // Record getters.
  const RoomBlock& GetRoom() const { return room_; }
  RoomBlock& Room() { return room_; }
  const TableBlock& GetTable() const { return table_; }
  const MatchBlock& GetMatch() const { return matchBlock_; }
  const LastBoutResult& GetLastResult() const { return lastResult_; }
  UserRecord& Seat(int chair) { return seats_[static_cast<size_t>(chair)]; }
  UserRecord& Looker(int i) { return lookers_[static_cast<size_t>(i)]; }
  const TableHeader& GetTableHeader() const { return tableHeader_; }
  int32_t GetTableInfoWord() const { return tableInfo_; }
  ServerPlayerRecord& ServerPlayer(int i) { return serverPlayers_[static_cast<size_t>(i)]; }
  const MatchStateBlock& GetMatchState() const { return matchState_; }
  MatchStateBlock& MatchState() { return matchState_; }
  RankingList& Ranking() { return ranking_; }
  int32_t GetRoomID() const { return room_.RoomId(); }
  int32_t GetRoomOption() const { return room_.RoomOption(); }
  int32_t GetRoomConfig() const { return room_.RoomConfig(); }
  int32_t GetRoomExtraFlags() const { return room_.RoomExtraFlags(); }
  bool IsSilverRoom() const { return (room_.RoomOption() & kRoomOptionSilver) != 0; }
  bool IsRandomTableRoom() const { return (room_.RoomOption() & kRoomOptionRandomTable) != 0; }
  bool IsHiddenTableRoom() const { return (room_.RoomConfig() & kRoomConfigHiddenTable) != 0; }
  std::string GetAreaName() const { return room_.AreaName(); }
  std::string GetRoomName() const { return room_.RoomName(); }
  std::string GetNoticeHost() const { return room_.NoticeHost(); }
  std::string GetMatchName() const { return matchBlock_.MatchName(); }
  std::string GetMatchAwardUrl() const { return matchBlock_.AwardUrl(); }
  int32_t GetPlayerCount() const { return table_.PlayerCount(); }
  int32_t GetLookerCount() const { return table_.LookerCount(); }
  bool IsMatchWaiting() const { return matchState_.State() < kMatchStateStarted; }
  bool IsMatchStarted() const { return matchState_.State() >= kMatchStateStarted; }
  bool IsMatchFinished() const { return matchState_.State() >= kMatchStateFinished; }
  // The two words of the last match result the application keeps (its
  // value and the rank).
  void SetMatchResult(int32_t value, int32_t rank) { matchResultValue_ = value, matchRank_ = rank; }
  int32_t GetMatchResultValue() const { return matchResultValue_; }
  int32_t GetMatchRank() const { return matchRank_; }
  int GetScoreHistory(int chair, int bout) const { return history_[chair][bout]; }
  int GetScoreTotal(int chair) const { return totals_[chair]; }
  int GetBoutCount() const { return boutCount_; }
  const std::map<int, std::string>& GetTitles() const { return titles_; }

  // Paths.
  std::string GetAppDir();
  std::string GetTempDir();
  std::string GetGameIniPath();
  std::string GetSkinIniPath() const { return skinIniPath_; }
  std::string GetHallIniPath();
  std::string GetUserDataPath();

  // Plain getters.
  const std::string& GetCodeName() const { return codeName_; }
  bool IsSmallScreen() const { return smallScreen_ != 0; }
  int GetVersionMajor() const { return versionMajor_; }
  int GetVersionMinor() const { return versionMinor_; }
  int GetGameID() const { return gameId_; }
  const std::string& GetServerHost() const { return serverHost_; }
  platform::HallHandle GetHallWnd() const { return hallWnd_; }
  int32_t GetUserID() const { return userId_; }
  int32_t GetTableNO() const { return tableNo_; }
  int32_t GetChairNO() const { return chairNo_; }
  bool IsLookOn() const { return lookOn_ != 0; }
  bool IsRelaunched() const { return relaunched_ != 0; }
  const std::string& GetGameName() const { return gameName_; }
  int GetServerPort() const { return serverPort_; }
  int GetHallValue2() const { return hallValue2_; }
  int GetHallValue4() const { return hallValue4_; }
  bool IsOfflineMode() const { return offline_ != 0; }
  void SetOfflineMode(int flag) { offline_ = flag; }
  void SetReconnectOnExit(int flag) { reconnect_ = flag; }
  void SetDisconnectedInGame(int flag) { disconnectedInGame_ = flag; }
  void SetRequiredVersion(int major, int minor) { requiredMajor_ = major, requiredMinor_ = minor; }
  void SetChairNO(int32_t chair) { chairNo_ = chair; }
  // Replay playback watches from the recording user's seat.
  void SetUserID(int32_t id) { userId_ = id; }
  void SetTableNO(int32_t table) { tableNo_ = table; }
  void SetSmallScreen(int flag) { smallScreen_ = flag; }
  GameMainWnd* GetMainWnd() const { return mainWnd_.get(); }
  GameCommLink* GetCommThread() const { return comm_.get(); }
  // The relaunch command line: the 15 fields in double quotes.
  std::string MakeRelaunchLine() const;

  // Hall.
  void NotifyHallReady(GameMainWnd* window);
  void NotifyHallExit(GameMainWnd* window);
  bool OpenUrlByHall(const std::string& url, int flag);
  std::string RequestSign();
  // Called by the communication thread for a sign reply; false when no
  // waiting request has the token (the reply is then ignored).
  bool AnswerSignRequest(uint32_t token, int32_t userId, const std::string& sign);
  void FreeSignRequests();
  size_t GetSignRequestCount();
  // The main window's hall handle, 0 without a window.
  platform::HallHandle GetSenderHandle() const;

  // Wait text.
  void PostStatusText(const std::string& text, bool show = true);
  void PostStatusTextEx(const std::string& text, int seconds);

  // Web pages, chat, boxes.
  void OpenUrl(const std::string& url, bool sign);
  void AddSystemText(const std::string& markup);
  void ShowMessageBox(const std::string& text, int32_t okEvent, int32_t cancelEvent, int seconds, uint32_t flags,
                      const std::string& face);
  void ShowLeaveNotice(const std::string& text, int seconds, uint32_t flags, const std::string& face);
  void ShowLinkMessageBox(const std::string& text, const std::string& link, bool sign, int seconds,
                          uint32_t flags, const std::string& face, const std::string& okImage,
                          const std::string& cancelImage);
  void EndAppWaitCursor() {}

  // Run-time classes: what creates the main window and the communication
  // thread (the frame registers its classes, a game its derived ones).
  using MainWndFactory = std::function<std::unique_ptr<GameMainWnd>(CGameApp&)>;
  using CommThreadFactory = std::function<std::unique_ptr<GameCommLink>(CGameApp&)>;
  void SetMainWndClass(MainWndFactory f) { mainWndFactory_ = std::move(f); }
  void SetCommThreadClass(CommThreadFactory f) { commFactory_ = std::move(f); }
  // The frame object the main window runs (set by CreateMainWnd).
  void SetGameFrame(GameFrameLink* frame) { frame_ = frame; }
  // Deletes the main window now (the shut-down road of the window).
  void DestroyMainWnd();

 protected:
  // An enter that failed: its text for two seconds, then the window closes;
  // a program asked to end while the enter waited closes without the text.
  void ShowEnterFailure(const std::string& text);
  bool ReadStartSeats(const uint8_t* data, size_t length, struct StartStage& stage);
  void ReadSkinColours();

  // Members of the application, in the Part's order.
  int replay_ = 0;
  int smallScreen_ = 0;
  int offline_ = 0;
  int match_ = 0;
  int reconnect_ = 0;
  int requiredMajor_ = 0, requiredMinor_ = 0;
  int versionMajor_ = 0, versionMinor_ = 0;
  int defaultPort_ = 0;
  std::string codeName_;
  std::unique_ptr<GameMainWnd> mainWnd_;
  std::map<int, std::string> titles_;
  int inBout_ = 0;
  int disconnectedInGame_ = 0;
  int gamePlaying_ = 0;
  // Command-line fields.
  int gameId_ = 0;
  std::string serverHost_;
  int hallValue2_ = 0;
  platform::HallHandle hallWnd_ = 0;
  int hallValue4_ = 0;
  int32_t userId_ = 0;
  int32_t tableNo_ = -1;
  int32_t chairNo_ = -1;
  int lookOn_ = 0;
  int relaunched_ = 0;
  int serverPort_ = 0;
  std::string gameName_;
  // Records.
  RoomBlock room_;
  TableBlock table_;
  MatchBlock matchBlock_;
  LastBoutResult lastResult_;
  std::array<UserRecord, kMaxSeats> seats_{};
  std::array<UserRecord, kMaxLookers> lookers_{};
  TableHeader tableHeader_;
  int32_t tableInfo_ = 0;
  std::array<ServerPlayerRecord, kMaxSeats> serverPlayers_{};
  MatchStateBlock matchState_;
  int32_t matchResultValue_ = 0;
  int32_t matchRank_ = 0;
  RankingList ranking_;
  std::mutex signMutex_;
  std::vector<std::unique_ptr<HallSignRequest>> signRequests_;
  uint32_t nextSignToken_ = 0;
  std::string rankingUrl_;
  std::string skinIniPath_;
  uint32_t colours_[7] = {};
  int history_[kMaxSeats][kScoreHistoryBouts] = {};
  int totals_[kMaxSeats] = {};
  int boutCount_ = 0;

  std::string commandLine_;
  std::unique_ptr<GameCommLink> comm_;
  GameFrameLink* frame_ = nullptr;
  CVqRepPlayer* replayRecorder_ = nullptr;
  MainWndFactory mainWndFactory_;
  CommThreadFactory commFactory_;
};
