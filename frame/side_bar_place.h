// CSideBarPlace: the side bar's place ("SubSystem") until a game brings its
// own side bar: a shaded felt panel over its rectangle with the user list at
// its top, refreshed whenever the players or the onlookers change.
#pragma once

#include "engine/page_object.h"

class CanvasObject;
class CUserListBar;

class CSideBarPlace : public CPageObject {
 public:
  static constexpr uint32_t kShade = 0x1E3A14;  // COLORREF, a dark felt
  // Rows the user list shows before it scrolls.
  static constexpr int kVisibleRows = 6;

  int OnCreate() override;
  int OnLayout() override;
  int OnEvent(const EventRecord* rec) override;
  int OnGameDataReady() override;
  CUserListBar* GetUserListBar() const { return users_; }

 private:
  CanvasObject* panel_ = nullptr;
  CUserListBar* users_ = nullptr;
};
