/*
 * Shows a divider made of a body canvas and an arrow canvas, and lets a press on the arrow fold or
 * unfold the side bar. OnCreate makes both canvases and routes the arrow's input back to the bar;
 * Layout must run once the bar has been given its place, to size the body and centre the arrow on
 * it. The state in folded_ picks both the arrow picture and the width asked of the frame.
 */
#include "frame/splitter_bar.h"

#include "engine/canvas_object.h"
#include "engine/input_module_events.h"
#include "frame/game_frame_object.h"

namespace {

constexpr int kDefaultWidth = 6, kDefaultArrowHeight = 85, kFirstHeight = 10;
constexpr double kArrowAbove = 0.001;
constexpr const char* kTouchSound = "SndTouchButton";
constexpr const char* kHitSound = "SndHitButton";

}  // namespace

int CSplitterBar::OnCreate() {
  SetName("SplitterBar");
  ImageInfo arrow;
  GetImageInfo(&arrow, kArrowUnfolded, 0);
  // The unfolded arrow's width sets the width of both canvases; 6 is used when the picture gives
  // none.
  const int w = arrow.width < 1 ? kDefaultWidth : arrow.width;
  body_ = CreateCanvas(w, kFirstHeight, CanvasObject::kDefaultKey);
  arrow_ = CreateCanvas(w, arrow.height > 0 ? arrow.height : kDefaultArrowHeight, CanvasObject::kDefaultKey);
  if (!body_ || !arrow_) return 0;
  SetBody(body_, LINK_FOLLOW_ALL);
  body_->Show();
  arrow_->Show();
  arrow_->EnableInput(true);
  arrow_->Subscribe(EVENT_LBUTTON_DOWN, GetId(), kArrowPress, 0, 0);
  arrow_->Subscribe(EVENT_MOUSE_ENTER, GetId(), kArrowEnter, 0, 0);
  arrow_->Subscribe(EVENT_MOUSE_LEAVE, GetId(), kArrowLeave, 0, 0);
  return 1;
}

void CSplitterBar::Layout() {
  if (!body_ || !arrow_) return;
  // The bar's own rectangle, as the frame placed it (the forwarding
  // getters would answer with the body's).
  const int w = static_cast<int>(SceneObject::GetWidth()), h = static_cast<int>(SceneObject::GetHeight());
  const double x = SceneObject::GetX(), y = SceneObject::GetY();
  // The body was made only 10 high, so its canvas is made again at the bar's real size; Redraw
  // must then paint it.
  body_->Create(w, h, CanvasObject::kDefaultKey, body_->GetRenderer());
  body_->SetSize(w, h);
  body_->MoveTo(x, y);
  arrow_->SetZ(body_->GetZ() + kArrowAbove);
  arrow_->MoveTo(x, y);
  Redraw();
}

// Frame 0 is the arrow at rest, frame 1 the arrow under the mouse; folded_ chooses which of the
// two pictures the frame is taken from.
void CSplitterBar::DrawArrow(int frame) {
  if (!arrow_) return;
  arrowFrame_ = frame;
  ImageInfo info;
  GetImageInfo(&info, folded_ ? kArrowFolded : kArrowUnfolded, frame);
  arrow_->Clear();
  arrow_->DrawImage(&info, 0, 0, -1, -1, 0, 1.0);
  arrow_->Update();
}

void CSplitterBar::Redraw() {
  if (body_) {
    ImageInfo info;
    GetImageInfo(&info, kBodyImage, 0);
    body_->Clear();
    body_->DrawImage(&info, 0, 0, -1, -1, 0, 1.0);
    body_->Update();
  }
  DrawArrow(0);
}

int CSplitterBar::OnEvent(const EventRecord* rec) {
  switch (rec->code) {
    case kArrowEnter:
      if (!arrow_) return 1;
      DrawArrow(1);
      PlaySound(kTouchSound, 0, nullptr);
      return 1;
    case kArrowLeave:
      if (arrow_) DrawArrow(0);
      return 1;
    case kArrowPress: {
      if (!arrow_) return 1;
      PlaySound(kHitSound, 0, nullptr);
      auto* frame = dynamic_cast<CGameFrameObject*>(FindObjectByName(CGameFrameObject::kName));
      if (!frame) frame = GetGameFrame();
      // Flipped before the width is chosen and the arrow drawn, as both read it. It flips even
      // when no frame is found.
      folded_ = folded_ ? 0 : 1;
      if (frame) {
        frame->SetSideBarWidth(folded_ ? 0 : frame->GetDefaultSideBarWidth());
        frame->OnLayout();
      }
      DrawArrow(0);
      return 1;
    }
    default: return CUIObject::OnEvent(rec);
  }
}
