// CMenuItemObject: one entry of a pop-up menu, a text button whose hover look
// is bold with a tinted, framed background.
#pragma once

#include "ui/text_button_object.h"

class CMenuItemObject : public CTextButtonObject {
 public:
  CMenuItemObject() = default;
  ~CMenuItemObject() override = default;

  void DrawState(int state) override;

  CMenuItemObject* GetNext() const { return next_; }
  void SetNext(CMenuItemObject* next) { next_ = next; }

 private:
  CMenuItemObject* next_ = nullptr;  // the following entry of the menu
};
