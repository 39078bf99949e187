/*
 * Runs the game's hook before the base start-up, and on a broken network lets the view's handler
 * act before the leave notice is shown.
 */
#include "mahjong/mahjong_app.h"

#include "session/platform_settings.h"

bool CMahjongApp::InitInstance() {
  OnInitHook();
  return CGameApp::InitInstance();
}

void CMahjongApp::PlaySystemSound(int id) {
  if (IsKeepSilence()) return;
  if (soundPlayer_) soundPlayer_(id);
  else PlaySoundResource(id, kSoundAsync);
}

void CMahjongApp::OnNetworkBroken() {
  if (IsOfflineMode()) return;
  if (networkBroken_) networkBroken_();
  SetReconnectOnExit(1);
  ShowLeaveNotice("您的网络出现了异常，请重新登录大厅。", 10, 0, "");
}
