// CFacePanel: the face picker above the input bar. Pages of thumbnails
// ("obfs" + code) on one grid canvas whose last two cells hold the page
// buttons; a left press on a face sends EVENT_FACE_PICKED, a right press
// EVENT_FACE_INSERT, with the face's name ("#" + code) straight to the
// "SubSystem" object.
#pragma once

#include <string_view>

#include "frame/face_grid.h"
#include "ui/ui_object.h"

class CanvasObject;

class CFacePanel : public CUIObject {
 public:
  static constexpr const char* kThumbPrefix = "obfs";
  static constexpr const char* kPreviousImage = "obf向前翻页";
  static constexpr const char* kNextImage = "obf向后翻页";
  static constexpr const char* kTarget = "SubSystem";
  static constexpr uint32_t kGridKey = 0xFFFFFF;
  static constexpr uint32_t kLineColour = 0xE1E1E1;  // COLORREF
  static constexpr uint32_t kBorderColour = 0;
  static constexpr int kPreviousPage = 19840384, kNextPage = 19840385;
  // Local codes of the grid's mouse subscriptions.
  static constexpr int kLeftDown = 19840386, kRightDown = 19840387;
  static constexpr int kButtonDisabledFrame = 3;

  // The chat box uses 10 x 8 cells of 32-pixel faces with a 2-pixel margin.
  virtual void Create(int columns, int rows, int faceSize, int margin);
  virtual void LoadIndex(std::string_view text);
  virtual void DrawPage();
  int OnEvent(const EventRecord* rec) override;

  const FaceGrid& Grid() const { return grid_; }
  CanvasObject* GetGrid() const { return canvas_; }
  int Cell() const { return cell_; }

 private:
  void Pick(int x, int y, int code);
  void DrawButton(const char* image, int index, bool enabled);

  FaceGrid grid_;
  CanvasObject* canvas_ = nullptr;
  int columns_ = 0, rows_ = 0, face_ = 0, margin_ = 0, cell_ = 1;
};
