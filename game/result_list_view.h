// CResultListView: a list of the result board. A pressed row is selected
// (a second press deselects it); a player row also asks the board named
// "GameResult" to show that player's header and fans.
#pragma once

#include "frame/skin_list_box.h"

class CResultListItem;

class CResultListView : public CSkinListBox {
 public:
  int OnEvent(const EventRecord* rec) override;
  CResultListItem* ResultRowAt(int index);
};
