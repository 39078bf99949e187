/*
 * Adds a drop-down history to the amount input. A press of the button and a click on a list item
 * both come back to OnEvent as codes, and a picked value replaces the edit's text. The button is
 * made before the base is created, the list only at the first AddHistory. List items point into
 * the history's strings, so an item has to leave the list before its string is destroyed.
 */
#include "frame/digit_combo_box.h"

#include <algorithm>

#include "engine/canvas_object.h"
#include "frame/digit_edit.h"
#include "frame/input_history_list.h"
#include "ui/button_object.h"

namespace {
constexpr double kButtonAbove = 0.3;
}

int CDigitComboBox::EditWidth(int width) {
  ImageInfo b;
  GetImageInfo(&b, kButtonImage, 0);
  return std::max(width - b.width, 1);
}

int CDigitComboBox::OnCreate() {
  // The button comes first so that the base's layout already leaves it room.
  ImageInfo image;
  GetImageInfo(&image, kButtonImage, 0);
  button_ = AddPictureButton(this, image, GetId(), kToggle, BUTTON_FIRE_ON_PRESS);
  if (!button_) return 0;
  button_->SetSound(CButtonObject::kSoundEnter, "SndTouchButton");
  button_->SetSound(CButtonObject::kSoundPress, "SndHitButton");
  if (!CDigitInputBox::OnCreate()) return 0;
  button_->SetZ(GetZ() + kButtonAbove);
  // The button keeps its own size when the body is resized.
  if (body_) body_->AddChild(button_, kPartLink & ~uint32_t{LINK_SIZE});
  Layout();
  return 1;
}

void CDigitComboBox::Layout() {
  CDigitInputBox::Layout();
  if (!button_ || !back_ || !edit_) return;
  const int bw = static_cast<int>(button_->GetWidth());
  // Positions are centres. With a back 100 wide centred at 200 and a button 20 wide, the edit is
  // 80 wide and spans 153 to 233, and the button spans 231 to 251.
  edit_->MoveTo(back_->GetX() - bw / 2 + 3, back_->GetY());
  edit_->Update();
  button_->MoveTo(back_->GetRight() - bw / 2 + 1, edit_->GetY());
  button_->Show();
  button_->Update();
}

void CDigitComboBox::AddHistory(const std::string& text) {
  if (list_ == nullptr) {
    auto* list = new CInputHistoryList;
    AddObject(list);
    // list_ stays null here, so the text is dropped and the next call tries again.
    if (!list->IsRegistered()) {
      delete list;
      return;
    }
    list_ = list;
    list_->Create(std::max(width_ - 2, 1), kItemHeight, kFontSize, kListColour);
    list_->SetTopMost();
    list_->SetFocusable(true);
    list_->SetZ(kListZ);
  }
  if (history_.size() >= kMaxHistory) {
    list_->RemoveItem(history_.front().c_str());
    history_.pop_front();
  }
  // A deque leaves its other elements in place when its ends change, so the pointers held by older
  // items stay valid; a vector could move them.
  history_.push_back(text);
  EventRecord click;
  MakeEventRecord(&click, GetId(), kPicked, reinterpret_cast<std::intptr_t>(history_.back().c_str()),
                  reinterpret_cast<std::intptr_t>(list_));
  list_->AddItem(history_.back().c_str(), &click, kItemColour);
  list_->Hide();
  list_->Update();
}

void CDigitComboBox::ToggleHistory() {
  if (list_ == nullptr || button_ == nullptr) return;
  if (list_->IsShown()) {
    list_->Hide();
    list_->Update();
    return;
  }
  SetFocusObject(list_->GetId());
  list_->MoveTo(button_->GetRight() - list_->GetWidth() / 2, button_->GetBottom() + list_->GetHeight() / 2);
  list_->Show();
  list_->Update();
}

int CDigitComboBox::OnEvent(const EventRecord* rec) {
  if (rec->code == kToggle) {
    ToggleHistory();
  } else if (rec->code == kPicked) {
    // The text is one of our history entries; it is copied before the
    // entry could go.
    const std::string text = rec->param1 ? reinterpret_cast<const char*>(rec->param1) : "";
    // SetText appends, so the old value has to go first.
    Clear();
    SetText(text.c_str());
    if (list_) {
      list_->Hide();
      list_->Update();
    }
  }
  return CDigitInputBox::OnEvent(rec);
}
