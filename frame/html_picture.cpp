/*
 * Copies a web view's pixels into an engine canvas and sends the canvas's input to the page.
 * Attach ties picture and control together in both directions: the control's frame callback runs
 * Refresh, and the subscribed events arrive in OnEvent. Place and ShowPage change the canvas and
 * the control together, so that hit tests in the control agree with what is on screen.
 */
#include "frame/html_picture.h"

#include <algorithm>

#include "engine/input_module_events.h"
#include "frame/html_ctrl.h"
#include "platform/text.h"
#include "platform/webview.h"

namespace {

// What the canvas takes for the page: the pointer (moving, pressed or
// dragged), the wheel and the keys once it has the focus.
constexpr int kInputs[] = {EVENT_MOUSE_MOVE,  EVENT_LBUTTON_DOWN, EVENT_LBUTTON_UP, EVENT_DRAG,
                           EVENT_RBUTTON_DOWN, EVENT_RBUTTON_UP,  EVENT_RDRAG,      EVENT_MBUTTON,
                           EVENT_WHEEL_UP,     EVENT_WHEEL_DOWN,  EVENT_KEY_DOWN,   EVENT_KEY_UP,
                           EVENT_CHAR};

// The page's buttons: 1 left, 2 right, 3 middle.
constexpr int kLeft = 1, kRight = 2, kMiddle = 3;

}  // namespace

CHtmlPicture::~CHtmlPicture() { Attach(nullptr); }

// Lets go of the old control completely before taking the new one, so it also serves to detach
// (null) and to attach the same control again.
void CHtmlPicture::Attach(CHtmlCtrl* ctrl) {
  if (ctrl_) {
    ctrl_->SetFrameCallback(nullptr);
    ctrl_->SetPicture(nullptr);
  }
  ctrl_ = ctrl;
  // Done on each call, so attaching a second time does not leave the canvas subscribed twice to
  // the same event.
  for (int code : kInputs) Unsubscribe(code);
  if (!ctrl_) return;
  // Must come before the two lines that follow: the other picture's detach clears the control's
  // picture and frame callback, and would otherwise wipe out the ones set here.
  if (CHtmlPicture* other = ctrl_->GetPicture(); other && other != this) other->Attach(nullptr);
  ctrl_->SetPicture(this);
  // The callback holds a bare this; the destructor detaches so that no frame reaches a picture
  // that is gone.
  ctrl_->SetFrameCallback([this] { Refresh(); });
  EnableInput(true);
  // A press gives the page the keys, as a click into a browser does.
  SetFocusable(true);
  for (int code : kInputs) SubscribeSelf(code);
  Refresh();
}

void CHtmlPicture::Place(const platform::Rect& rect) {
  const int w = std::max(rect.Width(), 1), h = std::max(rect.Height(), 1);
  // The canvas is made anew only when the size changes; a mere move keeps its pixels.
  if (GetPixelWidth() != w || GetPixelHeight() != h) {
    Create(w, h, 0xFFFFFF, GetRenderer());
    SetSize(w, h);
    Clear();
  }
  // Uses the clamped size, so the control gets the same rectangle as the canvas even when rect is
  // empty.
  place_ = platform::Rect{rect.left, rect.top, rect.left + w, rect.top + h};
  // MoveTo takes the centre: left 100 and width 300 give 250.
  MoveTo(rect.left + w / 2, rect.top + h / 2);
  if (ctrl_) ctrl_->MoveWindow(place_);
  Refresh();
}

void CHtmlPicture::ShowPage(bool show) {
  if (ctrl_) ctrl_->ShowWindow(show);
  if (show) {
    Show();
    Refresh();
  } else {
    Hide();
    Update();
  }
}

void CHtmlPicture::Refresh() {
  const platform::WebView* view = ctrl_ ? ctrl_->GetWebView() : nullptr;
  uint32_t* pixels = GetPixels();
  if (!view || !pixels) return;
  const int W = GetPixelWidth(), H = GetPixelHeight();
  // View and canvas may differ in size for a while after a resize, so only the part they share is
  // copied; each side is stepped by its own width.
  const int w = std::min(W, view->Width()), h = std::min(H, view->Height());
  // The page is a window of its own: opaque whatever its alpha says.
  for (int y = 0; y < h; ++y) {
    const uint32_t* src = view->Pixels() + static_cast<size_t>(y) * view->Width();
    uint32_t* dst = pixels + static_cast<size_t>(y) * W;
    for (int x = 0; x < w; ++x) dst[x] = src[x] | 0xFF000000u;
  }
  ++frames_;
  // The pixels were written directly, so the image has to be marked as changed for the new content
  // to count.
  GetImageRef()->MarkChanged();
  Update();
}

int CHtmlPicture::OnEvent(const EventRecord* rec) {
  if (!rec) return 1;
  // For the subscribed input events param2 carries a pointer to the MouseState, for the keys and
  // characters too.
  const auto* m = reinterpret_cast<const MouseState*>(rec->param2);
  if (!ctrl_ || !m) return CanvasObject::OnEvent(rec);
  const int x = m->x, y = m->y;
  switch (rec->code) {
    case EVENT_MOUSE_MOVE:
    case EVENT_DRAG:
    case EVENT_RDRAG:
      // The page follows a drag; the picture itself never moves.
      ctrl_->OnMouseMove(x, y);
      return 1;
    case EVENT_LBUTTON_DOWN: ctrl_->OnMouseButton(x, y, kLeft, true); return 1;
    case EVENT_LBUTTON_UP: ctrl_->OnMouseButton(x, y, kLeft, false); return 1;
    case EVENT_RBUTTON_DOWN: ctrl_->OnMouseButton(x, y, kRight, true); return 1;
    case EVENT_RBUTTON_UP: ctrl_->OnMouseButton(x, y, kRight, false); return 1;
    // Press and release of the middle button share one code, so the button's flag tells which it
    // was.
    case EVENT_MBUTTON: ctrl_->OnMouseButton(x, y, kMiddle, (m->flags & MOUSE_MBUTTON) != 0); return 1;
    case EVENT_WHEEL_UP: ctrl_->OnMouseWheel(x, y, 1); return 1;
    case EVENT_WHEEL_DOWN: ctrl_->OnMouseWheel(x, y, -1); return 1;
    case EVENT_KEY_DOWN: ctrl_->OnVirtualKey(m->keyDown, true); return 1;
    case EVENT_KEY_UP: ctrl_->OnVirtualKey(m->keyUp, false); return 1;
    // A character arrives as GBK bytes: a lead byte is joined with the next one and turned into a
    // code point, any other byte goes on as it is. A pair that converts to 0 is dropped.
    case EVENT_CHAR: {
      const unsigned char lead = m->character[0];
      if (platform::IsGbkLead(lead)) {
        if (const char32_t c = platform::GbkCharToCodePoint(lead, m->character[1])) ctrl_->OnChar(c);
      } else {
        ctrl_->OnChar(lead);
      }
      return 1;
    }
    default: return CanvasObject::OnEvent(rec);
  }
}
