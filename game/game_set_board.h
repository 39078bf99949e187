// CGameSetBoard: the settings board. Five check boxes with their labels
// (quick catch, background music, sound effects, keep silent, reject
// look-at-cards requests) over the game's [GAMESET] settings; a press on a
// label toggles its box with the sound boxes and "keep silent" coupled, OK
// writes the boxes into the application, tells "MainGame" and saves, cancel
// and close put the boxes back.
#pragma once

#include <array>
#include <memory>

#include "game/settings_board_model.h"
#include "ui/ui_object.h"

class CButtonObject;
class CCheckBoxObject;
class CZorpApp;
class SpriteObject;

class CGameSetBoard : public CUIObject {
 public:
  static constexpr double kDepth = 80000.0;
  static constexpr int kRows = 5;

  explicit CGameSetBoard(CZorpApp* app) : app_(app) {}
  ~CGameSetBoard() override = default;

  int OnCreate() override;
  int OnEvent(const EventRecord* rec) override;
  // Copies the boxes into the settings, tells the table, saves.
  virtual void Apply();

  // The box of row k (0 quick catch, 1 music, 2 effects, 3 silent, 4 reject).
  CCheckBoxObject* Box(int row) const { return row >= 0 && row < kRows ? boxes_[static_cast<size_t>(row)] : nullptr; }
  SceneObject* Label(int row) const { return row >= 0 && row < kRows ? labels_[static_cast<size_t>(row)] : nullptr; }
  CButtonObject* OkButton() const { return ok_; }
  CButtonObject* CancelButton() const { return cancel_; }
  CButtonObject* CloseButton() const { return close_; }
  SpriteObject* BodySprite() const { return body_; }
  GameSetValues BoxValues() const;

 private:
  GameSetValues Settings() const;
  void ShowBoxes(const GameSetValues& v);

  CZorpApp* app_;
  std::unique_ptr<SettingsBoardModel> model_;
  SpriteObject* body_ = nullptr;
  std::array<CCheckBoxObject*, kRows> boxes_{};
  std::array<SceneObject*, kRows> labels_{};
  CButtonObject* ok_ = nullptr;
  CButtonObject* cancel_ = nullptr;
  CButtonObject* close_ = nullptr;
};
