// CMatchList: the ranking list of the match list bar, a rich-text view of
// CMatchListItem rows. A left press on a row asks the server for the
// player's details; a right press opens the row's menu: "查看详细",
// "呼叫玩家" (only for a player at this table) and "复制玩家名".
#pragma once

#include "ui/rich_text_object.h"

class CanvasObject;
class CMatchListItem;
class CTextButtonObject;

class CMatchList : public CRichTextObject {
 public:
  static constexpr uint32_t kMenuKey = 0xFFFFFF, kMenuBorder = 0xE7BFC8;
  static constexpr int kMenuWidth = 102, kMenuHeight = 92, kMenuItemTop = 16, kMenuItemStep = 30;
  static constexpr const char* kCallButtonName = "BTN_MATCH_LIST_POPMENU_CALLPLAYER";

  void Clear() override;
  int OnEvent(const EventRecord* rec) override;
  // Made once, when the bar creates the list.
  virtual void ShowPopupMenu();
  virtual void ResetFont();
  virtual void SelectItem(CMatchListItem* row);
  virtual void PlacePopupMenu(bool show);

  CMatchListItem* GetSelected() const { return selected_; }
  CanvasObject* GetMenu() const { return menu_; }
  CTextButtonObject* GetCallButton() const { return call_; }

 protected:
  // What the rows' commands ask of the session; the defaults go through
  // the application's connection.
  virtual void RequestDetails(int32_t userId);
  virtual void CallPlayer(int32_t userId);
  virtual bool IsAtThisTable(int32_t userId);

 private:
  CMatchListItem* selected_ = nullptr;
  CanvasObject* menu_ = nullptr;
  CTextButtonObject* call_ = nullptr;
};
