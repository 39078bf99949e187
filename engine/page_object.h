// CPageObject: the base of the frame and table pages, a rectangle and three
// hooks. The host window lays the root page out after the engine starts and
// after every resize, and hands it every copy-data record it receives.
#pragma once

#include "engine/game_object.h"

struct CopyData;

class CPageObject : public GameObject {
 public:
  CPageObject() = default;
  ~CPageObject() override = default;

  // Called after every SetRect, also when the rectangle did not change.
  virtual int OnLayout() { return 0; }
  // The game frame calls it once the table's start data were accepted.
  virtual int OnGameDataReady() { return 0; }
  virtual int OnCopyData(const CopyData* data) {
    (void)data;
    return 0;
  }
  // Stores the rectangle, then lays out; the layout's result.
  virtual int SetRect(const PageRect* rect);
  virtual PageRect* GetRect(PageRect* out);

 private:
  PageRect rect_;
};
