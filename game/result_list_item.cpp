/*
 * Holds the data of one row and paints it as text on the row's label surface. The setters for kind
 * and data only store values; nothing is drawn until SetIndex calls DrawRowText. A row therefore
 * needs its kind and data before its index, and later changes show only after another SetIndex.
 */
#include "game/result_list_item.h"

#include "engine/canvas_object.h"
#include "engine/sprite_object.h"
#include "mahjong/mahjong_text.h"
#include "session/format_text.h"

namespace {

constexpr size_t kStatusBytes = 7, kNameBytes = 31;
constexpr uint32_t kInk = 0x000000;

// Text places of the two row kinds (pixels from the row's top-left corner).
struct Column {
  int x, y;
};
constexpr Column kPlayerName{8, 6}, kPlayerSilver{227, 6}, kPlayerScore{355, 6}, kPlayerStatus{481, 6};
constexpr Column kFanName{15, 0}, kFanCount{202, 0};

}  // namespace

void CResultListItem::SetPlayerData(int chair, const PlayerBlock& block) {
  chair_ = chair;
  player_ = block;
  player_.status = mahjong::CutText(block.status, kStatusBytes);
  player_.name = mahjong::CutText(block.name, kNameBytes);
}

void CResultListItem::SetFanData(const FanBlock& block) {
  fan_ = block;
  fan_.name = mahjong::CutText(block.name, mahjong::kFanNameBytes);
}

void CResultListItem::OnEnter() {
  SpriteObject* row = GetRow();
  // A selected row keeps its own frame, so the pointer passing over it does not hide the
  // selection.
  if (IsSelected() || !row) return;
  row->SetFrame(kFrameHoverRow);
  row->Update();
}

void CResultListItem::SetIndex(int index) {
  COptionItem::SetIndex(index);
  DrawRowText();
}

void CResultListItem::DrawRowText() {
  CanvasObject* label = GetLabelSurface();
  if (!label) return;
  // The old text is wiped first, since the same surface is drawn on again each time the index is
  // set.
  label->Clear();
  label->SetFont(12, 400, "宋体");
  label->SetTextColor(kInk, 1.0);
  // Names come from the players: drawn as they are, never read as mark-up.
  if (kind_ == kPlayerRow) {
    label->DrawPlainText(kPlayerName.x, kPlayerName.y, player_.name.c_str());
    label->DrawPlainText(kPlayerSilver.x, kPlayerSilver.y, FormatText("%d两", player_.silver).c_str());
    label->DrawPlainText(kPlayerScore.x, kPlayerScore.y, FormatText("%d分", player_.score).c_str());
    label->DrawPlainText(kPlayerStatus.x, kPlayerStatus.y, player_.status.c_str());
  } else {
    label->DrawPlainText(kFanName.x, kFanName.y, fan_.name.c_str());
    label->DrawPlainText(kFanCount.x, kFanCount.y, FormatText("%d番", fan_.count).c_str());
  }
  label->Update();
}
