// CUserListBar ("UserListBar"): the side bar's user list: the column header,
// the list of rows clipped to the bar, the vertical scroll bar that, with the
// wheel and its arrows, scrolls the list a row at a time, and the horizontal
// one that moves the rows and the header sideways together, 10 pixels an
// arrow step. A room that hides its table numbers shows no bars.
#pragma once

#include <vector>

#include "frame/user_list.h"

class CSkinScrollBar;

class CUserListBar : public CUIObject {
 public:
  static constexpr const char* kName = "UserListBar";
  static constexpr const char* kHeaderImage = "SystemUserListBar";
  static constexpr const char* kDivideImage = "SystemDivide";
  static constexpr const char* kCornerImage = "滚动角";
  static constexpr int kSideStep = 10;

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
  virtual void ScrollLeft();
  virtual void ScrollRight();
  virtual void ScrollUp();
  virtual void ScrollDown();
  // The list's top for a scroll position (pixels from its first row).
  virtual void ScrollTo(double position);
  // The list's and the header's left for a sideways position.
  virtual void ScrollSideways(double position);

  CUserList* GetList() const { return list_; }
  CSkinScrollBar* GetScrollBar() const { return vbar_; }
  CSkinScrollBar* GetSideScrollBar() const { return hbar_; }
  CanvasObject* GetHeader() const { return header_; }
  CanvasObject* GetHeaderStrip() const { return strip_; }
  CanvasObject* GetCorner() const { return corner_; }
  int GetTotalWidth() const { return totalWidth_; }
  double GetScrollPosition() const { return position_; }
  double GetSidePosition() const { return side_; }

 protected:
  // The column titles' font weight; a game may make them bold.
  virtual int TitleWeight() { return kTitleWeight; }
  static constexpr int kTitleWeight = 400;

 private:
  // The bars' widths as the layout counts them: none in a room that hides
  // its table numbers.
  int VertBarWidth() const;
  int HorzBarHeight() const;
  // The list's visible height: the bar less its header and the lower bar.
  int VisibleHeight() const { return bottom_ - top_ - headerHeight_ - HorzBarHeight(); }
  void PlaceList();
  void SetScroll(double position);
  // Sideways: the position kept within the span, the bar told with that page.
  void SetSideScroll(double position, double page);
  bool BarsHidden() const;

  CanvasObject* header_ = nullptr;
  CanvasObject* strip_ = nullptr;
  CanvasObject* corner_ = nullptr;
  CSkinScrollBar* vbar_ = nullptr;
  CSkinScrollBar* hbar_ = nullptr;
  CUserList* list_ = nullptr;
  std::vector<UserListColumn> columns_;
  int totalWidth_ = 0;
  int headerHeight_ = 0;
  int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  double position_ = 0;
  double side_ = 0;
};
