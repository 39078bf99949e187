// CMahjongApp: the application of a mahjong game on the frame's
// application: a few hooks the game fills and the sound path, silent while
// the player keeps silence.
#pragma once

#include "session/game_app.h"

class CMahjongData;

class CMahjongApp : public CGameApp {
 public:
  CMahjongApp(const std::string& codeName, int defaultPort, int versionMajor, int versionMinor)
      : CGameApp(codeName, defaultPort, versionMajor, versionMinor) {}

  bool InitInstance() override;
  int ExitInstance() override { return CGameApp::ExitInstance(); }
  void PlaySystemSound(int id) override;

  // The network went away under a running bout (offered to the game; the
  // table view resets and the player is sent back to the hall).
  virtual void OnNetworkBroken();
  virtual int IsRejectKanPaiAsk() { return 0; }
  virtual int GetReserved32() { return 32; }
  virtual CMahjongData* GetTableData() { return nullptr; }

  // How a system sound is played (the music module once the view is up).
  void SetSoundPlayer(std::function<void(int)> player) { soundPlayer_ = std::move(player); }
  // Hooks of the table view the application calls when the network breaks.
  void SetNetworkBrokenHandler(std::function<void()> handler) { networkBroken_ = std::move(handler); }

 protected:
  virtual void OnInitHook() {}

 private:
  std::function<void(int)> soundPlayer_;
  std::function<void()> networkBroken_;
};
