// CUserListBar ("UserListBar"): the side bar's user list: the column header,
// the list of rows clipped to the bar, and the vertical scroll bar that, with
// the wheel and its arrows, scrolls the list a row at a time.
#pragma once

#include <vector>

#include "frame/user_list.h"

class CSkinScrollBar;

class CUserListBar : public CUIObject {
 public:
  static constexpr const char* kName = "UserListBar";
  static constexpr const char* kHeaderImage = "SystemUserListBar";
  static constexpr const char* kDivideImage = "SystemDivide";

  ~CUserListBar() override = default;
  int OnCreate() override;
  int OnEvent(const EventRecord* rec) override;

  virtual void CreateParts();
  // Places the bar over the rectangle (view coordinates) and lays it out.
  virtual void Layout(int left, int top, int right, int bottom);
  virtual int AddColumn(int kind, int width, const char* title, int a, int b, int c);
  virtual void RefreshUsers();
  virtual void DrawFrame();
  virtual int GetRowCount();
  virtual void ScrollUp();
  virtual void ScrollDown();
  // The list's top for a scroll position (pixels from its first row).
  virtual void ScrollTo(double position);

  CUserList* GetList() const { return list_; }
  CSkinScrollBar* GetScrollBar() const { return vbar_; }
  CanvasObject* GetHeader() const { return header_; }
  int GetTotalWidth() const { return totalWidth_; }
  double GetScrollPosition() const { return position_; }

 private:
  // The list's visible height: the bar less its header.
  int VisibleHeight() const { return bottom_ - top_ - headerHeight_; }
  void PlaceList();
  void SetScroll(double position);

  CanvasObject* header_ = nullptr;
  CSkinScrollBar* vbar_ = nullptr;
  CUserList* list_ = nullptr;
  std::vector<UserListColumn> columns_;
  int totalWidth_ = 0;
  int headerHeight_ = 0;
  int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  double position_ = 0;
};
