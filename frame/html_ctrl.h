// The web view as a child control of one of our windows: a rectangle of the
// parent's client area where the engine's pixels are drawn and where the
// parent's pointer and keys go on to the page.
#pragma once

#include <cstdint>

#include "frame/fix_html_view.h"
#include "platform/window.h"

class CHtmlPicture;

class CHtmlCtrl : public CFixHtmlView {
 public:
  // A picture still showing the control lets go of it.
  ~CHtmlCtrl() override;
  // The view at the rectangle of the parent's client area.
  bool Create(platform::WindowHandle parent, const platform::Rect& rect);
  void Destroy();
  bool IsCreated() const { return GetWebView() != nullptr; }

  void MoveWindow(const platform::Rect& rect);
  const platform::Rect& GetRect() const { return rect_; }
  void ShowWindow(bool show) { visible_ = show; }
  bool IsWindowVisible() const { return visible_ && IsCreated(); }
  platform::WindowHandle GetParent() const { return parent_; }
  // The picture that shows the control in a scene (set by the picture).
  void SetPicture(CHtmlPicture* picture) { picture_ = picture; }
  CHtmlPicture* GetPicture() const { return picture_; }

  // Copies the page's last frame into a picture of the parent's size
  // (0xAARRGGBB, stride in words), clipped to it; nothing while hidden.
  void DrawInto(uint32_t* pixels, int width, int height, int stride) const;

  // Input in the parent's client coordinates; false when the point is not
  // on the visible control (the parent handles it itself).
  bool OnMouseMove(int x, int y);
  bool OnMouseButton(int x, int y, int button, bool pressed);
  bool OnMouseWheel(int x, int y, int delta);
  void OnKey(uint32_t keysym, uint32_t evdevCode, bool pressed);
  // The parent's key messages: virtual keys that edit or move (false for
  // the others, which arrive as characters) and typed characters.
  bool OnVirtualKey(uint32_t vk, bool pressed);
  void OnChar(uint32_t codepoint);

 private:
  bool Hit(int x, int y) const;

  platform::WindowHandle parent_ = 0;
  platform::Rect rect_{};
  bool visible_ = true;
  CHtmlPicture* picture_ = nullptr;
};
