/*
 * Marks the button bar as created only once the base window exists, and posts the start message to
 * itself.
 */
#include "game/main_frame.h"

#include "platform/pump.h"

bool CMainFrame::CreateFrame(const std::string& caption, GameFrameLink* frame) {
  if (!CGameFrameWnd::CreateFrame(caption, frame)) return false;
  dialogBar.created = true;
  return true;
}

void CMainFrame::PostGameInitDone() { platform::PostWindowMessage(GetPumpHandle(), WM_GAME_INIT_DONE, 0, 0); }
