#include "ui/link_object.h"

#include "engine/canvas_object.h"
#include "engine/sprite_object.h"
#include "ui/rich_item_object.h"
#include "ui/rich_text_object.h"

namespace {

// The hover picture stands one whole z step above the link and fades in.
constexpr double kHoverAbove = 1.0;
constexpr double kHoverFadeStep = 0.1;
constexpr uint32_t kHoverFadeInterval = 30;
// The hover sprite leaves with the link and nothing else.
constexpr uint32_t kHoverLink = LINK_REMOVE_WITH_PARENT;

}  // namespace

SpriteObject* CLinkObject::Create(const std::string& url, const std::string& hoverImage, int ownerId) {
  url_ = url;
  ownerId_ = ownerId;
  if (hoverImage.empty() || hover_ != nullptr) return hover_;
  ImageInfo info;
  GetImageInfo(&info, hoverImage.c_str(), 0);
  if (info.record == nullptr) return nullptr;
  hover_ = CreateSprite(&info);
  if (hover_ != nullptr) SceneObject::AddChild(hover_, kHoverLink);
  return hover_;
}

void CLinkObject::Fire() {
  if (url_.empty()) return;
  EventRecord e;
  PostEvent(MakeEventRecord(&e, ownerId_, EVENT_LINK_OPEN, GetId(), 0));
}

void CLinkObject::ShowHover() {
  SceneObject* owner = FindObjectById(ownerId_);
  if (hover_ == nullptr || owner == nullptr) return;
  hover_->SetZ(GetZAbove() + kHoverAbove);
  hover_->SetAlpha(0);
  hover_->Show();
  // Centred on the owner's text canvas, which sits inside the view's
  // margins and beside its scroll bar, not on the view itself.
  auto* view = dynamic_cast<CRichTextObject*>(owner);
  SceneObject* over = view && view->GetTextSurface() ? static_cast<SceneObject*>(view->GetTextSurface()) : owner;
  hover_->MoveTo(over->GetX(), over->GetY());
  hover_->Update();
  CancelObjectActions(hover_->GetId());
  FadeTo(hover_, kHoverFadeStep, 1.0, kHoverFadeInterval, nullptr);
}

void CLinkObject::HideHover() {
  if (hover_ == nullptr) return;
  hover_->Hide();
  hover_->Update();
}
