// CUserList: the rows of the side bar's user list, the seated players first
// and then the onlookers, with hover and selection, the context menu and its
// commands (details, call the player, copy the name, allow or forbid an
// onlooker to see this player's tiles), and the set of allowed onlookers.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "session/game_records.h"
#include "ui/ui_object.h"

class CanvasObject;
class CPopupMenu;

// A column of the list: what a row shows in it, its width and title.
struct UserListColumn {
  int kind = 0;
  int width = 0;
  const char* title = "";
  int a = 0, b = 0, c = 0;
};

// One row: a copy of the user's record (user id 0: a filler row), its look
// (1 or 2, alternating), a second mark and the hover mark.
struct UserListRow {
  UserRecord user;
  int look = 1;
  int mark = 0;
  int hover = 0;
};

class CUserList : public CUIObject {
 public:
  static constexpr const char* kRowImage = "UserListBlock";
  static constexpr const char* kLookOnImage = "bit_LookOn";
  // The list's private codes: its input and the menu's commands.
  enum Code {
    kLeftDown = 1051, kRightDown = 1052, kCopyName = 1053, kHideMenu = 1054, kDetails = 1055, kCallPlayer = 1056,
    kMouseLeave = 1058, kMenuInert = 1059, kMouseMove = 1060, kToggleWatch = 1061,
  };
  // The menu's entries, in order.
  enum MenuItem { kItemName, kItemDetails, kItemSilver, kItemScore, kItemTitle, kItemWatch, kItemCall, kItemCopy };

  ~CUserList() override = default;
  int OnEvent(const EventRecord* rec) override;

  virtual void Create(int width, int height);
  virtual void CreateMenu();
  virtual void SelectRow(int index);
  virtual void ShowMenu(int show, int x, int y);
  virtual void ClearRows();
  virtual void SetColumns(const std::vector<UserListColumn>* columns) { columns_ = columns; }
  virtual int AddRow(const UserListRow& row);
  virtual void RedrawAll();
  virtual void DrawRow(int index);
  void Resize(double w, double h) override;
  virtual int RowAtPoint(int x, int y);
  std::string GetRowName(int i) const;
  int32_t GetRowUserId(int i) const;
  int32_t GetRowCharacter(int i) const;
  int32_t GetRowSilver(int i) const;
  int32_t GetRowScore(int i) const;
  std::string GetRowTitle(int i) const;

  bool IsWatchAllowed(int32_t userId) const { return watchers_.count(userId) != 0; }
  void ForgetWatcher(const UserRecord* user);
  void ClearWatchers() { watchers_.clear(); }

  // The requests the menu sends (the game-server connection); true when the
  // server took them.
  virtual bool SendCallPlayer(int32_t userId, int32_t chair);
  virtual bool SendWatchPermission(int32_t userId, int32_t allow);
  // The user's card: the frame's statistics panel or the hall's card.
  virtual void OpenUserCard(int32_t userId);

  static int RowHeight(GameObject* any);
  int GetRowCount() const { return static_cast<int>(rows_.size()); }
  const UserListRow* Row(int i) const { return i >= 0 && i < GetRowCount() ? &rows_[static_cast<size_t>(i)] : nullptr; }
  int GetHovered() const { return hovered_; }
  int GetSelected() const { return selected_; }
  CPopupMenu* GetMenu() const { return menu_; }
  CanvasObject* GetCanvas() const { return canvas_; }

 private:
  void HideMenu();
  void Mark(int index, int on);

  CPopupMenu* menu_ = nullptr;
  const std::vector<UserListColumn>* columns_ = nullptr;
  std::vector<UserListRow> rows_;
  int hovered_ = -1;
  int selected_ = -1;
  std::set<int32_t> watchers_;
  CanvasObject* canvas_ = nullptr;
};
