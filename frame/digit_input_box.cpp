/*
 * Builds a skinned box from three parts: a body canvas that carries the others, a back that shows
 * the stretched picture, and a digit edit on top. OnCreate makes them in that order and ends in
 * Layout, which redraws for width_ and runs again after SetWidth. Layout and EditWidth are virtual
 * and already run during OnCreate, so a derived class needs its own parts ready by then.
 */
#include "frame/digit_input_box.h"

#include <algorithm>
#include <cstdlib>

#include "engine/canvas_object.h"
#include "frame/digit_edit.h"
#include "frame/strip_pieces.h"

int CDigitInputBox::OnCreate() {
  ImageInfo info;
  GetImageInfo(&info, kBackImage, 0);
  const int iw = std::max(info.width, 1), ih = std::max(info.height, 1);
  body_ = CreateCanvas(iw, ih, kKey);
  back_ = CreateCanvas(iw, ih, kKey);
  if (!body_ || !back_) return 0;
  body_->Show();
  body_->Update();
  SetBody(body_, LINK_FOLLOW_ALL);
  back_->SetZ(GetZ() + kBackAbove);
  body_->AddChild(back_, kPartLink);
  edit_ = new CDigitEdit;
  AddObject(edit_);
  if (!edit_->IsRegistered()) {
    delete edit_;
    edit_ = nullptr;
    return 0;
  }
  edit_->Create(EditWidth(iw), std::max(ih - kEditInset, 1), kEditStyle);
  edit_->SetBackgroundColour(kEditBack);
  edit_->SetColour(0);
  edit_->SetZ(GetZ() + kEditAbove);
  body_->AddChild(edit_, kPartLink);
  edit_->Activate();
  // The box starts at the picture's own width; a width set before creation is replaced here.
  width_ = iw;
  Layout();
  return 1;
}

void CDigitInputBox::SetWidth(int pixels) {
  width_ = pixels;
  Layout();
}

void CDigitInputBox::Layout() {
  if (!body_ || !back_) return;
  ImageInfo info;
  GetImageInfo(&info, kBackImage, 0);
  const int ih = std::max(info.height, 1);
  if (width_ <= 0) width_ = std::max(info.width, 1);
  const int w = width_;
  body_->Create(w, ih, kKey, body_->GetRenderer());
  body_->SetSize(w, ih);
  body_->Clear();
  body_->Update();
  back_->Create(w, ih, kKey, back_->GetRenderer());
  back_->SetSize(w, ih);
  back_->Clear();
  if (info.record != nullptr)
    for (const StripPiece& p : StripPieces(info.width, w)) {
      ImageInfo piece = info;
      // Piece offsets count from the picture's left edge, so they are added to its own place in
      // the source.
      piece.sourceX += p.sourceX;
      piece.width = p.sourceWidth;
      back_->DrawImage(&piece, p.x, 0, p.width, ih, 0, 1.0);
    }
  back_->MoveTo(body_->GetX(), body_->GetY());
  back_->Show();
  back_->Update();
  if (edit_) {
    edit_->ResizeView(EditWidth(w), static_cast<int>(edit_->GetHeight()));
    // With this class's EditWidth the shift is 0 and the edit is centred; a narrower edit moves
    // left by half the extra room.
    edit_->MoveTo(back_->GetX() - (w - EditWidth(w) - kEditInset) / 2.0, back_->GetY());
    edit_->Show();
    edit_->Update();
  }
}

void CDigitInputBox::Activate() {
  if (edit_) edit_->Activate();
}

void CDigitInputBox::Clear() {
  if (edit_) edit_->Clear();
}

void CDigitInputBox::SetText(const char* text) {
  if (!edit_) return;
  edit_->AppendText(text);
  edit_->Activate();
}

std::string CDigitInputBox::GetText() {
  if (!edit_) return {};
  char* t = edit_->GetPlainText();
  std::string s = t ? t : "";
  // The text is a malloc buffer owned by the caller; free accepts null.
  std::free(t);
  return s;
}

void CDigitInputBox::SetMaxLength(int bytes) {
  if (edit_) edit_->SetMaxLength(bytes);
}
