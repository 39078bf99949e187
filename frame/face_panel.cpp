#include "frame/face_panel.h"

#include <algorithm>
#include <string>

#include "engine/canvas_object.h"
#include "engine/input_module_events.h"
#include "engine/sprite_object.h"
#include "frame/skin_panel.h"
#include "session/frame_events.h"
#include "ui/button_object.h"

namespace {

constexpr uint32_t kFrameKey = 0xFF00FF;
constexpr uint32_t kBoxKey = 0xFFFFFF;
// Depths above the grid.
constexpr double kHoverFrameZ = 0.001, kHoverShownZ = 0.1, kButtonZ = 0.2, kBoxZ = 0.25, kSpriteZ = 0.3;
// The parts follow the grid in everything but size (the engine hands a
// parent's new size to its size-linked children as theirs). The hover frame
// shows and hides on its own; the preview box hides with the grid, and the
// page buttons follow its show and hide.
constexpr uint32_t kHoverLink = kPartLink & ~(LINK_SHOW | LINK_HIDE);
constexpr uint32_t kBoxLink = kHoverLink | LINK_HIDE;
constexpr uint32_t kButtonLink = kPartLink;
constexpr const char* kNameFace = "宋体";
constexpr int kNameSize = 12, kNameWeight = 400, kNameAt = 2;
constexpr int kLoopFrames = 0, kLoopForever = -1;

}  // namespace

CButtonObject* CFacePanel::MakeButton(const char* image, int code) {
  ImageInfo info;
  GetImageInfo(&info, image, 0);
  // Hit on the whole cell picture, not only its opaque pixels.
  auto* button = AddPictureButton(this, info, GetId(), code);
  if (!button) return nullptr;
  button->SetZ(canvas_->GetZ() + kButtonZ);
  canvas_->AddChild(button, kButtonLink);
  return button;
}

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
  hover_ = CreateCanvas(cell_, cell_, kFrameKey);
  if (hover_) {
    hover_->SetSize(cell_, cell_);
    hover_->Clear();
    hover_->DrawBorder(kHoverColour, 1);
    hover_->SetZ(canvas_->GetZ() + kHoverFrameZ);
    hover_->Hide();
    canvas_->AddChild(hover_, kHoverLink);
  }
  previous_ = MakeButton(kPreviousImage, kPreviousPage);
  next_ = MakeButton(kNextImage, kNextPage);
  SetBody(canvas_, LINK_FOLLOW_ALL);
  canvas_->EnableInput(true);
  canvas_->SetFocusable(true);
  canvas_->Subscribe(EVENT_LBUTTON_DOWN, GetId(), kLeftDown, 0, 0);
  canvas_->Subscribe(EVENT_RBUTTON_DOWN, GetId(), kRightDown, 0, 0);
  canvas_->Subscribe(EVENT_MOUSE_MOVE, GetId(), kMouseMove, 0, 0);
  canvas_->Subscribe(EVENT_MOUSE_LEAVE, GetId(), kMouseLeave, 0, 0);
  SetTopMost();
  if (grid_.PerPage() == 0) Hide();
  DrawPage();
}

void CFacePanel::AddFace(const std::string& code, const std::string& name, int number) {
  grid_.AddFace({code, name, number});
}

void CFacePanel::LoadIndex(std::string_view text) {
  for (const FaceEntry& e : FaceGrid::ParseIndex(text)) AddFace(e.code, e.name, e.number);
  DrawPage();
}

void CFacePanel::SetGrid(int columns, int rows) {
  if (!canvas_) return;
  columns_ = std::max(columns, 0);
  rows_ = std::max(rows, 0);
  grid_.SetGrid(columns_, rows_, cell_);
  const int w = std::clamp(columns_ * cell_, 0, CanvasObject::kMaxSide);
  const int h = std::clamp(rows_ * cell_, 0, CanvasObject::kMaxSide);
  canvas_->Create(w, h, kGridKey, canvas_->GetRenderer());
  canvas_->SetSize(w, h);
  lastHovered_ = -1;
  if (grid_.PerPage() == 0) {
    Hide();
    Update();
    return;
  }
  DrawPage();
}

void CFacePanel::MoveToCell(SceneObject* object, int index) {
  object->MoveTo(canvas_->GetLeft() + grid_.CellColumn(index) * cell_ + cell_ / 2.0,
                 canvas_->GetTop() + grid_.CellRow(index) * cell_ + cell_ / 2.0);
}

void CFacePanel::PlaceButton(CButtonObject* button, int index, bool enabled) {
  if (!button) return;
  MoveToCell(button, index);
  button->Enable(enabled);
  button->Update();
}

void CFacePanel::DrawPage() {
  if (!canvas_) return;
  // Entry numbers run on across pages: a button cell of one page has the
  // number of a face of the next, so a new page forgets the last hover.
  lastHovered_ = -1;
  const int w = columns_ * cell_, h = rows_ * cell_;
  canvas_->Clear();
  canvas_->SetTextColor(kLineColour, 1.0);
  for (int k = 1; k < columns_; ++k) canvas_->DrawLine(k * cell_, 0, k * cell_, h - 1);
  for (int k = 1; k < rows_; ++k) canvas_->DrawLine(0, k * cell_, w - 1, k * cell_);
  const int per = grid_.PerPage();
  const auto& entries = grid_.Entries();
  for (int index = 0; index < per; ++index) {
    const size_t entry = static_cast<size_t>(per) * static_cast<size_t>(grid_.Page()) + static_cast<size_t>(index);
    if (entry >= entries.size()) break;
    ImageInfo info;
    GetImageInfo(&info, (kThumbPrefix + entries[entry].code).c_str(), 0);
    if (info.record == nullptr) continue;  // the engine logged the missing picture
    canvas_->DrawImage(&info, grid_.CellColumn(index) * cell_ + margin_, grid_.CellRow(index) * cell_ + margin_,
                       face_, face_, 0, 1.0);
  }
  canvas_->DrawBorder(kBorderColour, 1);
  canvas_->Update();
  if (per > 0) {
    PlaceButton(previous_, per, grid_.PreviousEnabled());
    PlaceButton(next_, per + 1, grid_.NextEnabled());
  }
}

void CFacePanel::StopPreview() {
  if (animation_ != 0) CancelAction(animation_);
  animation_ = 0;
}

bool CFacePanel::ShowFace(const FaceEntry& face) {
  ImageInfo info;
  GetImageInfo(&info, (kFacePrefix + face.code).c_str(), 0);
  if (info.record == nullptr) return false;
  if (!preview_) {
    box_ = CreateCanvas(kPreviewBox, kPreviewBox, kBoxKey);
    if (!box_) return false;
    box_->SetSize(kPreviewBox, kPreviewBox);
    box_->SetZ(canvas_->GetZ() + kBoxZ);
    canvas_->AddChild(box_, kBoxLink);
    preview_ = CreateSprite(&info);
    if (!preview_) return false;
    preview_->SetZ(canvas_->GetZ() + kSpriteZ);
    box_->AddChild(preview_, kPartLink);
    box_->SetTopMost();
  } else {
    preview_->SetImage(&info, false);
  }
  preview_->Resize(kPreviewFace, kPreviewFace);
  box_->Clear();
  box_->SetFont(kNameSize, kNameWeight, kNameFace);
  box_->SetTextColor(kHoverColour, 1.0);
  // Our own index names the faces; drawn as they stand, '#' and all.
  box_->DrawPlainText(kNameAt, kNameAt, face.name.c_str());
  box_->DrawBorder(kBorderColour, 1);
  return true;
}

void CFacePanel::ShowPreview(int x, int y) {
  if (!canvas_) return;
  const int per = grid_.PerPage();
  const int index = grid_.CellAt(x, y);
  const int entry = index < 0 ? -1 : per * grid_.Page() + index;
  if (entry == lastHovered_) return;
  lastHovered_ = entry;
  const auto& entries = grid_.Entries();
  const bool isFace = index >= 0 && index < per && entry < static_cast<int>(entries.size());
  if (hover_ && index >= 0) MoveToCell(hover_, index);
  if (hover_) {
    // A face is framed (its picture may be missing: then it has no preview).
    hover_->SetZ(canvas_->GetZ() + kHoverShownZ);
    if (isFace) hover_->Show();
    else hover_->Hide();
    hover_->Update();
  }
  StopPreview();
  if (isFace && ShowFace(entries[static_cast<size_t>(entry)])) {
    const FaceGrid::Point at = grid_.PreviewCentre(grid_.CellColumn(index), grid_.CellRow(index), canvas_->GetLeft(),
                                                   canvas_->GetTop(), canvas_->GetRight(), canvas_->GetBottom());
    box_->MoveTo(at.x, at.y);
    preview_->MoveTo(at.x, at.y);
    box_->Show();
    preview_->Show();
    box_->Update();
    animation_ = AnimateFrames(preview_, kLoopFrames, kLoopForever, 0, 0, nullptr);
    return;
  }
  // A button cell, an empty cell or a face without its picture.
  if (box_) {
    box_->Hide();
    box_->Update();
  }
}

void CFacePanel::Pick(int x, int y, int code) {
  const int entry = grid_.EntryAt(x, y);
  if (entry < 0) return;
  SceneObject* target = FindObjectByName(kTarget);
  if (target == nullptr) return;
  EventRecord e;
  MakeEventRecord(&e, target->GetId(), code,
                  reinterpret_cast<std::intptr_t>(grid_.Entries()[static_cast<size_t>(entry)].name.c_str()),
                  (static_cast<std::intptr_t>(y) << 16) | (x & 0xFFFF));
  target->OnEvent(&e);
  // Hidden at once on the screen too, not at the next repaint of the area.
  Hide();
  Update();
}

void CFacePanel::PickFace(int x, int y) { Pick(x, y, EVENT_FACE_PICKED); }

void CFacePanel::PickFaceInsert(int x, int y) { Pick(x, y, EVENT_FACE_INSERT); }

void CFacePanel::Hide() {
  StopPreview();
  // The hover frame does not follow the grid's hide: it goes by hand, and
  // the next hover over the same face frames it again.
  if (hover_) {
    hover_->Hide();
    hover_->Update();
  }
  lastHovered_ = -1;
  CUIObject::Hide();
}

int CFacePanel::OnEvent(const EventRecord* rec) {
  if (rec == nullptr) return CUIObject::OnEvent(rec);
  const auto* state = reinterpret_cast<const MouseState*>(rec->param2);
  // The mouse relative to the panel's top-left corner.
  const auto at = [&](auto fn) {
    if (state && canvas_)
      fn(state->x - static_cast<int>(canvas_->GetLeft()), state->y - static_cast<int>(canvas_->GetTop()));
    return 1;
  };
  switch (rec->code) {
    case kLeftDown: return at([this](int x, int y) { PickFace(x, y); });
    case kRightDown: return at([this](int x, int y) { PickFaceInsert(x, y); });
    case kMouseMove: return at([this](int x, int y) { ShowPreview(x, y); });
    case kMouseLeave:
      if (hover_) {
        hover_->Hide();
        hover_->Update();
      }
      lastHovered_ = -1;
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
