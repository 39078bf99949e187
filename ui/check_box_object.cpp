/*
 * Keeps a 0 or 1 state in checked_, which is also the frame number of the body sprite. A left
 * press on the sprite is sent to the box's own id, where OnEvent calls Toggle. Toggle and SetCheck
 * both store the state, redraw and then post the event that matches it.
 */
#include "ui/check_box_object.h"

#include "engine/input_module_events.h"
#include "engine/sprite_object.h"

int CCheckBoxObject::Create(const ImageInfo* image, int checked) {
  SpriteObject* sprite = CreateSprite(image);
  if (sprite == nullptr) return 0;
  sprite->SetTopMost();
  sprite->EnableInput(true);
  sprite->Update();
  SetBody(sprite, LINK_FOLLOW_ALL);
  sprite->Subscribe(EVENT_LBUTTON_DOWN, GetId(), EVENT_LBUTTON_DOWN, 0, 0);
  checked_ = checked != 0 ? 1 : 0;
  // Comes after SetBody, because ShowFrame finds the sprite through GetBody; no event is posted
  // for the starting state.
  ShowFrame(checked_);
  return checked_;
}

void CCheckBoxObject::ShowFrame(int frame) {
  auto* sprite = dynamic_cast<SpriteObject*>(GetBody());
  if (sprite == nullptr) return;
  sprite->SetFrame(frame);
  sprite->Update();
}

void CCheckBoxObject::PostIfSet(const EventRecord& e) {
  if (e.target != 0 && e.code != 0) PostEvent(&e);
}

void CCheckBoxObject::Toggle() {
  checked_ = checked_ ? 0 : 1;
  ShowFrame(checked_);
  PostIfSet(checked_ ? checkedEvent_ : uncheckedEvent_);
}

void CCheckBoxObject::SetCheck(int checked) {
  checked_ = checked != 0 ? 1 : 0;
  // A box that is its own body only remembers the state: nothing is drawn or posted.
  if (GetBody() == this) return;
  ShowFrame(checked_);
  PostIfSet(checked_ ? checkedEvent_ : uncheckedEvent_);
}

void CCheckBoxObject::SetCheckedEvent(const EventRecord* e) {
  if (e != nullptr) checkedEvent_ = *e;
}

void CCheckBoxObject::SetUncheckedEvent(const EventRecord* e) {
  if (e != nullptr) uncheckedEvent_ = *e;
}

int CCheckBoxObject::OnEvent(const EventRecord* rec) {
  if (rec != nullptr && rec->code == EVENT_LBUTTON_DOWN) {
    Toggle();
    return 1;
  }
  return SceneObject::OnEvent(rec);
}
