/*
 * Takes over the row-select event and leaves other events, and a null record, to the list box.
 */
#include "game/result_list_view.h"

#include "game/result_board_model.h"
#include "game/result_list_item.h"

CResultListItem* CResultListView::ResultRowAt(int index) { return dynamic_cast<CResultListItem*>(RowAt(index)); }

int CResultListView::OnEvent(const EventRecord* rec) {
  if (!rec || rec->code != EVENT_ROW_SELECT) return CSkinListBox::OnEvent(rec);
  // The record names the row by its address: only a row of this list counts.
  CResultListItem* row = nullptr;
  for (int i = 0; i < GetItemCount(); ++i) {
    CResultListItem* r = ResultRowAt(i);
    // The cast matters: the address is compared as that of the COptionItem part, so the sender
    // must have put in the same pointer type.
    if (r && reinterpret_cast<std::intptr_t>(static_cast<COptionItem*>(r)) == rec->param1) row = r;
  }
  // An unknown row still counts as handled and is not passed to the base class.
  if (!row) return 1;
  SelectItem(row);
  if (row->RowKind() == CResultListItem::kPlayerRow) {
    if (SceneObject* board = FindObjectByName("GameResult")) {
      EventRecord e;
      board->OnEvent(MakeEventRecord(&e, board->GetId(), EVENT_RESULT_SHOW_CHAIR, row->Chair(), 0));
    }
  }
  return 1;
}
