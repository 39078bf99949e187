// CSkinListBox: the frame's list of picture rows (COptionItem), one row per
// line of a rich-text view, with at most one selected row that keeps itself
// in view and opens its detail under it.
#pragma once

#include "ui/rich_text_object.h"

class COptionItem;

class CSkinListBox : public CRichTextObject {
 public:
  CSkinListBox() = default;
  ~CSkinListBox() override = default;

  int OnEvent(const EventRecord* rec) override;
  // The engine's bars, the vertical one skinned from the frame's pictures.
  void CreateScrollBars() override;
  // Forgets the selection too.
  void Clear() override;

  // Takes the row (registering it) and returns it; the width is capped at
  // the view's. Null when the row could not be made.
  virtual COptionItem* AddItem(COptionItem* row, const void* data, unsigned length, ImageInfo image, int width,
                               int height);
  // A second selection of the selected row leaves the list without one.
  virtual void SelectItem(COptionItem* row);

  int GetItemCount();
  void RemoveItemAt(int index);
  // Takes every row's height again and keeps the selected row in view.
  void RefreshRows();

  COptionItem* GetSelected() const { return selected_; }
  // The row of node n, or null.
  COptionItem* RowAt(int index);

 private:
  COptionItem* RowOf(const RichNode* node);

  COptionItem* selected_ = nullptr;
};
