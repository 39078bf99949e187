/*
 * Builds the table's claim buttons, start button with slogan and ask button as hidden pictures on
 * one view, then places, shows and enables them. Create has to run first; until then, or when a
 * picture has no record, a pointer stays null and the other methods skip it. Claim buttons are
 * reached by kind, which indexes both the buttons and their enabled flags.
 */
#include "mahjong/action_bar.h"

#include "engine/sprite_object.h"
#include "ui/button_object.h"

namespace {

struct ButtonRow {
  int kind;
  const char* image;
  int code;
};
// The row from left to right: pass, hu, kong, peng, chi.
constexpr ButtonRow kRow[] = {
    {5, "btn_Guo_big", ActionBar::kPassEvent}, {4, "btn_Hu_big", ActionBar::kHuEvent},
    {2, "btn_Gang_big", ActionBar::kGangEvent}, {1, "btn_Peng_big", ActionBar::kPengEvent},
    {3, "btn_Chi_big", ActionBar::kChiEvent},
};
constexpr char kCancelImage[] = "btn_Xiao_big";
constexpr char kStartImage[] = "btn_StartGame";
constexpr char kAskImage[] = "btn_AskCardView";
constexpr char kSloganImage[] = "bit_slogan";
constexpr char kTouchSound[] = "SndTouchButton";
constexpr char kHitSound[] = "SndHitButton";
constexpr int kDefaultButton = 43;  // a missing pass picture counts as 43 x 43

const char* ImageOf(int kind) {
  for (const ButtonRow& b : kRow)
    if (b.kind == kind) return b.image;
  return nullptr;
}

}  // namespace

// Null means the picture has no record or no button was made, and Create stores it as it is. A new
// button starts hidden until ShowBar, ShowStart or ShowAsk brings it up.
CButtonObject* ActionBar::Make(const char* image, int code) {
  ImageInfo info;
  view_->GetImageInfo(&info, image, 0);
  if (!info.record) return nullptr;
  auto* button = AddPictureButton(view_, info, view_->GetId(), code);
  if (!button) return nullptr;
  button->SetSound(CButtonObject::kSoundEnter, kTouchSound);
  button->SetSound(CButtonObject::kSoundPress, kHitSound);
  button->SetUseHandCursor(1);
  button->SetZ(kDepth);
  button->Hide();
  return button;
}

void ActionBar::Create(GameObject* view) {
  // Only the first call with a view builds anything; a second one would overwrite the pointers
  // with a new set of buttons.
  if (view_ || !view) return;
  view_ = view;
  for (const ButtonRow& b : kRow) buttons_[static_cast<size_t>(b.kind)] = Make(b.image, b.code);
  start_ = Make(kStartImage, kStartEvent);
  ask_ = Make(kAskImage, kAskEvent);
  // The press is heard from the request itself, which may be refused.
  if (ask_) ask_->SetSound(CButtonObject::kSoundPress, nullptr);
  ImageInfo info;
  view->GetImageInfo(&info, kSloganImage, 0);
  if (info.record) slogan_ = view->CreateSprite(&info);
  if (slogan_) slogan_->SetZ(kDepth), slogan_->Hide();
}

CButtonObject* ActionBar::Button(int kind) const {
  return kind >= 1 && kind <= 5 ? buttons_[static_cast<size_t>(kind)] : nullptr;
}

int ActionBar::KindOfEvent(int code) {
  for (const ButtonRow& b : kRow)
    if (b.code == code) return b.kind;
  return 0;
}

void ActionBar::Layout(const PageRect& area, int viewHeight, int ownHandDepth, bool chiAllowed) {
  const int L = area.left, R = area.right, B = area.bottom;
  CButtonObject* pass = Button(5);
  const int c = pass && pass->GetWidth() > 0 ? static_cast<int>(pass->GetWidth()) : kDefaultButton;
  const int h = pass && pass->GetHeight() > 0 ? static_cast<int>(pass->GetHeight()) : kDefaultButton;
  // A view of 600 px or less drops the 10 px shift to the right and brings the row 10 px nearer
  // the hand.
  const bool low = viewHeight <= 600;
  const int e = low ? 0 : 10, f = low ? 5 : 15, k = chiAllowed ? 0 : 1;
  // Centres a row of 5 - k buttons in the right half, with 10 px spare for the gap after pass. For
  // an area from 0 to 1024, c = 43, a high view and chi allowed, x0 = 512 + 143 + 21 + 10 = 686;
  // without chi it is 708.
  const int x0 = L + (R - L) / 2 + ((R - L) / 2 + c * (k - 5) - 10) / 2 + c / 2 + e;
  const int y = B - h / 2 - ownHandDepth - f - 35;
  // Indexed by kind, not by place: for x0 = 686 pass is at 676, hu at 729, kong at 772, peng at
  // 815 and chi at 858.
  const int centres[6] = {0, x0 + 3 * c, x0 + 2 * c, x0 + 4 * c, x0 + c, x0 - 10};
  for (int kind = 1; kind <= 5; ++kind) {
    if (CButtonObject* b = Button(kind)) b->MoveTo(centres[kind], y), b->Update();
  }
  if (start_) {
    const int sh = static_cast<int>(start_->GetHeight());
    const int sy = B - 35 - ownHandDepth - sh / 2 + 10 + (low ? 15 : 0);
    start_->MoveTo(L + (R - L) / 2.0, sy);
    start_->Update();
    if (slogan_) {
      // Leaves 8 px between the button's bottom edge and the slogan's top.
      slogan_->MoveTo(L + (R - L) / 2.0 + 5, sy + sh / 2.0 + 8 + slogan_->GetHeight() / 2);
      slogan_->Update();
    }
  }
  if (ask_) {
    ask_->MoveTo(L + ask_->GetWidth() / 2.0, B - ask_->GetHeight() / 2.0);
    ask_->Update();
  }
}

void ActionBar::ShowBar(bool show, bool chiAllowed) {
  shown_ = show;
  for (int kind = 1; kind <= 5; ++kind) {
    CButtonObject* b = Button(kind);
    if (!b) continue;
    if (show && (kind != 3 || chiAllowed)) b->Show();
    else b->Hide();
    // Showing a button does not make it clickable: its stored flag is applied again, and that
    // starts as false.
    b->Enable(enabled_[static_cast<size_t>(kind)] ? 1 : 0);
    b->Update();
  }
}

void ActionBar::Enable(int kind, bool on) {
  if (kind < 1 || kind > 5) return;
  // Stored before the button is looked up, so the flag holds even when the button is missing.
  enabled_[static_cast<size_t>(kind)] = on;
  if (CButtonObject* b = Button(kind)) {
    b->Enable(on ? 1 : 0);
    b->Update();
  }
}

bool ActionBar::IsEnabled(int kind) const { return kind >= 1 && kind <= 5 && enabled_[static_cast<size_t>(kind)]; }

void ActionBar::ChoiceImage(int kind, bool cancel) {
  CButtonObject* b = Button(kind);
  if (!b || (kind != 2 && kind != 3)) return;
  ImageInfo info;
  view_->GetImageInfo(&info, cancel ? kCancelImage : ImageOf(kind), 0);
  if (!info.record) return;
  b->SetImage(&info, 1);
  // After the picture swap the frame follows the flag, so a disabled button keeps its disabled
  // look.
  b->SetFrame(enabled_[static_cast<size_t>(kind)] ? CButtonObject::kFrameNormal : CButtonObject::kFrameDisabled);
  b->Update();
}

void ActionBar::ShowStart(bool show, bool slogan) {
  for (SceneObject* o : {static_cast<SceneObject*>(start_), static_cast<SceneObject*>(slogan_)}) {
    if (!o) continue;
    if (show && (o == start_ || slogan)) o->Show();
    else o->Hide();
    o->Update();
  }
  if (start_) start_->Enable(show ? 1 : 0);
}

void ActionBar::ShowAsk(bool show) {
  if (!ask_) return;
  if (show) ask_->Show();
  else ask_->Hide();
  ask_->Update();
}

void ActionBar::EnableAsk(bool on) {
  if (!ask_) return;
  ask_->Enable(on ? 1 : 0);
  ask_->Update();
}

bool ActionBar::IsStartShown() const { return start_ && start_->IsShown(); }

void ActionBar::Centre(int kind, int* x, int* y) {
  // Kind 0 means the start button here, whereas Button(0) gives null.
  CButtonObject* b = kind == 0 ? start_ : Button(kind);
  *x = b ? static_cast<int>(b->GetX()) : 0;
  *y = b ? static_cast<int>(b->GetY()) : 0;
}
