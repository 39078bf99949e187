// COptionItem: one row of the frame's list box. A picture row with
// alternating looks, a hover and a selected look, a label drawn over it, a
// private copy of the caller's data, and an optional detail object that
// opens under the row while it is selected.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/image_record.h"
#include "ui/rich_item_object.h"

class CanvasObject;
class SpriteObject;

// Sent to the list when a row is pressed: param1 is the row.
inline constexpr int EVENT_ROW_SELECT = 80000101;

class COptionItem : public CRichItemObject {
 public:
  // Row picture frames: 0 and 1 alternate, 3 hover, 4 selected.
  static constexpr int kFrameHover = 3, kFrameSelected = 4;
  // Detail objects hang under the row without following its show.
  static constexpr uint32_t kDetailLink = 0x11C0A3;

  COptionItem() = default;
  ~COptionItem() override = default;

  void MoveTo(double x, double y) override;
  int OnEvent(const EventRecord* rec) override;
  // The view's fit: the row takes the width at its own height.
  void OnFit(int width, int height) override;
  void ShowItem() override;
  int GetItemHeight() override;

  // Needs the row registered.
  virtual void Create(int ownerId, ImageInfo image, int width, int height);
  virtual void SetData(const void* data, unsigned length);
  virtual void OnEnter();
  virtual void OnLeave();
  virtual void OnClick();
  virtual void SetIndex(int index);
  // size 0: the engine's default font size; colour 0xFF00FF keeps the label's.
  virtual void DrawLabel(const char* text, uint32_t colour, int size);
  virtual void OnLabelHook() {}
  virtual void SetSelected(int on);
  virtual SceneObject* GetDetail() { return detail_; }
  virtual int GetIndex() { return index_; }
  // A derived row builds its detail object here; none by default.
  virtual SceneObject* CreateDetail() { return nullptr; }
  virtual void AfterLayout() {}

  int IsSelected() const { return selected_; }
  const std::vector<uint8_t>& GetData() const { return data_; }
  SpriteObject* GetRow() const { return row_; }
  CanvasObject* GetLabelSurface() const { return label_; }

 private:
  void SetLook(int frame);

  std::vector<uint8_t> data_;
  SpriteObject* row_ = nullptr;
  CanvasObject* label_ = nullptr;
  SceneObject* detail_ = nullptr;
  int index_ = 0;
  int height_ = 0;  // of the row, as made
  int selected_ = 0;
  int owner_ = 0;
};
