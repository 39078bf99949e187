// CZorpFrame: this game's "GameFrame" scene. It loads the game's skin and
// sound packs and creates the two views: the mahjong side bar and the
// game's table view CZorpView.
#pragma once

#include "mahjong/mahjong_frame.h"

class CZorpApp;

class CZorpFrame : public CMahjongFrame {
 public:
  // The packs under the program's skins/ folder, in loading order.
  static const char* const kPacks[];
  static const int kPackCount;

  explicit CZorpFrame(CZorpApp& app) : app_(app) {}

  void LoadResourcePacks() override;
  void CreateViews() override;

 private:
  CZorpApp& app_;
};
