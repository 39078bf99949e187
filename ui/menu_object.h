// CMenuObject: a pop-up menu. A bordered canvas holding a column of entries
// laid out from the top inside a margin; it hides itself when it loses the
// keyboard focus.
#pragma once

#include <cstdint>

#include "ui/menu_entries.h"
#include "ui/ui_object.h"

class CMenuItemObject;

class CMenuObject : public CUIObject {
 public:
  static constexpr int kDefaultFontSize = 12;
  static constexpr int kDefaultMargin = 2;

  CMenuObject() = default;
  ~CMenuObject() override = default;

  // Needs the menu registered.
  virtual void Create(int width, int itemHeight, int fontSize, uint32_t keyColour);
  // Appends an entry and lays the menu out again; the new entry.
  virtual CMenuItemObject* AddItem(const char* text, const EventRecord* click, uint32_t textColour);
  // Enables the entries whose own click subscription emits code to targetId.
  virtual void EnableItemByEvent(int targetId, int code, int on);
  virtual void Layout();
  // Null past the end.
  virtual CMenuItemObject* ItemAt(int index);
  // The first entry with exactly that text, or null.
  virtual CMenuItemObject* FindItem(const char* text);

  int GetItemWidth() const { return width_; }
  int GetItemHeight() const { return itemHeight_; }

 protected:
  // Takes the entry out of the chain (it stays registered); false when it is
  // not one of this menu's.
  bool UnlinkItem(CMenuItemObject* item);

 private:
  int reserved_ = 0;
  int width_ = 0;
  int itemHeight_ = 0;
  int fontSize_ = kDefaultFontSize;
  int margin_ = kDefaultMargin;
  MenuEntries<CMenuItemObject> items_;
};
