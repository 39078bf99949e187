#include "frame/face_panel.h"

#include <algorithm>
#include <string>

#include "engine/canvas_object.h"
#include "engine/input_module_events.h"
#include "session/frame_events.h"

void CFacePanel::Create(int columns, int rows, int faceSize, int margin) {
  if (columns <= 0 || rows <= 0) return;
  columns_ = columns;
  rows_ = rows;
  face_ = std::max(faceSize, 1);
  margin_ = std::max(margin, 0);
  cell_ = face_ + 2 * margin_;
  grid_.SetGrid(columns_, rows_, cell_);
  canvas_ = CreateCanvas(columns_ * cell_, rows_ * cell_, kGridKey);
  if (!canvas_) return;
  canvas_->SetSize(columns_ * cell_, rows_ * cell_);
  SetBody(canvas_, LINK_FOLLOW_ALL);
  canvas_->EnableInput(true);
  canvas_->SetFocusable(true);
  canvas_->Subscribe(EVENT_LBUTTON_DOWN, GetId(), kLeftDown, 0, 0);
  canvas_->Subscribe(EVENT_RBUTTON_DOWN, GetId(), kRightDown, 0, 0);
  SetTopMost();
  if (grid_.PerPage() == 0) Hide();
  DrawPage();
}

void CFacePanel::LoadIndex(std::string_view text) {
  for (const FaceEntry& e : FaceGrid::ParseIndex(text)) grid_.AddFace(e);
  DrawPage();
}

void CFacePanel::DrawButton(const char* image, int index, bool enabled) {
  ImageInfo info;
  GetImageInfo(&info, image, enabled ? 0 : kButtonDisabledFrame);
  if (info.record == nullptr) GetImageInfo(&info, image, 0);
  if (info.record == nullptr) return;
  const int x = grid_.CellColumn(index) * cell_ + (cell_ - info.width) / 2;
  const int y = grid_.CellRow(index) * cell_ + (cell_ - info.height) / 2;
  canvas_->DrawImage(&info, x, y, info.width, info.height, 0, 1.0);
}

void CFacePanel::DrawPage() {
  if (!canvas_) return;
  const int w = columns_ * cell_, h = rows_ * cell_;
  canvas_->Clear();
  canvas_->SetTextColor(kLineColour, 1.0);
  for (int k = 1; k < columns_; ++k) canvas_->DrawLine(k * cell_, 0, k * cell_, h - 1);
  for (int k = 1; k < rows_; ++k) canvas_->DrawLine(0, k * cell_, w - 1, k * cell_);
  const int per = grid_.PerPage();
  const auto& entries = grid_.Entries();
  for (int index = 0; index < per; ++index) {
    const size_t entry = static_cast<size_t>(per * grid_.Page() + index);
    if (entry >= entries.size()) break;
    ImageInfo info;
    GetImageInfo(&info, (kThumbPrefix + entries[entry].code).c_str(), 0);
    if (info.record == nullptr) continue;  // the engine logged the missing picture
    canvas_->DrawImage(&info, grid_.CellColumn(index) * cell_ + margin_, grid_.CellRow(index) * cell_ + margin_,
                       face_, face_, 0, 1.0);
  }
  if (per > 0) {
    DrawButton(kPreviousImage, per, grid_.PreviousEnabled());
    DrawButton(kNextImage, per + 1, grid_.NextEnabled());
  }
  canvas_->DrawBorder(kBorderColour, 1);
  canvas_->Update();
}

void CFacePanel::Pick(int x, int y, int code) {
  if (!canvas_) return;
  const int px = x - static_cast<int>(canvas_->GetLeft()), py = y - static_cast<int>(canvas_->GetTop());
  const int per = grid_.PerPage();
  if (per > 0 && px >= 0 && py >= 0 && px / cell_ < columns_ && py / cell_ < rows_) {
    const int index = px / cell_ + columns_ * (py / cell_);
    if (code == EVENT_FACE_PICKED && index == per) {
      grid_.PreviousPage();
      DrawPage();
      return;
    }
    if (code == EVENT_FACE_PICKED && index == per + 1) {
      grid_.NextPage();
      DrawPage();
      return;
    }
  }
  const int entry = grid_.EntryAt(px, py);
  if (entry < 0) return;
  SceneObject* target = FindObjectByName(kTarget);
  if (target == nullptr) return;
  EventRecord e;
  MakeEventRecord(&e, target->GetId(), code,
                  reinterpret_cast<std::intptr_t>(grid_.Entries()[static_cast<size_t>(entry)].name.c_str()),
                  (static_cast<std::intptr_t>(py) << 16) | (px & 0xFFFF));
  target->OnEvent(&e);
  // Hidden at once on the screen too, not at the next repaint of the area.
  Hide();
  Update();
}

int CFacePanel::OnEvent(const EventRecord* rec) {
  const auto* state = reinterpret_cast<const MouseState*>(rec->param2);
  switch (rec->code) {
    case kLeftDown:
      if (state) Pick(state->x, state->y, EVENT_FACE_PICKED);
      return 1;
    case kRightDown:
      if (state) Pick(state->x, state->y, EVENT_FACE_INSERT);
      return 1;
    case kPreviousPage:
      grid_.PreviousPage();
      DrawPage();
      return 1;
    case kNextPage:
      grid_.NextPage();
      DrawPage();
      return 1;
    default: return CUIObject::OnEvent(rec);
  }
}
