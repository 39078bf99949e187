/*
 * Turns mouse and key events into frame changes, sounds and one stored click event. Create builds
 * the sprite and subscribes the button to its mouse events; these reach OnEvent, which passes them
 * to the handlers. The bits in flags_ decide whether the event goes out on press or on release,
 * and whether hovering may change the frame. Without a sprite, the frame and hit-test methods do
 * nothing or return 0.
 */
#include "ui/button_object.h"

#include "engine/canvas_object.h"
#include "engine/input_module_events.h"
#include "engine/sprite_object.h"
#include "ui/ui_events.h"

namespace {

// Input codes the image hands to the button under the same codes.
constexpr int kImageInputs[] = {EVENT_MOUSE_ENTER, EVENT_MOUSE_LEAVE, EVENT_LBUTTON_DOWN, EVENT_CLICK};
constexpr uint32_t kTextLayerKey = 0xFF00FF;
constexpr double kTextLayerAbove = 0.01;
constexpr const char* kLabelFace = "宋体";

const MouseState* MouseOf(const EventRecord* rec) { return reinterpret_cast<const MouseState*>(rec->param2); }

}  // namespace

void CButtonObject::Create(const ImageInfo* image, const EventRecord* click, int flags, int imageFlags) {
  image_ = CreateSprite(image);
  // Without a sprite nothing else is set up: flags and click event are not stored either.
  if (image_ == nullptr) return;
  image_->SetFrame(kFrameNormal);
  image_->SetTopMost();
  image_->AddFlags(static_cast<uint32_t>(imageFlags));
  SetBody(image_, LINK_FOLLOW_ALL);
  // The subscription carries the button's id, which is why the button must be registered first.
  for (int code : kImageInputs) image_->Subscribe(code, GetId(), code, 0, 0);
  if (flags & BUTTON_FOCUSABLE) {
    SceneObject::SetFocusable(true);
    SubscribeSelf(EVENT_KEY_DOWN);
  }
  // Added to the existing bits, so a SetFireOnPress made before Create still holds.
  flags_ |= static_cast<uint32_t>(flags);
  if (click != nullptr) click_ = *click;
}

void CButtonObject::SetClickEvent(const EventRecord* e) {
  if (e != nullptr) click_ = *e;
}

void CButtonObject::SetImage(const ImageInfo* image, int resize) {
  if (image_ != nullptr) image_->SetImage(image, resize != 0);
}

CanvasObject* CButtonObject::GetTextLayer() {
  // Gives the existing layer, or null while there is no image to lay it over.
  if (textLayer_ != nullptr || image_ == nullptr) return textLayer_;
  // Takes the image's size at this first call; SetImage does not touch the layer later.
  textLayer_ = CreateCanvas(static_cast<int>(image_->GetWidth()), static_cast<int>(image_->GetHeight()), kTextLayerKey);
  if (textLayer_ == nullptr) return nullptr;
  textLayer_->SetTopMost();
  textLayer_->MoveTo(image_->GetX(), image_->GetY());
  // Just in front of the image: at z 5 the layer gets 5.01.
  textLayer_->SetZ(image_->GetZ() + kTextLayerAbove);
  image_->AddChild(textLayer_, LINK_FOLLOW_ALL);
  return textLayer_;
}

void CButtonObject::SetSound(int index, const char* name) {
  if (index < 0 || index >= kSoundCount) return;
  // A null name empties the slot, which PlaySlot treats as silent.
  sounds_[index] = name != nullptr ? name : "";
}

void CButtonObject::PlaySlot(int index) {
  if (!sounds_[index].empty()) PlaySound(sounds_[index].c_str(), 1, nullptr);
}

void CButtonObject::OnMouseEnter() {
  // A checked button keeps its pressed frame while the pointer passes, with no sound or cursor
  // change.
  if (!IsInputEnabled() || IsChecked()) return;
  SetFrame(kFrameHover);
  PlaySlot(kSoundEnter);
  if (handCursor_) ShowHandCursor();
}

void CButtonObject::OnMouseLeave() {
  if (!IsInputEnabled() || IsChecked()) return;
  SetFrame(kFrameNormal);
  PlaySlot(kSoundLeave);
  if (handCursor_) ShowArrowCursor();
}

void CButtonObject::OnMouseDown() {
  if (!IsInputEnabled()) return;
  SetFrame(kFramePressed);
  PlaySlot(kSoundPress);
  // Code 0 means no click event is set. OnClick tests the same flag the other way round, so a
  // press and its release send one event between them.
  if ((flags_ & BUTTON_FIRE_ON_PRESS) && click_.code != 0) SendEvent(&click_);
}

void CButtonObject::OnClick() {
  SetFrame(kFrameHover);
  if (!(flags_ & BUTTON_FIRE_ON_PRESS) && click_.code != 0) SendEvent(&click_);
}

int CButtonObject::HitTestImage(int x, int y) { return image_ != nullptr ? image_->HitTest(x, y) : 0; }

void CButtonObject::SetFrame(int n) {
  if (image_ == nullptr) return;
  image_->SetFrame(n);
  image_->Update();
}

int CButtonObject::GetFrame() { return image_ != nullptr ? image_->GetFrame() : 0; }

// Sends the stored event directly, without testing the flags, the code or whether input is
// enabled.
void CButtonObject::FireClick() { SendEvent(&click_); }

void CButtonObject::SetText(const char* text, uint32_t colour, int size) {
  // Fetched before text is tested, so a null text can still create the layer.
  CanvasObject* layer = GetTextLayer();
  if (layer == nullptr || text == nullptr) return;
  layer->SetTextColor(colour, 1.0);
  layer->SetFont(size, 400, kLabelFace);
  layer->DrawTextCentred(static_cast<int>(layer->GetWidth() * 0.5), static_cast<int>(layer->GetHeight() * 0.5), text);
  layer->Update();
}

void CButtonObject::SetCheck(int on) {
  if (on) {
    flags_ |= BUTTON_CHECKED;
    SetFrame(kFramePressed);
  } else {
    flags_ &= ~uint32_t{BUTTON_CHECKED};
    MouseState mouse;
    GetMouseState(&mouse);
    // OnMouseEnter and OnMouseLeave left the frame alone while the button was checked, so the
    // pointer's present position decides between hover and normal.
    SetFrame(HitTestImage(mouse.x, mouse.y) ? kFrameHover : kFrameNormal);
  }
}

int CButtonObject::OnEvent(const EventRecord* rec) {
  if (rec == nullptr) return SceneObject::OnEvent(rec);
  const MouseState* mouse = MouseOf(rec);
  switch (rec->code) {
    case EVENT_MOUSE_ENTER:
      OnMouseEnter();
      return 0;
    case EVENT_MOUSE_LEAVE:
      OnMouseLeave();
      return 0;
    case EVENT_LBUTTON_DOWN:
      OnMouseDown();
      return 0;
    case EVENT_CLICK:
      // Tested at the release point: a press dragged off the image is no click.
      if (mouse != nullptr && HitTestImage(mouse->x, mouse->y) && IsInputEnabled()) OnClick();
      return 0;
    case EVENT_KEY_DOWN:
      // The key arrives in the same MouseState record; Enter needs no hit test.
      if (mouse != nullptr && mouse->keyDown == kKeyEnter && IsInputEnabled()) OnClick();
      return 0;
    case EVENT_ENABLED:
      if (image_ != nullptr) {
        MouseState now;
        // The record may come without a mouse state; the current one is then read into now.
        if (mouse == nullptr) mouse = GetMouseState(&now);
        // Compared with the sprite's id, not the button's, as the sprite is what the pointer
        // hovers over.
        SetFrame(mouse->hovered == image_->GetId() ? kFrameHover : kFrameNormal);
        image_->EnableInput(true);
        Update();
      }
      return 0;
    case EVENT_DISABLED:
      if (image_ != nullptr) {
        // Input goes off on the sprite as well as the button, and EVENT_ENABLED turns it on again.
        image_->EnableInput(false);
        SetFrame(kFrameDisabled);
        Update();
      }
      return 0;
    default:
      return SceneObject::OnEvent(rec);
  }
}

CButtonObject* AddPictureButton(SceneObject* owner, const ImageInfo& picture, int target, int code, int flags,
                                int imageFlags) {
  auto* button = new CButtonObject;
  // Must come before Create, which needs the button's id for its subscriptions.
  owner->AddObject(button);
  if (!button->IsRegistered()) {
    // The scene did not take the button, so it is still owned here and must be freed.
    delete button;
    return nullptr;
  }
  EventRecord click;
  // The click record is local; Create copies it into the button, so it may go out of scope on
  // return.
  button->Create(&picture, MakeEventRecord(&click, target, code, 0, 0), flags, imageFlags);
  return button;
}
