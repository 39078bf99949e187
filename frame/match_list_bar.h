// CMatchListBar ("MatchListBar"): the side bar's top bar in a match. The
// match name, the elapsed match time (or the sign-up count before the
// start), the player's portrait, the own rank over the players still in,
// and the ranking list.
#pragma once

#include <cstdint>
#include <string>

#include "ui/ui_object.h"

class CanvasObject;
class CImageNumberObject;
class CMatchList;
class SpriteObject;

class CMatchListBar : public CUIObject {
 public:
  static constexpr const char* kName = "MatchListBar";
  static constexpr const char* kImage = "SystemMatchListBar";
  static constexpr int kClockTick = 80000001, kPortraitPress = 19840401;
  static constexpr uint32_t kKey = 0xFF00FF;
  static constexpr int kListHeight = 168;

  // 0 when the bar's picture is missing.
  int OnCreate() override;
  int OnEvent(const EventRecord* rec) override;
  void SetBarSize(int width, int height);

  virtual void Layout();
  virtual void RefreshList();
  virtual void PlaceRankDigits();
  virtual void DrawMatchName();
  virtual void DrawPortrait();
  virtual void StartClock();
  virtual void StopClock();
  virtual void ResumeClock();
  virtual void UpdateClock();
  virtual void SetSignUpCount(int count);

  // The clock's text for the elapsed seconds; hand: the own hand count + 1,
  // or 0 without a record of the own player.
  static std::string ClockText(uint32_t seconds, int hand);
  // The title's character width for a name of n bytes on a w-pixel canvas.
  static int TitleCharWidth(int canvasWidth, int bytes);

  CMatchList* GetList() const { return list_; }
  CanvasObject* GetTextCanvas() const { return text_; }
  CImageNumberObject* GetRankDigits() const { return rank_; }
  uint32_t Elapsed() const { return elapsed_; }
  bool ClockRunning() const { return clock_ != 0; }

 private:
  // The own rank and the players still in, from the application's list.
  void Standing(int* rank, int* remaining, int* status);

  CMatchList* list_ = nullptr;
  CImageNumberObject* rank_ = nullptr;
  CImageNumberObject* rest_ = nullptr;
  SpriteObject* division_ = nullptr;
  CanvasObject* portrait_ = nullptr;
  CanvasObject* title_ = nullptr;
  CanvasObject* text_ = nullptr;
  uint64_t clock_ = 0;
  uint32_t elapsed_ = 0;
  int width_ = 0, height_ = 0;
};
