/*
 * Builds a menu as one canvas with a column of entries over it. Create makes the canvas and stores
 * the sizes that AddItem gives to each new entry; AddItem then calls Layout, which resizes the
 * canvas to the entry count and places the column. Create must come first, since Layout hides a
 * menu that has no canvas.
 */
#include "ui/menu_object.h"

#include <algorithm>

#include "engine/canvas_object.h"
#include "engine/input_module_events.h"
#include "ui/menu_item_object.h"

void CMenuObject::Create(int width, int itemHeight, int fontSize, uint32_t keyColour) {
  fontSize_ = fontSize;
  width_ = std::max(width, 0);
  itemHeight_ = std::max(itemHeight, 0);
  CanvasObject* canvas = CreateCanvas(width_, itemHeight_, keyColour);
  if (canvas == nullptr) return;
  SetBody(canvas, LINK_FOLLOW_ALL);
  SceneObject::SetFocusable(true);
  Subscribe(EVENT_FOCUS_OUT, GetId(), EVENT_HIDE, 0, 0);
  SetTopMost();
}

CMenuItemObject* CMenuObject::AddItem(const char* text, const EventRecord* click, uint32_t textColour) {
  CMenuItemObject* item =
      items_.Add(*this, text, click, textColour, width_, itemHeight_, fontSize_, [](CMenuItemObject*) {});
  if (item != nullptr) Layout();
  return item;
}

void CMenuObject::Layout() {
  auto* canvas = dynamic_cast<CanvasObject*>(GetBody());
  if (items_.First() == nullptr || canvas == nullptr) {
    Hide();
    Update();
    return;
  }
  const int n = items_.Count();
  // Three entries of 100 by 20 with margin 2 give a canvas of 104 by 64.
  const int W = width_ + 2 * margin_, H = n * itemHeight_ + 2 * margin_;
  canvas->ResizeBuffer(W, H);
  canvas->Resize(W, H);
  canvas->Clear();
  canvas->DrawBorder(menu_entries::kMenuBorder, 1);
  canvas->Update();
  // Entries are placed by their centres: in that example, with the canvas's left and top at 0, x
  // is 52 and y is 12, 32 and 52.
  const double x = static_cast<int>(canvas->GetLeft() + (width_ + 1) / 2 + margin_);
  const double y = static_cast<int>(canvas->GetTop() + (itemHeight_ + 1) / 2 + margin_);
  items_.PlaceColumn(x, y, itemHeight_);
}

void CMenuObject::EnableItemByEvent(int targetId, int code, int on) {
  for (CMenuItemObject* i = items_.First(); i != nullptr; i = i->GetNext()) {
    const EventRecord* s = i->SceneObject::FindSubscription(EVENT_CLICK);
    if (s != nullptr && s->target == targetId && s->code == code) i->Enable(on);
  }
}

CMenuItemObject* CMenuObject::ItemAt(int index) { return items_.At(index); }

CMenuItemObject* CMenuObject::FindItem(const char* text) { return items_.Find(text); }

// The canvas and the other entries keep their places until Layout is called.
bool CMenuObject::UnlinkItem(CMenuItemObject* item) { return items_.Unlink(item); }
