#include "game/zorp_app.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "game/main_frame.h"
#include "game/zorp_tables.h"
#include "platform/ini.h"
#include "rules/random.h"
#include "session/format_text.h"

namespace {

// The settings of [GAMESET], in the order they are read and written.
struct GameSetting {
  const char* key;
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
    int32_t GetUserOption(int32_t userId) override { return app_.GetUserOption(userId); }
    void OnAppGameResult(const uint8_t* record, size_t length) override { app_.OnGameResult(record, length); }
    bool IsMatch() override { return app_.IsMatch(); }
    std::string GetPlayerDisplayName(int chair) override { return app_.GetPlayerDisplayName(chair); }

   private:
    CZorpApp& app_;
  };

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
      if (!own) return false;
      *flags = own->Flags();
      return true;
    }
    bool MakeOwnPlayerBlock(std::array<uint8_t, 136>* block) override {
      UserRecord* own = app_.FindUserRecord(app_.GetUserID());
      if (!own) return false;
      PlayerBlock b;
      app_.MakePlayerBlock(b, *own);
      std::memcpy(block->data(), b.bytes.data(), block->size());
      return true;
    }
    int32_t GetOwnSilver() override {
      UserRecord* own = app_.FindUserRecord(app_.GetUserID());
      return own ? own->Silver() : 0;
    }
    bool IsSafeBoxEnabled() override { return app_.IsSafeBoxEnabled(); }
    void UpdatePlayersFromList(const uint8_t* data, size_t length) override { app_.UpdatePlayersFromList(data, length); }
    void OnEnterGameIdle(const uint8_t*, size_t) override { app_.OnEnterGameIdle(); }
    void OnEnterGameRunning(const uint8_t*, size_t) override { app_.OnEnterGameRunning(); }
    void OnEnterGameRestored(const uint8_t*, size_t) override { app_.OnEnterGameRestored(); }
    void OnSilverTooLow(const uint8_t* data, size_t length) override { app_.OnSilverTooLow(data, length); }
    void OnSilverTooHigh(const uint8_t* data, size_t length) override { app_.OnSilverTooHigh(data, length); }
    void StoreTableInfo(const uint8_t* data, size_t length) override {
      app_.gameData.tableInfo.fill(0);
      std::memcpy(app_.gameData.tableInfo.data(), data, std::min(length, app_.gameData.tableInfo.size()));
    }
    void StoreGameState(const uint8_t* data, size_t length) override { app_.gameData.StoreTableRecord(data, length); }
    void AddSystemText(const std::string& markup) override { app_.AddSystemText(markup); }
    std::array<int32_t, 4> GetLastMessage() override {
      return app_.notify ? app_.notify->Remembered() : std::array<int32_t, 4>{};
    }

   private:
    CZorpApp& app_;
  };

  explicit Hosts(CZorpApp& app) : notify(app), connection(app) {}
  Notify notify;
  Connection connection;
};

CZorpApp::CZorpApp()
    : CMahjongApp("zorp", kDefaultPort, 1, 1),
      hosts_(std::make_unique<Hosts>(*this)),
      connection(std::make_unique<CZorpConnection>(&hosts_->connection)),
      notify(std::make_unique<CZorpNotify>(&hosts_->notify)) {
  // Touching the table logic links it in, so it is built before main.
  (void)ZorpTableLogic();
  connection->SetRememberedSource([this] { return notify->Remembered(); });
}

CZorpApp::~CZorpApp() = default;

void CZorpApp::LoadGameSet() {
  const std::string ini = GetGameIniPath();
  for (const GameSetting& s : kGameSet) this->*s.field = platform::IniReadInt(ini, kGameSetSection, s.key, 0);
}

void CZorpApp::SaveGameSet() {
  const std::string ini = GetGameIniPath();
  for (const GameSetting& s : kGameSet) {
    platform::IniWriteString(ini, kGameSetSection, s.key, FormatText("%d", this->*s.field));
  }
}

bool CZorpApp::PlayVoice(const std::string& name) {
  if (!IsSoundEffectOn() || IsKeepSilence()) return false;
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

bool CZorpApp::InitInstance() {
  OnInitHook();
  LoadGameSet();
  if (IsOfflineMode()) FillOfflineCommandLine();
  if (!CGameApp::InitInstance()) return false;
  if (!CreateMainWnd()) return false;
  auto* frame = dynamic_cast<CMainFrame*>(GetMainWnd());
  if (IsReplayMode()) {
    table_.SetWord(TableBlock::kPlayerCount, 4);
    if (frame) frame->PostGameInitDone();
    return true;
  }
  if (!IsOfflineMode()) return true;
  BuildOfflineTable();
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
    const int32_t row[4] = {1000100 + 100 * k, 1000101 + 100 * k, 1000102 + 100 * k, 1000103 + 100 * k};
    AddScoreHistory(row);
  }
  RefreshAdvertBar();
}

bool CZorpApp::CreateMainWnd() {
  if (!mainWndFactory_) SetMainWndClass([](CGameApp& app) { return std::make_unique<CMainFrame>(app); });
  return CGameApp::CreateMainWnd();
}

int CZorpApp::ExitInstance() {
  SaveGameSet();
  return CGameApp::ExitInstance();
}
