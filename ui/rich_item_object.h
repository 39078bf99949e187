// CRichItemObject: an inline object of a rich-text view (a picture, an
// animation or an image button) that stands in one node of the text and
// travels with it. A button reports its click to the owner view by its own
// id, like a link.
#pragma once

#include <string>

#include "engine/image_record.h"
#include "ui/ui_object.h"

class SpriteObject;

// Sent to inline objects with the text-area width and height.
inline constexpr int EVENT_FIT_ITEM = 1049;
// Posted to the owner view: param1 is the id of the link or button clicked.
inline constexpr int EVENT_LINK_OPEN = 80000007;

class CRichItemObject : public CUIObject {
 public:
  CRichItemObject();
  ~CRichItemObject() override = default;

  int OnEvent(const EventRecord* rec) override;

  // Width and height 0 take the image's own. Each returns the item's id.
  virtual int CreatePicture(const ImageInfo& image, int width, int height);
  virtual int CreateAnimation(const char* imageName, int width, int height);
  virtual int CreateButton(const char* imageName, int ownerId, int width, int height);
  virtual void OnFit(int /*areaWidth*/, int /*areaHeight*/) {}
  virtual void SetUrl(const std::string& url) { url_ = url; }
  virtual void ShowItem();
  virtual void HideItem();
  virtual void SetItemClipRect(const ViewRect& rect);
  virtual void SetLabel(const std::string& label) { label_ = label; }
  virtual const std::string& GetLabel() const { return label_; }
  virtual int GetBodyId();
  virtual int GetItemWidth() { return static_cast<int>(GetWidth()); }
  virtual int GetItemHeight() { return static_cast<int>(GetHeight()); }
  // 0 normal, 1 hover, 2 pressed, 3 disabled.
  virtual void SetFrame(int frame);

  const std::string& GetUrl() const { return url_; }
  int GetOwnerId() const { return ownerId_; }
  SpriteObject* GetSprite() const { return sprite_; }

 private:
  SpriteObject* MakeBody(const ImageInfo& image, int width, int height);

  std::string label_;
  std::string url_;
  int ownerId_ = 0;
  SpriteObject* sprite_ = nullptr;
};
