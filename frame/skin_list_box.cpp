/*
 * Keeps option rows as object nodes of a rich-text view and tracks one selected row. AddItem
 * registers a row and appends its node; SelectItem and RemoveItemAt change the state and then call
 * RefreshRows, which copies the row heights into the nodes, lays them out and scrolls. A row's
 * index is its node's position. The selection is a bare pointer, so it is dropped before its node
 * is removed.
 */
#include "frame/skin_list_box.h"

#include <algorithm>

#include "frame/option_item.h"
#include "frame/skin_scroll_bar.h"
#include "ui/rich_node.h"
#include "ui/scroll_bar_object.h"

COptionItem* CSkinListBox::RowOf(const RichNode* node) {
  // An object node holds its object's id in code. Other nodes, id 0 and objects that are no
  // COptionItem give null, so callers must test the result.
  if (node == nullptr || !(node->flags & NODE_OBJECT) || node->code == 0) return nullptr;
  return dynamic_cast<COptionItem*>(FindObjectById(static_cast<int>(node->code)));
}

COptionItem* CSkinListBox::RowAt(int index) { return index >= 0 ? RowOf(NodeAtIndex(index)) : nullptr; }

int CSkinListBox::GetItemCount() {
  int n = 0;
  for (RichNode* node = FirstNode(); node != nullptr; node = node->next) ++n;
  return n;
}

COptionItem* CSkinListBox::AddItem(COptionItem* row, const void* data, unsigned length, ImageInfo image, int width,
                                   int height) {
  if (row == nullptr) return nullptr;
  AddObject(row);
  if (!row->IsRegistered()) {
    delete row;
    return nullptr;
  }
  // Counted before the append, so the number is the new row's position: with three rows present it
  // gets 3.
  const int index = GetItemCount();
  width = std::min(width, GetTextAreaWidth());
  row->Create(GetId(), image, width, height);
  row->SetData(data, length);
  row->SetIndex(index);
  AppendObject(row);
  return row;
}

void CSkinListBox::SelectItem(COptionItem* row) {
  if (row == nullptr) return;
  if (row == selected_) {
    row->SetSelected(0);
    selected_ = nullptr;
  } else {
    if (selected_ != nullptr) selected_->SetSelected(0);
    selected_ = row;
    row->SetSelected(1);
  }
  // A row's height can depend on its selection, so the heights are taken again after the flags
  // have changed.
  RefreshRows();
}

void CSkinListBox::RefreshRows() {
  RichNode* chosen = nullptr;
  for (RichNode* node = FirstNode(); node != nullptr; node = node->next) {
    COptionItem* row = RowOf(node);
    if (row == nullptr) continue;
    // The node's height has 16 bits; without the clamp 70000 would wrap to 4464.
    node->height = static_cast<uint16_t>(std::clamp(row->GetItemHeight(), 0, 0xFFFF));
    if (row == selected_) chosen = node;
  }
  RelayoutAll();
  UpdateScrollBars();
  if (chosen != nullptr) {
    const int top = chosen->y, bottom = chosen->Bottom();
    const int seenTop = GetScrollY(), seenBottom = GetScrollY() + GetTextAreaHeight();
    // In a view 200 high scrolled to 0, a row from 180 to 260 scrolls to 60. The bottom is tested
    // first, so a row taller than the view may show its lower end.
    if (bottom > seenBottom) ScrollTo(bottom - GetTextAreaHeight());
    else if (top < seenTop) ScrollTo(top);
  }
  UpdateScrollBars();
  Refresh();
}

void CSkinListBox::RemoveItemAt(int index) {
  if (index < 0 || index >= GetItemCount()) return;
  COptionItem* row = RowAt(index);
  if (row != nullptr && row == selected_) selected_ = nullptr;
  RemoveNodeAt(index);
  int i = 0;
  // Rows behind the removed one have moved up, so their stored indexes are counted again.
  for (RichNode* node = FirstNode(); node != nullptr; node = node->next, ++i)
    if (COptionItem* r = RowOf(node)) r->SetIndex(i);
  RefreshRows();
}

void CSkinListBox::Clear() {
  selected_ = nullptr;
  CRichTextObject::Clear();
}

void CSkinListBox::CreateScrollBars() {
  const bool had = GetVScrollBar() != nullptr;
  CRichTextObject::CreateScrollBars();
  // Skinned only when this call made the bar and it has no thumb picture yet, so a repeated call
  // leaves its look alone.
  if (!had && GetVScrollBar() != nullptr && GetVScrollBar()->GetThumbImage().record == nullptr)
    SkinVerticalBar(GetVScrollBar(), this);
}

int CSkinListBox::OnEvent(const EventRecord* rec) {
  if (rec != nullptr && rec->code == EVENT_ROW_SELECT) {
    // Only a row of this list is taken, whatever the record claims.
    const auto* claimed = reinterpret_cast<const COptionItem*>(rec->param1);
    // The claimed pointer is only compared, never read through, so a row that is already gone does
    // no harm here.
    for (RichNode* node = FirstNode(); node != nullptr; node = node->next)
      if (COptionItem* row = RowOf(node); row != nullptr && row == claimed) {
        SelectItem(row);
        break;
      }
    return 1;
  }
  return CRichTextObject::OnEvent(rec);
}
