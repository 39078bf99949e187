/*
 * Starts and ends the application, keeps its settings and replay checkpoints, and ties it to the
 * objects that handle notifications and the connection. Those two reach the application only
 * through the adapters in Hosts: notify calls Hosts::Notify, connection calls Hosts::Connection,
 * and these pass the calls on to CZorpApp. InitInstance chooses between a replay, an offline table
 * and a networked start. A checkpoint is the base class's records followed by game data and view
 * state, so saving and restoring must be changed together.
 */
#include "game/zorp_app.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "frame/game_frame_object.h"
#include "frame/main_game_base.h"
#include "frame/sub_system.h"
#include "game/main_frame.h"
#include "game/zorp_tables.h"
#include "platform/bytes.h"
#include "platform/ini.h"
#include "rules/random.h"
#include "session/format_text.h"
#include "session/frame_events.h"

namespace {

// The settings of [GAMESET], in the order they are read and written.
struct GameSetting {
  const char* key;
  // The pointer to member lets LoadGameSet and SaveGameSet run over the same table, so a setting
  // added as one row is both read and written.
  int32_t CZorpApp::*field;
};
constexpr GameSetting kGameSet[] = {
    {"QuickCatch", &CZorpApp::QuickCatch},   {"SoundEffect", &CZorpApp::SoundEffect},
    {"BKMusic", &CZorpApp::BKMusic},         {"SoundVolume", &CZorpApp::SoundVolume},
    {"BKVolume", &CZorpApp::BKVolume},       {"KeepSilence", &CZorpApp::KeepSilence},
    {"RejectKanPaiAsk", &CZorpApp::RejectKanPaiAsk},
};
constexpr const char* kGameSetSection = "GAMESET";

// Players of the made-up table.
constexpr const char* kOfflineNames[4] = {"东风客", "南山翁", "西楼月", "北窗竹"};
constexpr int32_t kOfflineFirstUser = 10;

}  // namespace

// The application as the dispatcher and the connection see it.
class CZorpApp::Hosts {
 public:
  // The dispatcher's way into the application. Many calls are plain forwards; those with a body of
  // their own turn away bad chairs, unknown users or an absent frame.
  class Notify : public ZorpNotifyHost {
   public:
    explicit Notify(CZorpApp& app) : app_(app) {}
    int32_t GetUserID() override { return app_.GetUserID(); }
    int GetChairNO() override { return app_.GetChairNO(); }
    int GetChairCount() override { return 4; }
    bool IsLookOn() override { return app_.IsLookOn(); }
    bool IsGamePlaying() override { return app_.IsGamePlaying(); }
    void SetGamePlaying() override { app_.SetGamePlaying(); }
    void ClearGamePlaying() override { app_.ClearGamePlaying(); }
    uint32_t GetRoomConfig() override { return static_cast<uint32_t>(app_.GetRoomConfig()); }
    bool HasMainWindow() override { return app_.GetMainWnd() != nullptr; }
    void AddSystemText(const std::string& markup) override { app_.AddSystemText(markup); }
    void ShowLeaveNotice(const std::string& text, int seconds, uint32_t flags, const std::string& face) override {
      app_.ShowLeaveNotice(text, seconds, flags, face);
    }
    void CloseConnection() override { app_.CloseConnection(); }
    std::string GetUserName(int32_t userId) override { return app_.GetUserName(userId); }
    std::string GetUserDisplayName(int32_t userId) override { return app_.GetUserDisplayName(userId); }
    MahjongViewLink* GetMainGameView() override { return app_.GetMainGameView(); }
    CMahjongData* GetMahjongData() override { return &app_.gameData; }
    CZorpGameData* GetZorpData() override { return &app_.gameData; }
    bool IsRejectKanPaiAsk() override { return app_.IsRejectKanPaiAsk() != 0; }
    bool IsReplaying() override { return app_.IsReplayMode(); }
    int32_t GetUserOption(int32_t userId) override { return app_.GetUserOption(userId); }
    void OnAppGameResult(const uint8_t* record, size_t length) override { app_.OnGameResult(record, length); }
    bool IsMatch() override { return app_.IsMatch(); }
    void ResumeMatchClock() override {
      if (GameFrameLink* frame = app_.GetGameFrame()) frame->DeliverEvent(CSubSystem::kName, CSubSystem::kResumeMatchClock, 0);
    }
    std::string GetPlayerDisplayName(int chair) override { return app_.GetPlayerDisplayName(chair); }
    GameFrameNotifyLink* GetGameFrame() override { return &frame_; }

    // Chat, boxes and the frame's children.
    void ShowMessageBox(const std::string& text) override { app_.ShowMessageBox(text, 0, 0, 0, 0, {}); }
    void ShowLinkMessageBox(const std::string& message, const std::string& link, int sign, int seconds,
                            uint32_t flags, const std::string& okImage, const std::string& cancelImage) override {
      app_.ShowLinkMessageBox(message, link, sign != 0, seconds, flags, {}, okImage, cancelImage);
    }
    void SendEvent(const char* object, int32_t code, intptr_t param, const uint8_t* data, size_t length) override {
      GameFrameLink* frame = app_.GetGameFrame();
      if (!frame) return;
      // With data present the call becomes a record and param is dropped; param travels only when
      // data is null.
      if (data) frame->DeliverRecord(object, code, data, length);
      else frame->DeliverEvent(object, code, param);
    }
    void SetExitRequestTick(uint32_t tick) override { app_.gameData.exitRequestTick = tick; }

    // Users and seats: the application's records.
    bool FindUser(int32_t userId, int32_t* table, int32_t* chair, bool* lookOn) override {
      // User id 0 counts as nobody and is not looked up. On false the three output values stay
      // unwritten, so the caller must test the result first.
      const UserRecord* u = userId != 0 ? app_.FindUserRecord(userId) : nullptr;
      if (!u) return false;
      *table = u->Table();
      *chair = u->Chair();
      *lookOn = app_.IsLookOnUser(userId);
      return true;
    }
    // The range test comes first, so IsChairOccupied is not asked about a chair outside the table.
    bool IsSeatTaken(int chair) override { return ValidChair(chair) && app_.IsChairOccupied(chair); }
    int GetSeatCount() override { return app_.GetPlayerCount(); }
    void SetSeatCount(int n) override { app_.table_.SetWord(TableBlock::kPlayerCount, n); }
    void ClearSeat(int chair) override {
      if (ValidChair(chair)) app_.Seat(chair).Clear();
    }
    void ApplyPlayerBlock(int chair, const uint8_t* block) override {
      if (!ValidChair(chair) || !block) return;
      PlayerBlock b;
      b.Load(block);
      UserRecord& seat = app_.Seat(chair);
      app_.ApplyPlayerBlock(seat, b);
      // These two words are written after the block is applied, so the seat keeps the chair it was
      // addressed by and counts as a player, whatever the block held for them.
      seat.SetWord(UserRecord::kChair, chair);
      seat.SetWord(UserRecord::kLookOn, 0);
    }
    void UpdateUserValues(int32_t userId, int32_t score, int32_t silver, int32_t titleId,
                          const std::string& title) override {
      UserRecord* u = app_.FindUserRecord(userId);
      if (!u) return;
      u->SetWord(UserRecord::kScore, score);
      u->SetWord(UserRecord::kSilver, silver);
      u->SetWord(UserRecord::kTitleId, titleId);
      u->SetText(UserRecord::kTitleText, UserRecord::kTitleTextSize, title);
      // Refreshed last, once all four values are in the record, so the list does not pick up a
      // half-changed user.
      app_.RefreshUserList();
    }
    void SetPlayersFromList(const uint8_t* data, size_t length) override { app_.SetPlayersFromList(data, length); }
    void SetPlayersFromTable(const uint8_t* data, size_t length) override { app_.SetPlayersFromTable(data, length); }
    bool OnTableInfo(const uint8_t* data, size_t length) override { return app_.OnTableInfo(data, length) != 0; }
    void StoreRanking(const uint8_t* data, size_t length, int entries) override {
      (void)entries;  // the list copies no more than the data holds
      app_.StoreRankingList(data, length);
    }
    void UpdatePlayerResult(const uint8_t* data, size_t length) override { app_.UpdatePlayerResult(data, length); }
    void UpdateChairValue(const uint8_t* data, size_t length) override { app_.UpdateChairValue(data, length); }
    void SetMatchState(int state) override { app_.MatchState().SetWord(MatchStateBlock::kState, state); }
    void SetRankingUrl(const std::string& url) override { app_.rankingUrl_ = url; }

   private:
    // Chairs run from 0 to GetChairCount() - 1: with four chairs 3 passes, while 4 and -1 fail. It
    // has to be asked before Seat(chair) is used with a chair from outside.
    bool ValidChair(int chair) const { return chair >= 0 && chair < app_.GetChairCount(); }

    // The frame's part of the notifications: who sits where shows in the
    // side bar's user list at once.
    class Frame : public GameFrameNotifyLink {
     public:
      explicit Frame(CZorpApp& app) : app_(app) {}
      void PlaySound(const std::string& name) override { app_.PlayEffect(name); }
      void NotifyUserEnter(int) override { Refresh(); }
      void NotifyUserLeave(int) override { Refresh(); }
      // The scene and the side bar hear of the onlooker (its chat line, and
      // its leave to see one's tiles forgotten) before its record is freed.
      void NotifyLookerLeave(int32_t user) override {
        // A user who is not an onlooker, or who has no record, ends here: nothing is told, cleared
        // or refreshed.
        UserRecord* record = app_.IsLookOnUser(user) ? app_.FindUserRecord(user) : nullptr;
        if (!record) return;
        // The leading :: is needed, because a plain GetGameFrame would find a member of an
        // enclosing class before the free function.
        if (CGameFrameObject* frame = ::GetGameFrame()) frame->NotifyLookerLeave(record);
        else *record = UserRecord{};
        Refresh();
      }
      void NotifyRandomTable() override { Refresh(); }
      void NotifyTableChanged() override { Refresh(); }
      void ShowStatisticsRecord(const uint8_t* data, size_t length) override {
        if (CGameFrameObject* frame = ::GetGameFrame()) frame->ShowStatisticsRecord(data, length);
      }
      // The match's notifications go on to the frame's match panel.
      void OnKnockoutRound() override {
        if (GameFrameNotifyLink* m = Match()) m->OnKnockoutRound();
      }
      void QueueMatchEnd(const uint8_t* d, size_t n) override {
        if (GameFrameNotifyLink* m = Match()) m->QueueMatchEnd(d, n);
      }
      void QueueMatchResult(const uint8_t* d, size_t n) override {
        if (GameFrameNotifyLink* m = Match()) m->QueueMatchResult(d, n);
      }
      void OnMatchBegin(const uint8_t* d, size_t n) override {
        if (GameFrameNotifyLink* m = Match()) m->OnMatchBegin(d, n);
      }
      void ShowSystemCancel() override {
        if (GameFrameNotifyLink* m = Match()) m->ShowSystemCancel();
      }
      void OnSignUpOk() override {
        if (GameFrameNotifyLink* m = Match()) m->OnSignUpOk();
      }
      void OnWithdrawOk() override {
        if (GameFrameNotifyLink* m = Match()) m->OnWithdrawOk();
      }
      void OnTablesRemaining(const uint8_t* d, size_t n) override {
        if (GameFrameNotifyLink* m = Match()) m->OnTablesRemaining(d, n);
      }

     private:
      // Looked up afresh for each notification, and null while there is no frame or the frame has
      // no match link. The callers above then drop the notification.
      GameFrameNotifyLink* Match() {
        GameFrameLink* frame = app_.GetGameFrame();
        return frame ? frame->GetMatchNotifyLink() : nullptr;
      }
      void Refresh() {
        // The application's list is refreshed before the event goes out, so that the receiver
        // finds the new users there.
        app_.RefreshUserList();
        if (GameFrameLink* frame = app_.GetGameFrame()) frame->DeliverEvent("SubSystem", EVENT_REFRESH_USERS, 0);
      }
      CZorpApp& app_;
    };

    CZorpApp& app_;
    // Must stay declared after app_: it is built from app_, and members are initialised in the
    // order of their declaration.
    Frame frame_{app_};
  };

  // The connection's way into the application: it asks here for the identity, room and option
  // values it needs, and hands the server's replies back through the same object.
  class Connection : public GameConnectionHost {
   public:
    explicit Connection(CZorpApp& app) : app_(app) {}
    int32_t GetUserID() override { return app_.GetUserID(); }
    int32_t GetRoomID() override { return app_.GetRoomID(); }
    int32_t GetTableNO() override { return app_.GetTableNO(); }
    int32_t GetChairNO() override { return app_.GetChairNO(); }
    bool IsLookOn() override { return app_.IsLookOn(); }
    int32_t GetGameID() override { return app_.GetGameID(); }
    uint32_t GetRoomConfig() override { return static_cast<uint32_t>(app_.GetRoomConfig()); }
    std::string GetGameName() override { return app_.GetGameName(); }
    int GetVersionMajor() override { return app_.GetVersionMajor(); }
    int GetVersionMinor() override { return app_.GetVersionMinor(); }
    int32_t GetQuickCatchOption() override { return app_.IsQuickCatch() ? 1 : 0; }
    int32_t GetTableInfoWord() override { return app_.GetTableInfoWord(); }
    int32_t GetRoomBlockWord(size_t offset) override { return app_.GetRoom().Word(offset); }
    bool GetOwnUserFlags(int32_t* flags) override {
      UserRecord* own = app_.FindUserRecord(app_.GetUserID());
      // False means that the own user has no record, and *flags is then left unwritten.
      if (!own) return false;
      *flags = own->Flags();
      return true;
    }
    bool MakeOwnPlayerBlock(std::array<uint8_t, 136>* block) override {
      UserRecord* own = app_.FindUserRecord(app_.GetUserID());
      if (!own) return false;
      PlayerBlock b;
      app_.MakePlayerBlock(b, *own);
      // The target's size decides the length, so PlayerBlock::bytes must hold at least 136 bytes.
      std::memcpy(block->data(), b.bytes.data(), block->size());
      return true;
    }
    int32_t GetOwnSilver() override {
      UserRecord* own = app_.FindUserRecord(app_.GetUserID());
      return own ? own->Silver() : 0;
    }
    bool IsSafeBoxEnabled() override { return app_.IsSafeBoxEnabled(); }
    void UpdatePlayersFromList(const uint8_t* data, size_t length) override { app_.UpdatePlayersFromList(data, length); }
    // The reply's bytes end here, as in the two calls below: the application's handlers take no
    // arguments.
    void OnEnterGameIdle(const uint8_t*, size_t) override { app_.OnEnterGameIdle(); }
    void OnEnterGameRunning(const uint8_t*, size_t) override { app_.OnEnterGameRunning(); }
    void OnEnterGameRestored(const uint8_t*, size_t) override { app_.OnEnterGameRestored(); }
    void OnSilverTooLow(const uint8_t* data, size_t length) override { app_.OnSilverTooLow(data, length); }
    // The match entry's answer: entered (with the match state), or one of the entry states.
    void OnMatchReply(int32_t code, const uint8_t* data, size_t length) override {
      // The data goes on only with this code; other replies are reduced to the bare code.
      if (code == 210500) app_.OnMatchEntered(data, length);
      else app_.OnMatchReply(code);
    }
    void OnSilverTooHigh(const uint8_t* data, size_t length) override { app_.OnSilverTooHigh(data, length); }
    void StoreTableInfo(const uint8_t* data, size_t length) override {
      // Cleared first, so a short record leaves zeros behind it and not the tail of the previous
      // one. The min below cuts a record longer than the field.
      app_.gameData.tableInfo.fill(0);
      std::memcpy(app_.gameData.tableInfo.data(), data, std::min(length, app_.gameData.tableInfo.size()));
    }
    void SetInBout(bool inBout) override { app_.inBout_ = inBout ? 1 : 0; }
    void SetRoomOption(int32_t option) override { app_.Room().SetWord(RoomBlock::kRoomOption, option); }
    // The server took a ready request: the table's idle time-out has done its work.
    void StopIdleKick() override {
      CGameFrameObject* frame = ::GetGameFrame();
      // A missing frame or a main game of another class gives null here, and the call does
      // nothing.
      if (auto* scene = frame ? dynamic_cast<CMainGameBase*>(frame->GetMainGame()) : nullptr) scene->StopIdleKick();
    }
    void StoreGameState(const uint8_t* data, size_t length) override { app_.gameData.StoreTableRecord(data, length); }
    void AddSystemText(const std::string& markup) override { app_.AddSystemText(markup); }
    std::array<int32_t, 4> GetLastMessage() override {
      // Four zeros are the answer while notify is null.
      return app_.notify ? app_.notify->Remembered() : std::array<int32_t, 4>{};
    }

   private:
    CZorpApp& app_;
  };

  explicit Hosts(CZorpApp& app) : notify(app), connection(app) {}
  Notify notify;
  Connection connection;
};

// connection and notify receive pointers into *hosts_, so hosts_ has to be declared before both in
// the class: members are initialised in declaration order, whatever the order of this list. The
// reverse order of destruction then also keeps the hosts alive longer than their users.
CZorpApp::CZorpApp()
    : CMahjongApp("zorp", kDefaultPort, 1, 1),
      hosts_(std::make_unique<Hosts>(*this)),
      connection(std::make_unique<CZorpConnection>(&hosts_->connection)),
      notify(std::make_unique<CZorpNotify>(&hosts_->notify)) {
  // Touching the table logic links it in, so it is built before main.
  (void)ZorpTableLogic();
  // Set in the body, when notify has been built. The lambda captures this and asks notify at each
  // call, so the connection gets the present values and not a copy from start-up.
  connection->SetRememberedSource([this] { return notify->Remembered(); });
}

// Defined here because destroying the unique_ptr to Hosts needs the complete class, which only
// this source file has.
CZorpApp::~CZorpApp() = default;

// Each field of the table is overwritten, with 0 passed as the fallback, so values set before this
// call do not survive it.
void CZorpApp::LoadGameSet() {
  const std::string ini = GetGameIniPath();
  for (const GameSetting& s : kGameSet) this->*s.field = platform::IniReadInt(ini, kGameSetSection, s.key, 0);
  // Only read: the player turns recording on in the file, the settings board does not.
  RecordReplay = platform::IniReadInt(ini, "REPLAY", "Record", 0);
}

void CZorpApp::SaveGameSet() {
  const std::string ini = GetGameIniPath();
  for (const GameSetting& s : kGameSet) {
    platform::IniWriteString(ini, kGameSetSection, s.key, FormatText("%d", this->*s.field));
  }
}

// A voice needs two permissions: the sound-effect setting here and the silence setting in
// PlayEffect. With effects off, PlayEffect is not even called.
bool CZorpApp::PlayVoice(const std::string& name) { return IsSoundEffectOn() && PlayEffect(name); }

bool CZorpApp::PlayEffect(const std::string& name) {
  if (IsKeepSilence()) return false;
  // With no player set the result is still true: it tells that the sound was allowed, not that it
  // was heard.
  if (voicePlayer_) voicePlayer_(name);
  return true;
}

void CZorpApp::FillOfflineCommandLine() {
  gameId_ = kOfflineGameId;
  serverHost_ = "127.0.0.1";
  hallValue2_ = 0;
  hallWnd_ = 0;
  hallValue4_ = 1;
  userId_ = 0;
  tableNo_ = 0;
  chairNo_ = 0;
  lookOn_ = 0;
  relaunched_ = 0;
  gameName_ = "国标麻将(测试)";
}

// Start-up ends in one of three ways: a replay sets the player count and posts the start message,
// a networked game returns without posting it, and an offline game builds its table and then posts
// it. Replay is tested first, so it wins when both modes are set.
bool CZorpApp::InitInstance() {
  OnInitHook();
  LoadGameSet();
  // Filled in before the base class's InitInstance, so that the base start-up already finds these
  // values.
  if (IsOfflineMode()) FillOfflineCommandLine();
  if (!CGameApp::InitInstance()) return false;
  if (!CreateMainWnd()) return false;
  // Null when the window factory made a window of another class; the start message is then not
  // posted from here.
  auto* frame = dynamic_cast<CMainFrame*>(GetMainWnd());
  if (IsReplayMode()) {
    table_.SetWord(TableBlock::kPlayerCount, 4);
    if (frame) frame->PostGameInitDone();
    return true;
  }
  if (!IsOfflineMode()) return true;
  BuildOfflineTable();
  // Posted once the table is built: a posted message is handled later from the queue, when the
  // four seats are already filled.
  if (frame) frame->PostGameInitDone();
  return true;
}

void CZorpApp::BuildOfflineTable() {
  tableHeader_.SetWord(TableHeader::kCount, 4);
  table_.SetWord(TableBlock::kPlayerCount, 4);
  room_.SetText(RoomBlock::kAreaName, 64, "测试区");
  room_.SetText(RoomBlock::kAdvertHost, 64, "127.0.0.1");
  room_.SetText(RoomBlock::kNoticeHost, 64, "127.0.0.1");
  room_.SetText(RoomBlock::kRoomName, 64, "测试房间");
  for (int chair = 0; chair < 4; ++chair) {
    UserRecord& u = Seat(chair);
    u.Clear();
    // The four made-up players get the ids 10 to 13, chair by chair.
    u.SetWord(UserRecord::kUserId, kOfflineFirstUser + chair);
    u.SetText(UserRecord::kNickname, UserRecord::kNicknameSize, kOfflineNames[chair]);
    u.SetText(UserRecord::kTitleText, UserRecord::kTitleTextSize, "雀士");
    u.SetWord(UserRecord::kScore, RandomBetween(-500, 2000));
    u.SetWord(UserRecord::kSilver, RandomBetween(1000, 100000));
    u.SetWord(UserRecord::kWon, RandomBetween(0, 300));
    u.SetWord(UserRecord::kLost, RandomBetween(0, 300));
    u.SetWord(UserRecord::kDrawn, RandomBetween(0, 50));
    u.SetWord(UserRecord::kTable, 0);
    u.SetWord(UserRecord::kChair, chair);
  }
  for (int k = 0; k < kOfflineHistoryRows; ++k) {
    // Each row holds four consecutive numbers and lies 100 above the one before: k = 1 gives
    // 1000200 to 1000203.
    const int32_t row[4] = {1000100 + 100 * k, 1000101 + 100 * k, 1000102 + 100 * k, 1000103 + 100 * k};
    AddScoreHistory(row);
  }
  RefreshAdvertBar();
}

bool CZorpApp::CreateMainWnd() {
  // The default window class goes in only when no factory has been set, so an earlier choice by
  // the caller stands.
  if (!mainWndFactory_) SetMainWndClass([](CGameApp& app) { return std::make_unique<CMainFrame>(app); });
  return CGameApp::CreateMainWnd();
}

int CZorpApp::ExitInstance() {
  // The settings are written before the base class begins its own exit, whether or not the
  // settings board was used.
  SaveGameSet();
  return CGameApp::ExitInstance();
}

// ---- replay checkpoints ----------------------------------------------------------------

void CZorpApp::SaveReplayState(std::vector<uint8_t>* out) {
  CGameApp::SaveReplayState(out);
  std::vector<uint8_t> data, view;
  gameData.SaveState(&data);
  // With no view the block stays empty, yet its length of 0 is still written below, because
  // RestoreReplayState expects two lengths.
  if (view_) view_->SaveViewState(&view);
  for (const std::vector<uint8_t>* block : {&data, &view}) {
    // Each block follows its 4-byte little-endian length: 10 bytes of game data and an empty view
    // add 4 + 10 + 4 = 18 bytes.
    platform::AppendLe32(*out, static_cast<uint32_t>(block->size()));
    out->insert(out->end(), block->begin(), block->end());
  }
}

bool CZorpApp::RestoreReplayState(const uint8_t* in, size_t length) {
  std::vector<uint8_t> probe;
  // The base part has no length in front of it, so its size is measured by saving the present
  // state. This finds the blocks only if the checkpoint's base part has that same size.
  CGameApp::SaveReplayState(&probe);
  const size_t base = probe.size();
  if (!in || length < base + 4) return false;
  // The two blocks behind the frame's records, each after its length.
  size_t at = base;
  const uint8_t* blocks[2] = {};
  size_t sizes[2] = {};
  for (int i = 0; i < 2; ++i) {
    // at never passes length, so this unsigned subtraction cannot wrap; the tests here and below
    // keep it that way.
    if (length - at < 4) return false;
    sizes[i] = platform::GetLe32(in + at);
    at += 4;
    // The size is compared with what is left, not added to at first, so a huge stored size cannot
    // overflow the sum.
    if (length - at < sizes[i]) return false;
    blocks[i] = in + at;
    at += sizes[i];
  }
  std::vector<uint8_t> data;
  gameData.SaveState(&data);
  // Leftover bytes, or game data of another size than the present state's, are refused. The base
  // class's restore stands last in the chain, so it runs only when both tests have passed.
  if (at != length || sizes[0] != data.size() || !CGameApp::RestoreReplayState(in, base)) return false;
  // The parts are put back in turn, and a failure here or below does not undo the base part. False
  // therefore does not promise an unchanged state.
  if (!gameData.RestoreState(blocks[0], sizes[0])) return false;
  // An empty view block, as written when there was no view, leaves the present view as it is.
  if (view_ && sizes[1] && !view_->RestoreViewState(blocks[1], sizes[1])) return false;
  return true;
}
