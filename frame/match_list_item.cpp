/*
 * Draws one ranking row on its own canvas and has the canvas report presses, enter and leave to
 * the list. Create must have made the canvas, as Draw does nothing without one; a change of
 * highlight or width redraws the row from the stored entry.
 */
#include "frame/match_list_item.h"

#include <algorithm>

#include "engine/canvas_object.h"
#include "engine/input_module_events.h"

void CMatchListItem::Create(int listId, int width, int height, const RankingEntry& entry, int kind) {
  canvas_ = CreateCanvas(std::max(width, 1), std::max(height, 1), kKey);
  if (!canvas_) return;
  canvas_->SetSize(std::max(width, 1), std::max(height, 1));
  SetBody(canvas_, 0x1BC0EB);
  canvas_->EnableInput(true);
  // The row's address goes with each event and tells the list which row was meant.
  const std::intptr_t self = reinterpret_cast<std::intptr_t>(this);
  canvas_->Subscribe(EVENT_LBUTTON_DOWN, listId, kListRowLeft, self, 0);
  canvas_->Subscribe(EVENT_RBUTTON_DOWN, listId, kListRowRight, self, 0);
  canvas_->Subscribe(EVENT_MOUSE_ENTER, listId, kListRowEnter, self, 0);
  canvas_->Subscribe(EVENT_MOUSE_LEAVE, listId, kListRowLeave, self, 0);
  // Stored by value, so the row can be redrawn without going back to the ranking list.
  entry_ = entry;
  kind_ = kind;
  Draw();
}

void CMatchListItem::Draw() {
  if (!canvas_) return;
  const int w = canvas_->GetPixelWidth(), h = canvas_->GetPixelHeight();
  canvas_->Clear();
  ImageInfo band;
  // The highlight takes frame 0; kind 5 shares frame 1 with kind 1.
  GetImageInfo(&band, kBlockImage, BlockFrame(kind_, highlight_));
  if (band.record) canvas_->DrawImage(&band, 0, 0, w, h, 0, 1.0);
  canvas_->SetTextColor(highlight_ ? kHighlightText : kText, 1.0);
  canvas_->SetFont(12, kind_ == 5 ? 700 : 400, "宋体");
  const int status = entry_.Word(RankingEntry::kStatus);
  // Status -4 keeps its score on show even when the knocked-out word is set.
  const bool out = entry_.Word(RankingEntry::kKnockedOut) != 0 && status != -4;
  canvas_->DrawPlainTextCentred(w / 8, h / 2, std::to_string(entry_.Rank()).c_str());
  canvas_->DrawPlainTextCentred(w / 2, h / 2, entry_.Name().c_str());
  canvas_->DrawPlainTextCentred(w * 7 / 8, h / 2, out ? "出局" : std::to_string(entry_.Word(RankingEntry::kScore)).c_str());
  canvas_->Update();
}

void CMatchListItem::SetHighlight(bool on) {
  highlight_ = on;
  Draw();
}

int CMatchListItem::OnEvent(const EventRecord* rec) {
  if (rec->code == EVENT_FIT_ITEM && canvas_) {
    // param1 is the new width; the height stays.
    const int w = std::max(static_cast<int>(rec->param1), 1), h = canvas_->GetPixelHeight();
    canvas_->Create(w, h, kKey, canvas_->GetRenderer());
    canvas_->SetSize(w, h);
    Draw();
    return 1;
  }
  return CRichItemObject::OnEvent(rec);
}
