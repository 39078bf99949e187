// CPopupMenu: the frame's pop-up menu of text entries (the user list's and
// the side bar's context menus). A bordered canvas holding a column of
// CPopupMenuItem; it hides itself when it loses the keyboard focus and owns
// its entries as engine children.
#pragma once

#include <cstdint>

#include "engine/image_record.h"
#include "ui/menu_entries.h"
#include "ui/ui_object.h"

class CPopupMenuItem;

class CPopupMenu : public CUIObject {
 public:
  static constexpr int kDefaultFontSize = 12;
  static constexpr int kDefaultMargin = 2;

  CPopupMenu() = default;
  ~CPopupMenu() override = default;

  // Needs the menu registered.
  virtual void Create(int itemWidth, int itemHeight, int fontSize, uint32_t keyColour);
  // Appends an entry and lays the menu out again; the new entry (null when it
  // could not be made). reserved is not used.
  virtual CPopupMenuItem* AddItem(const char* text, const EventRecord* click, uint32_t textColour, int reserved,
                                  int bold);
  // A separator under the last entry; 0 on an empty menu.
  virtual int MarkLastSeparator();
  // Enables the entries whose own click subscription emits code to targetId.
  virtual void EnableItemByEvent(int targetId, int code, int on);
  // An empty menu hides itself.
  virtual void Layout();
  virtual CPopupMenuItem* ItemAt(int index);
  // The first entry with exactly that text, or null.
  virtual CPopupMenuItem* FindItem(const char* text);
  virtual void SetItemColours(uint32_t normal, uint32_t hover, uint32_t pressed);
  virtual void SetBorderColour(uint32_t colour);
  virtual void SetSeparatorColours(uint32_t upper, uint32_t lower);
  virtual void SetSeparatorMargin(int margin);
  // Indents each label so that it sits in the middle of its entry; a label
  // wider than the entry keeps its indent.
  virtual void CentreLabels();

  int GetItemWidth() const { return width_; }
  int GetItemHeight() const { return itemHeight_; }
  int GetItemCount() const;

 private:
  template <class Fn>
  void ForEachRedrawn(Fn fn);

  int width_ = 0;
  int itemHeight_ = 0;
  int fontSize_ = kDefaultFontSize;
  int margin_ = kDefaultMargin;
  MenuEntries<CPopupMenuItem> items_;
};
