// CInputHistoryList: the drop-down list of the amounts entered before, under
// an amount input. A menu whose entries can also be taken out again by text.
#pragma once

#include "ui/menu_object.h"

class CInputHistoryList : public CMenuObject {
 public:
  // Removes the first entry with exactly that text and lays the list out
  // again; false when there is none.
  virtual bool RemoveItem(const char* text);
};
