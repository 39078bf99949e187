// CLinkObject: the invisible control behind a run of link text in a
// rich-text view: it keeps the url, shows an optional hover picture and
// reports a click to its owner view by its own id, so the view reads the
// url from a link that still exists.
#pragma once

#include <string>

#include "ui/ui_object.h"

class SpriteObject;

class CLinkObject : public CUIObject {
 public:
  CLinkObject() = default;
  ~CLinkObject() override = default;

  // Needs the link registered; the hover sprite, or null.
  virtual SpriteObject* Create(const std::string& url, const std::string& hoverImage, int ownerId);
  // Posts EVENT_LINK_OPEN {owner, param1 = this link's id} when there is a url.
  virtual void Fire();
  virtual void ShowHover();
  virtual void HideHover();
  virtual void ShowHandCursor() { RequestCursor(true); }

  const std::string& GetUrl() const { return url_; }
  SpriteObject* GetHover() const { return hover_; }
  int GetOwnerId() const { return ownerId_; }

 private:
  std::string url_;
  SpriteObject* hover_ = nullptr;  // a child removed with the link
  int ownerId_ = 0;
};
