/*
 * Drops an entry by text: list link first, then child, then object, then layout.
 */
#include "frame/input_history_list.h"

#include "ui/menu_item_object.h"

bool CInputHistoryList::RemoveItem(const char* text) {
  CMenuItemObject* item = FindItem(text);
  if (item == nullptr || !UnlinkItem(item)) return false;
  RemoveChild(item->GetId());
  RemoveObject(item, true);
  Layout();
  return true;
}
