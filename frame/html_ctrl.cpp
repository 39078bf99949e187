/*
 * Connects a web view to a rectangle in the parent's client area. Pixels go out through DrawInto;
 * input comes in through the On methods, which turn parent coordinates into page coordinates by
 * subtracting the rectangle's corner. Each input method first tests that the control is visible
 * and created, and that test is what allows it to use GetWebView() without a null check.
 */
#include "frame/html_ctrl.h"

#include <algorithm>
#include <cstring>

#include "frame/html_picture.h"

// The body runs before the base class is destroyed, so the picture can still clear the frame
// callback on this object while it detaches.
CHtmlCtrl::~CHtmlCtrl() {
  // The scene may outlive the control by a moment (at shutdown the engine
  // cannot find the picture to detach it first).
  if (picture_) picture_->Attach(nullptr);
}

bool CHtmlCtrl::Create(platform::WindowHandle parent, const platform::Rect& rect) {
  parent_ = parent;
  rect_ = rect;
  // An empty rectangle still gives a view of 1 by 1; rect_ keeps the real size, so nothing is
  // drawn or hit.
  return CreateView(std::max(1, rect.Width()), std::max(1, rect.Height()));
}

void CHtmlCtrl::Destroy() { DestroyView(); }

void CHtmlCtrl::MoveWindow(const platform::Rect& rect) {
  rect_ = rect;
  if (platform::WebView* view = GetWebView()) view->Resize(std::max(1, rect.Width()), std::max(1, rect.Height()));
}

void CHtmlCtrl::DrawInto(uint32_t* pixels, int width, int height, int stride) const {
  const platform::WebView* view = GetWebView();
  if (!pixels || !view || !visible_) return;
  const int x0 = std::max(0, rect_.left), y0 = std::max(0, rect_.top);
  // Clipped to the target, the rectangle and the view's own size, which may differ from the
  // rectangle. With left -10, a view and rectangle 300 wide and a target 200 wide, x runs from 0
  // to 200 and reading starts at page column 10.
  const int x1 = std::min({width, rect_.right, rect_.left + view->Width()});
  const int y1 = std::min({height, rect_.bottom, rect_.top + view->Height()});
  // A negative width would become a huge size in the memcpy below. The height needs no such test,
  // as the loop then does not run.
  if (x1 <= x0) return;
  for (int y = y0; y < y1; ++y) {
    const uint32_t* src = view->Pixels() + static_cast<size_t>(y - rect_.top) * view->Width() + (x0 - rect_.left);
    std::memcpy(pixels + static_cast<size_t>(y) * stride + x0, src, static_cast<size_t>(x1 - x0) * 4);
  }
}

bool CHtmlCtrl::Hit(int x, int y) const {
  // Right and bottom are exclusive, so controls that share an edge never both take the same point.
  return IsWindowVisible() && x >= rect_.left && x < rect_.right && y >= rect_.top && y < rect_.bottom;
}

bool CHtmlCtrl::OnMouseMove(int x, int y) {
  if (!Hit(x, y)) return false;
  GetWebView()->PointerMove(x - rect_.left, y - rect_.top);
  return true;
}

bool CHtmlCtrl::OnMouseButton(int x, int y, int button, bool pressed) {
  if (!Hit(x, y)) return false;
  GetWebView()->PointerButton(x - rect_.left, y - rect_.top, button, pressed);
  return true;
}

bool CHtmlCtrl::OnMouseWheel(int x, int y, int delta) {
  if (!Hit(x, y)) return false;
  GetWebView()->Wheel(x - rect_.left, y - rect_.top, delta);
  return true;
}

void CHtmlCtrl::OnKey(uint32_t keysym, uint32_t evdevCode, bool pressed) {
  if (IsWindowVisible()) GetWebView()->Key(keysym, evdevCode, pressed);
}

bool CHtmlCtrl::OnVirtualKey(uint32_t vk, bool pressed) {
  return IsWindowVisible() && GetWebView()->VirtualKey(vk, pressed);
}

void CHtmlCtrl::OnChar(uint32_t codepoint) {
  if (IsWindowVisible()) GetWebView()->Char(codepoint);
}
