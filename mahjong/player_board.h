// CPlayerBoard: the name board of one seat, a framed plate with the player's
// character picture and nickname at the table edge of its seat (turned on
// the side seats). Its parts follow the plate: the banker's two dice, a
// badge that shows the match rank or blinks as the auto-play and offline
// mark, and the flower count; the ready mark sits inside the table. The
// table view drives the board; the board talks back only through events.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "mahjong/card_geometry.h"
#include "ui/ui_object.h"

class CanvasObject;
class CImageNumberObject;
class SpriteObject;

// The parts follow the plate's turns, updates, sizes, depth and moves, but
// are shown and hidden on their own.
inline constexpr uint32_t LINK_BOARD_PART = 0x180A2;

// What a board shows of the player on a chair.
struct BoardSeat {
  int32_t userId = 0;  // 0: nobody sits there
  std::string nickname;
  int32_t characterId = 0;
  int rankLevel = -1;  // the match rank; -1 outside a match
  bool female = false;  // the seat record's gender word: the seat speaks with the female voice
};

class CPlayerBoard : public CUIObject {
 public:
  static constexpr double kDepth = 1000.0;
  static constexpr double kAnimationDepth = 10000.0;
  static constexpr int kEnterEvent = 80000001;
  static constexpr int kLeaveEvent = 80000002;

  CPlayerBoard();
  ~CPlayerBoard() override;

  int OnCreate() override { return 1; }
  int OnEvent(const EventRecord* rec) override;

  virtual void Create(int seatPosition);
  virtual void Refresh();
  // A chair outside the table is ignored.
  virtual void SetPlayer(int chair);
  virtual void ClearPlayer();
  virtual void ShowReady();
  virtual void PlayAnimation(const char* imageName);
  virtual void ShowBankerDice(const int dice[2]);
  virtual void HideDice();
  virtual void HideReady();
  virtual void HideAnimation();
  virtual void ShowOffline(int on);
  virtual int IsOffline() { return offline_; }
  virtual void PlaceBySeat();
  virtual void CalcPosition();
  virtual void AddFlower();
  virtual void SetSeatPosition(int position) { seat_ = position; }
  virtual void SetDisplayValue(int value);
  virtual void Redraw() { Refresh(); }
  virtual void ResetRound();
  virtual void HideRankBadge();
  virtual void ShowAutoPlay(int on);
  virtual void ShowFlowerFlag();
  // Fewer than 10 bytes whole; longer: the first 8 bytes (7 when the 8th
  // would halve a character) and "..".
  virtual std::string ShortenName(const std::string& text);

  // Where the board reads its player (the application's seats unless set),
  // the table's geometry (the view's) and the chair count.
  void SetSeatSource(std::function<BoardSeat(int)> source) { seats_ = std::move(source); }
  void SetGeometrySource(std::function<TableGeometry()> source) { geometry_ = std::move(source); }
  void SetChairCount(int n) { chairs_ = n; }

  int Chair() const { return chair_; }
  int SeatPosition() const { return seat_; }
  int FlowerCount() const { return flowers_; }
  int Marked() const { return marked_; }
  int Hovered() const { return hover_; }
  // The nickname as the plate shows it now ("" while empty).
  const std::string& ShownName() const { return shownName_; }
  CanvasObject* Plate() const { return body_; }
  CanvasObject* DiceCanvas() const { return dice_; }
  SpriteObject* Badge() const { return badge_; }
  SpriteObject* Animation() const { return animation_; }
  CImageNumberObject* FlowerDigits() const { return flowerDigits_; }

 protected:
  // How often the indicator blinks (-1: without end).
  virtual int BlinkCount() { return -1; }
  // The plate's frame: 1 marked, 2 hovered, else 0.
  virtual int PlateFrame();
  BoardSeat Seat() const;
  TableGeometry Geometry() const;
  int ChairCount() const { return chairs_; }
  void ShowIndicator(const char* imageName);
  // Back to the rank badge, or hidden without one.
  void RestoreBadge();
  void MovePlate(int x, int y, double angle);

 private:
  void Subscribe();

  int chair_ = -1;
  int seat_ = -1;
  int flowers_ = 0;
  int hover_ = 0;
  int offline_ = 0;
  int marked_ = 0;
  int chairs_ = 4;
  std::string shownName_;
  CImageNumberObject* flowerDigits_ = nullptr;
  SpriteObject* badge_ = nullptr;
  SpriteObject* animation_ = nullptr;
  CanvasObject* dice_ = nullptr;
  CanvasObject* body_ = nullptr;
  std::function<BoardSeat(int)> seats_;
  std::function<TableGeometry()> geometry_;
};

// The board's seat as the application keeps it.
BoardSeat ApplicationSeat(int chair);
