/*
 * Shows a picture, an animation or a button as one object inside a rich text. Each Create method
 * builds the sprite through MakeBody, sets the label that stands for the object in text and
 * returns the item's id. For a button, the sprite's mouse events are subscribed to the item, whose
 * OnEvent changes the frame and posts EVENT_LINK_OPEN to the owner on a click.
 */
#include "ui/rich_item_object.h"

#include "engine/input_module_events.h"
#include "engine/sprite_object.h"
#include "ui/ui_events.h"

namespace {

constexpr char kUnknownLabel[] = "[未知物体]";
constexpr char kPictureLabel[] = "[图片]";
constexpr char kAnimationLabel[] = "[动画]";
constexpr char kButtonLabel[] = "[按钮]";
constexpr int kFrameNormal = 0, kFrameHover = 1, kFramePressed = 2, kFrameDisabled = 3;
// A button's sprite hands these to the item with the same codes.
constexpr int kButtonInputs[] = {EVENT_MOUSE_ENTER, EVENT_MOUSE_LEAVE, EVENT_LBUTTON_DOWN, EVENT_CLICK};
constexpr int kLoopForever = -1;

}  // namespace

CRichItemObject::CRichItemObject() : label_(kUnknownLabel) {}

SpriteObject* CRichItemObject::MakeBody(const ImageInfo& image, int width, int height) {
  sprite_ = CreateSprite(&image);
  if (sprite_ == nullptr) return nullptr;
  // Each side falls back on its own: a width of 40 with height 0 gives 40 by the image's height.
  sprite_->SetSize(width > 0 ? width : image.width, height > 0 ? height : image.height);
  sprite_->Update();
  SetBody(sprite_, LINK_FOLLOW_ALL);
  return sprite_;
}

int CRichItemObject::CreatePicture(const ImageInfo& image, int width, int height) {
  MakeBody(image, width, height);
  label_ = kPictureLabel;
  // The id is returned even when no sprite could be made; GetBodyId then gives 0.
  return GetId();
}

int CRichItemObject::CreateAnimation(const char* imageName, int width, int height) {
  ImageInfo info;
  GetImageInfo(&info, imageName, 0);
  if (MakeBody(info, width, height) != nullptr) AnimateFrames(sprite_, 0, kLoopForever, 0, 0, nullptr);
  label_ = kAnimationLabel;
  return GetId();
}

int CRichItemObject::CreateButton(const char* imageName, int ownerId, int width, int height) {
  ownerId_ = ownerId;
  ImageInfo info;
  GetImageInfo(&info, imageName, 0);
  if (MakeBody(info, width, height) != nullptr) {
    // Needs the item's id, so the item must have one before CreateButton is called.
    for (int code : kButtonInputs) sprite_->Subscribe(code, GetId(), code, 0, 0);
    sprite_->EnableInput(true);
  }
  label_ = kButtonLabel;
  return GetId();
}

void CRichItemObject::ShowItem() {
  Show();
  Update();
}

void CRichItemObject::HideItem() {
  Hide();
  Update();
}

void CRichItemObject::SetItemClipRect(const ViewRect& r) {
  SetClipRect(r.left, r.top, r.right, r.bottom);
  Update();
}

int CRichItemObject::GetBodyId() { return sprite_ != nullptr ? sprite_->GetId() : 0; }

void CRichItemObject::SetFrame(int frame) {
  // A frame the image lacks leaves the present one standing: with a single-frame button, hover (1)
  // is not below the count of 1 and is ignored.
  if (sprite_ == nullptr || frame >= sprite_->GetFrameCount()) return;
  sprite_->SetFrame(frame);
  sprite_->Update();
}

int CRichItemObject::OnEvent(const EventRecord* rec) {
  switch (rec->code) {
    case EVENT_FIT_ITEM:
      OnFit(static_cast<int>(rec->param1), static_cast<int>(rec->param2));
      return 0;
    case EVENT_MOUSE_ENTER:
      RequestCursor(true);
      SetFrame(kFrameHover);
      return 0;
    case EVENT_MOUSE_LEAVE:
      RequestCursor(false);
      SetFrame(kFrameNormal);
      return 0;
    case EVENT_LBUTTON_DOWN:
      SetFrame(kFramePressed);
      return 0;
    case EVENT_CLICK: {
      SetFrame(kFrameHover);
      // The owner reads the url from this item when the event arrives: an
      // item removed meanwhile opens nothing.
      EventRecord e;
      // A button without a url still changes its frames but posts nothing. The event carries just
      // the item's id in param1.
      if (!url_.empty()) PostEvent(MakeEventRecord(&e, ownerId_, EVENT_LINK_OPEN, GetId(), 0));
      return 0;
    }
    case EVENT_ENABLED:
      SetFrame(kFrameHover);
      EnableInput(true);
      return 0;
    case EVENT_DISABLED:
      SetFrame(kFrameDisabled);
      EnableInput(false);
      return 0;
    default:
      return CUIObject::OnEvent(rec);
  }
}
