// CZorpApp: this game's application. It owns the connection, the dispatcher
// and the game data, keeps the player's settings of the game ini
// ([GAMESET]), starts the program as the hall starts it (or on a made-up
// table when it runs offline) and creates the main window.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/zorp_connection.h"
#include "game/zorp_game_data.h"
#include "game/zorp_notify.h"
#include "mahjong/mahjong_app.h"

class CZorpApp : public CMahjongApp {
 public:
  static constexpr int kDefaultPort = 21464;
  static constexpr int kOfflineGameId = 30;
  static constexpr int kOfflineHistoryRows = 100;

  CZorpApp();
  ~CZorpApp() override;

  bool InitInstance() override;
  int ExitInstance() override;
  bool CreateMainWnd() override;
  int GetChairCount() override { return 4; }
  GameNotifyLink* GetNotify() override { return notify.get(); }
  GameServerLink* GetConnection() override { return connection.get(); }
  bool IsQuickCatch() override { return QuickCatch != 0; }
  void* GetTableInfoBuffer() override { return gameData.tableInfo.data(); }
  void* GetGameStateBuffer() override { return gameData.tableRecord.data(); }
  int32_t GetExitRequestCount() override { return gameData.exitRequestCount; }
  uint32_t GetExitRequestTick() override { return gameData.exitRequestTick; }
  bool IsKeepSilence() override { return KeepSilence != 0; }
  // Bouts are recorded only when the game ini asks for it ([REPLAY] Record=1).
  bool IsRecordReplay() override { return RecordReplay != 0; }
  int IsRejectKanPaiAsk() override { return RejectKanPaiAsk; }
  int GetReserved32() override { return 32; }
  CMahjongData* GetTableData() override { return &gameData; }
  // The frame's records, then the game data and the table view's tiles.
  void SaveReplayState(std::vector<uint8_t>* out) override;
  bool RestoreReplayState(const uint8_t* in, size_t length) override;
  CZorpGameData* GetGameData() { return &gameData; }
  virtual bool IsSoundEffectOn() { return SoundEffect != 0; }

  // The settings of the game ini.
  void LoadGameSet();
  void SaveGameSet();

  // A voice by name: played only while sound effects are on and the player
  // does not keep silence. False when it was held back.
  bool PlayVoice(const std::string& name);
  // A sound effect by name: held back (false) only while keeping silence.
  bool PlayEffect(const std::string& name);
  // Where voices and effects go (the music module of the running engine).
  void SetVoicePlayer(std::function<void(const std::string&)> player) { voicePlayer_ = std::move(player); }
  // The table view the dispatcher hands play notifications to.
  void SetMainGameView(MahjongViewLink* view) { view_ = view; }
  MahjongViewLink* GetMainGameView() const { return view_; }

  // Fills the records of a made-up table of four (offline test mode).
  void BuildOfflineTable();

  int32_t QuickCatch = 0;
  int32_t BKMusic = 0;
  int32_t SoundEffect = 0;
  int32_t BKVolume = 0;
  int32_t SoundVolume = 0;
  int32_t KeepSilence = 0;
  int32_t RejectKanPaiAsk = 0;
  int32_t RecordReplay = 0;
  // The replay the program was started to play (replay mode), and the
  // record it opens at (0: the first, -1: the last).
  std::string replayFile;
  int replayStep = 0;

 private:
  class Hosts;
  std::unique_ptr<Hosts> hosts_;

 public:
  std::unique_ptr<CZorpConnection> connection;
  std::unique_ptr<CZorpNotify> notify;
  CZorpGameData gameData;

 private:
  void FillOfflineCommandLine();
  std::function<void(const std::string&)> voicePlayer_;
  MahjongViewLink* view_ = nullptr;
};
