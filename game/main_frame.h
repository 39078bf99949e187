// CMainFrame: the game's main window, the frame window with the one-button
// bar the game keeps beside the scene.
#pragma once

#include "frame/game_frame_wnd.h"

class CMainFrame : public CGameFrameWnd {
 public:
  // The bar beside the scene: one button "IDC_TOP" (id 1046), 6 x 6 at 0,0.
  struct DialogBar {
    int id = 141;
    int buttonId = 1046;
    bool created = false;
  };

  explicit CMainFrame(CGameApp& app) : CGameFrameWnd(app) {}

  bool CreateFrame(const std::string& caption, GameFrameLink* frame) override;
  virtual DialogBar* GetDialogBar() { return &dialogBar; }
  // Posts the start message to the own window (the offline start-up roads).
  void PostGameInitDone();

  DialogBar dialogBar;
};
