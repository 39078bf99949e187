// CSplitterBar ("SplitterBar"): the thin divider between the table and the
// side bar. Its arrow folds and unfolds the side bar through the frame.
#pragma once

#include "ui/ui_object.h"

class CanvasObject;

class CSplitterBar : public CUIObject {
 public:
  static constexpr const char* kBodyImage = "左右分隔条_bg";
  static constexpr const char* kArrowFolded = "箭头左";
  static constexpr const char* kArrowUnfolded = "箭头右";
  // The arrow's input as the bar's own codes.
  enum Code { kArrowEnter = 80000002, kArrowLeave = 80000003, kArrowPress = 80000004 };

  int OnCreate() override;
  int OnEvent(const EventRecord* rec) override;
  virtual void Layout();
  virtual void Redraw();
  virtual void SetFolded(int folded) { folded_ = folded; }
  virtual int IsFolded() { return folded_; }
  virtual int IsUnfolded() { return folded_ == 0; }
  CanvasObject* GetArrow() const { return arrow_; }
  int GetArrowFrame() const { return arrowFrame_; }

 private:
  void DrawArrow(int frame);

  int folded_ = 0;
  CanvasObject* body_ = nullptr;
  CanvasObject* arrow_ = nullptr;
  int arrowFrame_ = 0;
};
