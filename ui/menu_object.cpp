#include "ui/menu_object.h"

#include <algorithm>
#include <string>

#include "engine/canvas_object.h"
#include "engine/input_module_events.h"
#include "ui/menu_item_object.h"

namespace {

constexpr uint32_t kItemKey = 0xFFFFFF;
constexpr uint32_t kItemBorder = 0;
constexpr uint32_t kMenuBorder = 0;
constexpr double kItemAbove = 0.01;
// Entries follow the menu's moves, z, show, hide and update.
constexpr uint32_t kItemLink = 0x198020;

}  // namespace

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
  auto* item = new CMenuItemObject;
  AddObject(item);
  if (!item->IsRegistered()) {
    delete item;
    return nullptr;
  }
  item->Create(text, width_, itemHeight_, fontSize_, kItemKey, kItemBorder, click);
  item->SetZ(GetZ() + kItemAbove);
  item->SetTextColour(textColour);
  // An entry added to a menu on show appears with it.
  if (IsShown()) item->Show();
  AddChild(item, kItemLink);
  if (first_ == nullptr) {
    first_ = item;
  } else {
    CMenuItemObject* last = first_;
    while (last->GetNext() != nullptr) last = last->GetNext();
    last->SetNext(item);
  }
  Layout();
  return item;
}

void CMenuObject::Layout() {
  auto* canvas = dynamic_cast<CanvasObject*>(GetBody());
  if (first_ == nullptr || canvas == nullptr) {
    Hide();
    Update();
    return;
  }
  int n = 0;
  for (CMenuItemObject* i = first_; i != nullptr; i = i->GetNext()) ++n;
  const int W = width_ + 2 * margin_, H = n * itemHeight_ + 2 * margin_;
  canvas->ResizeBuffer(W, H);
  canvas->Resize(W, H);
  canvas->Clear();
  canvas->DrawBorder(kMenuBorder, 1);
  canvas->Update();
  const double x = static_cast<int>(canvas->GetLeft() + (width_ + 1) / 2 + margin_);
  double y = static_cast<int>(canvas->GetTop() + (itemHeight_ + 1) / 2 + margin_);
  for (CMenuItemObject* i = first_; i != nullptr; i = i->GetNext()) {
    i->MoveTo(x, y);
    i->Update();
    y += itemHeight_;
  }
}

void CMenuObject::EnableItemByEvent(int targetId, int code, int on) {
  for (CMenuItemObject* i = first_; i != nullptr; i = i->GetNext()) {
    const EventRecord* s = i->SceneObject::FindSubscription(EVENT_CLICK);
    if (s != nullptr && s->target == targetId && s->code == code) i->Enable(on);
  }
}

CMenuItemObject* CMenuObject::ItemAt(int index) {
  if (index < 0) return nullptr;
  CMenuItemObject* i = first_;
  for (; i != nullptr && index > 0; --index) i = i->GetNext();
  return i;
}

CMenuItemObject* CMenuObject::FindItem(const char* text) {
  if (text == nullptr) return nullptr;
  for (CMenuItemObject* i = first_; i != nullptr; i = i->GetNext())
    if (i->GetText() == text) return i;
  return nullptr;
}

bool CMenuObject::UnlinkItem(CMenuItemObject* item) {
  if (item == nullptr || first_ == nullptr) return false;
  if (first_ == item) {
    first_ = item->GetNext();
    item->SetNext(nullptr);
    return true;
  }
  for (CMenuItemObject* i = first_; i->GetNext() != nullptr; i = i->GetNext())
    if (i->GetNext() == item) {
      i->SetNext(item->GetNext());
      item->SetNext(nullptr);
      return true;
    }
  return false;
}
