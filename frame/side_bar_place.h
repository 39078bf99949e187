// CSideBarPlace: the side bar's place ("SubSystem") until a game brings its
// own: a shaded felt panel over its rectangle.
#pragma once

#include "engine/page_object.h"

class CanvasObject;

class CSideBarPlace : public CPageObject {
 public:
  static constexpr uint32_t kShade = 0x1E3A14;  // COLORREF, a dark felt
  int OnLayout() override;

 private:
  CanvasObject* panel_ = nullptr;
};
