// CGameResultBoard ("GameResult"): the board at the end of a hand. A header
// with one chair's picture, name and hu or draw icon, that chair's fan list
// with its total, the four players' silver and score changes with their part
// in the hand, and the next hand's deposit. A click on a player row shows
// that player's header and fans. The close button tells "MainGame".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "game/result_board_model.h"
#include "ui/ui_object.h"

class CanvasObject;
class CButtonObject;
class CImageNumberObject;
class CResultListView;

class CGameResultBoard : public CUIObject {
 public:
  static constexpr double kDepth = 60000.0;

  // Where the board takes the players' names, pictures and the own chair;
  // the application's when not set.
  struct Players {
    std::function<std::string(int chair)> name;
    std::function<int(int chair)> character;
    std::function<int()> ownChair;
  };

  CGameResultBoard() = default;
  ~CGameResultBoard() override = default;

  int GetObjectType() override { return 4; }
  int OnCreate() override;
  int OnEvent(const EventRecord* rec) override;

  void SetPlayers(Players players) { players_ = std::move(players); }
  // Takes a finished hand's result record and fills the board; the caller
  // shows it.
  void SetResult(const uint8_t* record, size_t length);

  const ResultBoardModel& Model() const { return model_; }
  CResultListView* PlayerList() const { return playerList_; }
  CResultListView* FanList() const { return fanList_; }
  CButtonObject* CloseButton() const { return close_; }
  std::string GetFanName(int index) const { return model_.FanName(index); }

 private:
  void CreateDepositDigits();
  void CreateFanList();
  void CreatePlayerList();
  void CreateCloseButton();
  void FillHeader();
  void FillFanList();
  void FillPlayerList();
  void MarkShownChair();
  void ClearFanRows();
  void DrawFanTotal();
  CanvasObject* Canvas(int w, int h, double x, double y);
  std::string PlayerName(int chair) const;

  ResultBoardModel model_;
  Players players_;
  CImageNumberObject* digits_ = nullptr;
  CanvasObject* background_ = nullptr;
  CanvasObject* header_ = nullptr;
  CanvasObject* fanCanvas_ = nullptr;
  CanvasObject* playerCanvas_ = nullptr;
  CanvasObject* depositCanvas_ = nullptr;
  CResultListView* playerList_ = nullptr;
  CResultListView* fanList_ = nullptr;
  CButtonObject* close_ = nullptr;
};
