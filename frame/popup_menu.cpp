/*
 * Keeps a column of text entries on one bordered canvas that is sized to hold them. Create sets
 * the entry size and font that AddItem passes to each new entry, so it has to come before the
 * first AddItem. Adding an entry lays the whole menu out again, and the setters for entry colours,
 * separators and centring walk the entries and redraw them. Losing the focus makes the menu send
 * itself EVENT_HIDE.
 */
#include "frame/popup_menu.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas_object.h"
#include "engine/input_module_events.h"
#include "frame/popup_menu_item.h"

void CPopupMenu::Create(int itemWidth, int itemHeight, int fontSize, uint32_t keyColour) {
  fontSize_ = fontSize;
  width_ = std::clamp(itemWidth, 0, CanvasObject::kMaxSide);
  itemHeight_ = std::clamp(itemHeight, 0, CanvasObject::kMaxSide);
  CanvasObject* canvas = CreateCanvas(width_, itemHeight_, keyColour);
  if (canvas == nullptr) return;
  SetBody(canvas, LINK_FOLLOW_ALL);
  SceneObject::SetFocusable(true);
  Subscribe(EVENT_FOCUS_OUT, GetId(), EVENT_HIDE, 0, 0);
  SetTopMost();
}

CPopupMenuItem* CPopupMenu::AddItem(const char* text, const EventRecord* click, uint32_t textColour, int, int bold) {
  CPopupMenuItem* item = items_.Add(*this, text, click, textColour, width_, itemHeight_, fontSize_,
                                    [bold](CPopupMenuItem* i) { i->SetBold(bold); });
  if (item != nullptr) Layout();
  return item;
}

// The line belongs to the entry that is last at the time of the call, so call this after adding
// one group and before adding the next.
int CPopupMenu::MarkLastSeparator() {
  CPopupMenuItem* last = items_.Last();
  if (last == nullptr) return 0;
  last->SetSeparator(1);
  return 1;
}

int CPopupMenu::GetItemCount() const { return items_.Count(); }

void CPopupMenu::Layout() {
  auto* canvas = dynamic_cast<CanvasObject*>(GetBody());
  if (items_.First() == nullptr || canvas == nullptr) {
    Hide();
    Update();
    return;
  }
  const int n = GetItemCount();
  const int W = std::min(width_ + 2 * margin_, CanvasObject::kMaxSide);
  // Multiplied in 64 bits, because count times height could overflow an int before the cap
  // applies. Five entries of 20 with a margin of 2 give 104.
  const int H = static_cast<int>(std::min<long long>(static_cast<long long>(n) * itemHeight_ + 2 * margin_,
                                                     CanvasObject::kMaxSide));
  canvas->ResizeBuffer(W, H);
  canvas->Resize(W, H);
  canvas->Clear();
  canvas->DrawBorder(menu_entries::kMenuBorder, 1);
  canvas->Update();
  // Half an entry, rounded up, plus the margin in from the corner: left 100 and width 121 give 100
  // + 61 + 2 = 163.
  const double x = static_cast<int>(canvas->GetLeft()) + (width_ + 1) / 2 + margin_;
  const double y = static_cast<int>(canvas->GetTop()) + (itemHeight_ + 1) / 2 + margin_;
  items_.PlaceColumn(x, y, itemHeight_);
}

void CPopupMenu::EnableItemByEvent(int targetId, int code, int on) {
  for (CPopupMenuItem* i = items_.First(); i != nullptr; i = i->GetNext()) {
    // The entry's click is the record it sends when clicked.
    const EventRecord& s = i->GetClickEvent();
    if (s.target == targetId && s.code == code) i->Enable(on);
  }
}

CPopupMenuItem* CPopupMenu::ItemAt(int index) { return items_.At(index); }

CPopupMenuItem* CPopupMenu::FindItem(const char* text) { return items_.Find(text); }

// Runs fn on an entry before drawing it, so the new setting is already in the picture. The redraw
// uses the normal look, whatever state was on show.
template <class Fn>
void CPopupMenu::ForEachRedrawn(Fn fn) {
  for (CPopupMenuItem* i = items_.First(); i != nullptr; i = i->GetNext()) {
    fn(i);
    i->DrawState(CPopupMenuItem::kNormal);
    i->Update();
  }
}

void CPopupMenu::SetItemColours(uint32_t normal, uint32_t hover, uint32_t pressed) {
  ForEachRedrawn([&](CPopupMenuItem* i) { i->SetColours(normal, hover, pressed); });
}

void CPopupMenu::SetSeparatorColours(uint32_t upper, uint32_t lower) {
  ForEachRedrawn([&](CPopupMenuItem* i) { i->SetSeparatorColours(upper, lower); });
}

void CPopupMenu::SetSeparatorMargin(int margin) {
  ForEachRedrawn([&](CPopupMenuItem* i) { i->SetSeparatorMargin(margin); });
}

// Paints over the border without storing the colour. Layout draws the default one again, so call
// this after the last AddItem.
void CPopupMenu::SetBorderColour(uint32_t colour) {
  auto* canvas = dynamic_cast<CanvasObject*>(GetBody());
  if (canvas == nullptr) return;
  canvas->DrawBorder(colour, 1);
  canvas->Update();
}

void CPopupMenu::CentreLabels() {
  // A double-byte character is drawn one font size wide, a byte half of it.
  ForEachRedrawn([&](CPopupMenuItem* i) {
    const double bytes = static_cast<double>(i->GetText().size());
    // Eight bytes at font size 12 take 48, so an entry 120 wide gets an indent of (120 - 48) / 2 =
    // 36.
    const double indent = std::trunc((width_ - fontSize_ * bytes / 2) / 2);
    if (indent > 0 && indent < CanvasObject::kMaxSide) i->SetIndent(static_cast<int>(indent));
  });
}
