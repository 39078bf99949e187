// COperateBar ("OpereateBar", the name as the other side spells it): a bar
// of three buttons the side bar can host above the others. The frame never
// makes one; a game that does fills its button places.
#pragma once

#include <array>

#include "ui/ui_object.h"

class CButtonObject;

class COperateBar : public CUIObject {
 public:
  static constexpr const char* kName = "OpereateBar";
  static constexpr const char* kImage = "SystemOperateBar";

  // 0 when the bar's picture is missing.
  int OnCreate() override;
  // The three buttons evenly spread over the bar; nothing while the first
  // place is empty.
  virtual void Layout();
  void SetButton(int place, CButtonObject* button);

 private:
  std::array<CButtonObject*, 3> buttons_{};
};
