// CFacePanel: the face picker above the input bar. Pages of thumbnails
// ("obfs" + code) on one grid canvas whose last two cells hold the page
// buttons; the face under the mouse is framed and plays, with its name, in
// a preview box beside it. A left press on a face sends EVENT_FACE_PICKED,
// a right press EVENT_FACE_INSERT, with the face's name ("#" + code)
// straight to the "SubSystem" object.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "frame/face_grid.h"
#include "ui/ui_object.h"

class CanvasObject;
class CButtonObject;
class SpriteObject;

class CFacePanel : public CUIObject {
 public:
  static constexpr const char* kThumbPrefix = "obfs";
  static constexpr const char* kFacePrefix = "obf";
  static constexpr const char* kPreviousImage = "obf向前翻页";
  static constexpr const char* kNextImage = "obf向后翻页";
  static constexpr const char* kTarget = "SubSystem";
  static constexpr uint32_t kGridKey = 0xFFFFFF;
  static constexpr uint32_t kLineColour = 0xE1E1E1;  // COLORREF
  static constexpr uint32_t kBorderColour = 0;
  static constexpr uint32_t kHoverColour = 0xFF0000;  // the hover frame and the preview's name
  static constexpr int kPreviousPage = 19840384, kNextPage = 19840385;
  // Local codes of the grid's mouse subscriptions.
  static constexpr int kLeftDown = 19840386, kRightDown = 19840387, kMouseMove = 19840388, kMouseLeave = 19840389;
  static constexpr int kPreviewBox = 64, kPreviewFace = 48;

  // The chat box uses 10 x 8 cells of 32-pixel faces with a 2-pixel margin.
  virtual void Create(int columns, int rows, int faceSize, int margin);
  virtual void AddFace(const std::string& code, const std::string& name, int number);
  virtual void DrawPage();
  // A new grid size: back to the first page.
  virtual void SetGrid(int columns, int rows);
  // x, y relative to the panel's top-left corner.
  virtual void ShowPreview(int x, int y);
  virtual void PickFace(int x, int y);
  virtual void PickFaceInsert(int x, int y);
  // Entries "code=number" separated by '|' (the skin's face index).
  void LoadIndex(std::string_view text);
  void Hide() override;
  int OnEvent(const EventRecord* rec) override;

  const FaceGrid& Grid() const { return grid_; }
  CanvasObject* GetGrid() const { return canvas_; }
  CanvasObject* GetHoverFrame() const { return hover_; }
  CanvasObject* GetPreviewBox() const { return box_; }
  SpriteObject* GetPreviewSprite() const { return preview_; }
  CButtonObject* GetPreviousButton() const { return previous_; }
  CButtonObject* GetNextButton() const { return next_; }
  int GetLastHovered() const { return lastHovered_; }
  int Cell() const { return cell_; }

 private:
  void Pick(int x, int y, int code);
  CButtonObject* MakeButton(const char* image, int code);
  void PlaceButton(CButtonObject* button, int index, bool enabled);
  // The preview sprite showing the face's picture; made with its box on first use.
  bool ShowFace(const FaceEntry& face);
  void StopPreview();
  void MoveToCell(SceneObject* object, int index);

  FaceGrid grid_;
  CanvasObject* canvas_ = nullptr;
  CanvasObject* hover_ = nullptr;
  SpriteObject* preview_ = nullptr;
  CanvasObject* box_ = nullptr;
  CButtonObject* previous_ = nullptr;
  CButtonObject* next_ = nullptr;
  uint64_t animation_ = 0;
  int lastHovered_ = -1;
  int columns_ = 0, rows_ = 0, face_ = 0, margin_ = 0, cell_ = 1;
};
