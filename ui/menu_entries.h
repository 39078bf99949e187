// MenuEntries: the column of entries a pop-up menu holds (CMenuObject's,
// the frame's CPopupMenu's): a chain through the entries' own next pointers
// in the order they were added, and the making of one entry, registered
// under the menu, made at the menu's entry size just above it, shown with it
// and following it as its engine child.
#pragma once

#include <cstdint>

#include "ui/ui_object.h"

namespace menu_entries {

inline constexpr uint32_t kItemKey = 0xFFFFFF;
inline constexpr uint32_t kItemBorder = 0;
inline constexpr uint32_t kMenuBorder = 0;
inline constexpr double kItemAbove = 0.01;
// Entries follow the menu's moves, z, show, hide and update.
inline constexpr uint32_t kItemLink = 0x198020;

}  // namespace menu_entries

template <class Item>
class MenuEntries {
 public:
  // Appends a new entry of the menu; setUp(item) runs before the text
  // colour, which draws it. Null (nothing added) when the entry could not
  // be registered.
  template <class SetUp>
  Item* Add(CUIObject& menu, const char* text, const EventRecord* click, uint32_t textColour, int width,
            int itemHeight, int fontSize, SetUp setUp) {
    auto* item = new Item;
    menu.AddObject(item);
    if (!item->IsRegistered()) {
      delete item;
      return nullptr;
    }
    item->Create(text, width, itemHeight, fontSize, menu_entries::kItemKey, menu_entries::kItemBorder, click);
    item->SetZ(menu.GetZ() + menu_entries::kItemAbove);
    setUp(item);
    item->SetTextColour(textColour);
    // An entry added to a menu on show appears with it.
    if (menu.IsShown()) item->Show();
    menu.AddChild(item, menu_entries::kItemLink);
    if (first_ == nullptr) first_ = item;
    else Last()->SetNext(item);
    return item;
  }

  Item* First() const { return first_; }
  Item* Last() const {
    Item* last = first_;
    while (last != nullptr && last->GetNext() != nullptr) last = last->GetNext();
    return last;
  }
  int Count() const {
    int n = 0;
    for (Item* i = first_; i != nullptr; i = i->GetNext()) ++n;
    return n;
  }
  // Null past the end.
  Item* At(int index) const {
    if (index < 0) return nullptr;
    Item* i = first_;
    for (; i != nullptr && index > 0; --index) i = i->GetNext();
    return i;
  }
  // The first entry with exactly that text, or null. Byte for byte: a GBK
  // trail byte can equal an ASCII letter, so no case folding.
  Item* Find(const char* text) const {
    if (text == nullptr) return nullptr;
    for (Item* i = first_; i != nullptr; i = i->GetNext())
      if (i->GetText() == text) return i;
    return nullptr;
  }
  // Takes the entry out of the chain (it stays registered); false when it
  // is not in it.
  bool Unlink(Item* item) {
    if (item == nullptr || first_ == nullptr) return false;
    if (first_ == item) {
      first_ = item->GetNext();
      item->SetNext(nullptr);
      return true;
    }
    for (Item* i = first_; i->GetNext() != nullptr; i = i->GetNext())
      if (i->GetNext() == item) {
        i->SetNext(item->GetNext());
        item->SetNext(nullptr);
        return true;
      }
    return false;
  }
  // Each entry, centred at x and one entry height apart from y down.
  void PlaceColumn(double x, double y, int itemHeight) const {
    for (Item* i = first_; i != nullptr; i = i->GetNext()) {
      i->MoveTo(x, y);
      i->Update();
      y += itemHeight;
    }
  }

 private:
  Item* first_ = nullptr;
};
