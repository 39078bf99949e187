/*
 * Lays out and drives a scroll bar made of a track canvas, a thumb canvas and optional arrows and
 * grip. Create must come first, because the other methods work on the canvases it makes. SetRange
 * stores position, page and total and derives the thumb's length and place from them; size and
 * arrow changes run through it again. Mouse input on the thumb and track comes back to OnEvent
 * under private codes, becomes a new position for SetRange and is then reported by NotifyOwner.
 * Arrow clicks go straight to the owner, so the bar moves for them only once the owner calls
 * SetRange.
 */
#include "ui/scroll_bar_object.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas_object.h"
#include "engine/input_module_events.h"
#include "engine/sprite_object.h"
#include "ui/button_object.h"
#include "ui/ui_events.h"

namespace {

constexpr uint32_t kKey = 0xFF00FF;
constexpr uint32_t kThumbBackground = 0x808080;
constexpr uint32_t kTrackBackground = 0x808040;
constexpr uint32_t kBorderColour = 0;
// The pieces hang under the track without LINK_SCALE: a resized track keeps them.
constexpr uint32_t kPieceLink = 0x1BC0AB;
// The grip follows the thumb's moves, z, size, show, hide, update and turn.
constexpr uint32_t kPatternLink = 0x1980A2;
constexpr double kPieceAbove = 0.1;
constexpr double kPatternAbove = 0.5;
constexpr int kArrowImageFlags = OBJ_PIXEL_HIT;

// Thumb input and the bar's code for it.
constexpr struct {
  int input, code;
} kThumbInputs[] = {
    {EVENT_MOUSE_ENTER, SCROLLBAR_THUMB_ENTER}, {EVENT_MOUSE_LEAVE, SCROLLBAR_THUMB_LEAVE},
    {EVENT_LBUTTON_DOWN, SCROLLBAR_THUMB_DOWN}, {EVENT_CLICK, SCROLLBAR_THUMB_CLICK},
    {EVENT_DRAG, SCROLLBAR_THUMB_DRAG},
};
// Thumb picture frames.
constexpr int kThumbNormal = 0, kThumbHover = 1, kThumbPressed = 2;

const MouseState* MouseOf(const EventRecord* rec) { return reinterpret_cast<const MouseState*>(rec->param2); }

}  // namespace

double CScrollBarObject::Along(SceneObject* o) const { return vertical_ ? o->GetHeight() : o->GetWidth(); }
double CScrollBarObject::Near(SceneObject* o) const { return vertical_ ? o->GetTop() : o->GetLeft(); }
double CScrollBarObject::Far(SceneObject* o) const { return vertical_ ? o->GetBottom() : o->GetRight(); }
// Without mouse data the result is 0, which is also a valid coordinate, so OnEvent tests the
// pointer itself before it trusts the value.
double CScrollBarObject::MouseAlong(const EventRecord* rec) const {
  const MouseState* m = MouseOf(rec);
  return m == nullptr ? 0 : vertical_ ? m->y : m->x;
}
double CScrollBarObject::DeltaAlong(const EventRecord* rec) const {
  const MouseState* m = MouseOf(rec);
  return m == nullptr ? 0 : vertical_ ? m->dy : m->dx;
}

void CScrollBarObject::Create(int owner, int width, int height, int vertical, int reserved) {
  owner_ = owner;
  vertical_ = vertical;
  reserved_ = reserved;
  thumb_ = CreateCanvas(width, height, kKey);
  track_ = CreateCanvas(width, height, kKey);
  // If either canvas is missing the bar gets no body and no subscriptions, and OnEvent hands
  // everything to the base class.
  if (thumb_ == nullptr || track_ == nullptr) return;
  thumb_->SetBackgroundColor(kThumbBackground);
  for (const auto& in : kThumbInputs) thumb_->Subscribe(in.input, GetId(), in.code, 0, 0);
  track_->SetBackgroundColor(kTrackBackground);
  track_->Subscribe(EVENT_LBUTTON_DOWN, GetId(), SCROLLBAR_TRACK_DOWN, 0, 0);
  SetBody(track_, LINK_FOLLOW_ALL);
  thumb_->SetZ(track_->GetZ() + kPieceAbove);
  track_->AddChild(thumb_, kPieceLink);
  Redraw();
}

void CScrollBarObject::SetPatternImage(ImageInfo grip) {
  if (thumb_ == nullptr) return;
  // A later call only swaps the picture: the sprite is already linked to the thumb and keeps its
  // place.
  if (pattern_ != nullptr) {
    pattern_->SetImage(&grip, true);
    pattern_->Update();
    return;
  }
  pattern_ = CreateSprite(&grip);
  if (pattern_ == nullptr) return;
  pattern_->MoveTo(thumb_->GetX(), thumb_->GetY());
  pattern_->SetZ(thumb_->GetZ() + kPatternAbove);
  if (thumb_->IsShown()) pattern_->Show();
  pattern_->Update();
  thumb_->AddChild(pattern_, kPatternLink);
}

void CScrollBarObject::MakeArrow(ImageInfo arrow, int code, bool first) {
  if (track_ == nullptr) return;
  auto* button = new CButtonObject;
  // Both tests are needed: a button that did get registered must not be deleted here, even when
  // the call returned 0.
  if (AddObject(button) == 0 && !button->IsRegistered()) {
    delete button;
    return;
  }
  EventRecord click;
  MakeEventRecord(&click, owner_, code, 0, 0);
  button->Create(&arrow, &click, 0, kArrowImageFlags);
  (first ? first_ : second_) = button;
  button->SetZ(track_->GetZ() + kPieceAbove);
  // A bar already on show shows its new button too; later shows reach it
  // through the link.
  if (track_->IsShown()) button->Show();
  track_->AddChild(button, kPieceLink);
  // Runs the layout with the stored values to give the new button its place. While total is 0 that
  // call returns early, and the button is placed by the first SetRange with a usable total.
  SetRange(position_, page_, total_, -1.0);
}

void CScrollBarObject::CreateUpButton(ImageInfo arrow) {
  if (vertical_) MakeArrow(arrow, EVENT_SCROLL_UP, true);
}
void CScrollBarObject::CreateDownButton(ImageInfo arrow) {
  if (vertical_) MakeArrow(arrow, EVENT_SCROLL_DOWN, false);
}
void CScrollBarObject::CreateLeftButton(ImageInfo arrow) {
  if (!vertical_) MakeArrow(arrow, EVENT_SCROLL_LEFT, true);
}
void CScrollBarObject::CreateRightButton(ImageInfo arrow) {
  if (!vertical_) MakeArrow(arrow, EVENT_SCROLL_RIGHT, false);
}

void CScrollBarObject::SetTrackImage(ImageInfo picture) {
  if (track_ == nullptr) return;
  // The plain track colour gives way to the kKey colour the canvas was created with, as the
  // picture now supplies the look.
  track_->SetBackgroundColor(kKey);
  trackImage_ = picture;
  Redraw();
}

void CScrollBarObject::SetThumbImage(ImageInfo picture) {
  if (thumb_ == nullptr) return;
  // Both directions take the picture's width by the thumb's current height.
  const double height = thumb_->GetHeight();
  // The clamp comes before the cast because converting a double outside the range of int is
  // undefined.
  thumb_->ResizeBuffer(picture.width, static_cast<int>(std::clamp(height, 0.0, double{CanvasObject::kMaxSide})));
  thumb_->Resize(picture.width, height);
  thumb_->SetBackgroundColor(kKey);
  thumbImage_ = picture;
  Redraw();
}

int CScrollBarObject::GetTotalLength() {
  double length = track_ != nullptr ? Along(track_) : 0;
  for (CButtonObject* b : {first_, second_})
    if (b != nullptr) length += Along(b);
  return static_cast<int>(length);
}

int CScrollBarObject::GetThumbLength() { return thumb_ != nullptr ? static_cast<int>(Along(thumb_)) : 0; }

void CScrollBarObject::SetLineStep(double step) {
  if (step > 0) lineStep_ = step;
}

void CScrollBarObject::Redraw() {
  const auto draw = [&](CanvasObject* c, const ImageInfo& picture) {
    if (c == nullptr) return;
    c->Clear();
    // No record means no picture was set, so the piece is just its background and a border;
    // otherwise the picture is drawn sliced along the bar's direction.
    if (picture.record == nullptr) c->DrawBorder(kBorderColour, 1);
    else if (vertical_) c->DrawSlicedV(picture);
    else c->DrawSlicedH(picture);
    c->Update();
  };
  draw(track_, trackImage_);
  draw(thumb_, thumbImage_);
}

// Never reports to the owner, so an owner may call it while handling EVENT_SCROLL without starting
// a loop. The position is stored as given, even outside the range; only the thumb's place is held
// to the track.
void CScrollBarObject::SetRange(double position, double page, double total, double lineStep) {
  position_ = position;
  page_ = page;
  total_ = total;
  // Values that cannot lay a bar out are only kept, like a total of 0.
  if (total == 0 || !std::isfinite(position) || !std::isfinite(page) || !std::isfinite(total)) return;
  if (track_ == nullptr || thumb_ == nullptr) return;
  SetLineStep(lineStep);
  const double H = Along(track_);
  // The thumb takes the page's share of the track: H 200, page 125 and total 500 give L 50. Page
  // 10 would give 4, which the default minimum raises to 15.
  double L = H * page / total;
  // Written as a negated comparison so that a NaN length also becomes the minimum.
  if (!(L >= minThumb_)) L = minThumb_;
  L = std::min(L, double{CanvasObject::kMaxSide});
  // Read back from the thumb, so a width set by SetThumbImage survives each layout.
  const double across = vertical_ ? thumb_->GetWidth() : thumb_->GetHeight();
  const int pa = static_cast<int>(std::clamp(across, 0.0, double{CanvasObject::kMaxSide}));
  const int pl = static_cast<int>(std::max(L, 0.0));
  if (vertical_) {
    thumb_->ResizeBuffer(pa, pl);
    thumb_->Resize(across, L);
  } else {
    thumb_->ResizeBuffer(pl, pa);
    thumb_->Resize(L, across);
  }
  // Must follow the buffer resize, since the border or slices are drawn to fit the new length.
  Redraw();
  const double top = Near(track_), bottom = Far(track_);
  double c;
  if (page < total) {
    // Objects are placed by their centre, hence L / 2. The free travel H - L maps onto total -
    // page: with H 200, L 50, page 125, total 500 and position 100, c is top + 25 + 150 * 100 /
    // 375 = top + 65, so the thumb starts at top + 40.
    c = top + L / 2 + (H - L) * position / (total - page);
    if (top + 1 > c - L / 2) c = top + L / 2 + 1;
    // Tested last, so the far edge wins when a minimum-length thumb is longer than the track.
    if (bottom < c + L / 2) c = bottom - L / 2;
  } else {
    // Everything fits on one page: with page equal to total the thumb normally has the track's
    // length and covers it exactly.
    c = bottom - L / 2;
  }
  if (vertical_) thumb_->MoveTo(track_->GetX(), c);
  else thumb_->MoveTo(c, track_->GetY());
  thumb_->Update();
  if (first_ != nullptr) {
    // Half the button's own length puts it just outside the track, touching its end: a 16 high
    // arrow is centred at top - 8.
    if (vertical_) first_->MoveTo(track_->GetX(), top - first_->GetHeight() / 2);
    else first_->MoveTo(top - first_->GetWidth() / 2, track_->GetY());
    first_->Update();
  }
  if (second_ != nullptr) {
    if (vertical_) second_->MoveTo(track_->GetX(), bottom + second_->GetHeight() / 2);
    else second_->MoveTo(bottom + second_->GetWidth() / 2, track_->GetY());
    second_->Update();
  }
}

void CScrollBarObject::Resize(double w, double h) {
  if (track_ == nullptr) return;
  double L = vertical_ ? h : w;
  L = static_cast<int>(L);
  for (CButtonObject* b : {first_, second_})
    if (b != nullptr) L = static_cast<int>(L - Along(b));
  // No room is left between the arrows, so the old layout stays. A height of 200 with two 16 high
  // arrows leaves a track of 168.
  if (L <= 0) return;
  L = std::min(L, double{CanvasObject::kMaxSide});
  const int across = static_cast<int>(std::clamp(vertical_ ? w : h, 0.0, double{CanvasObject::kMaxSide}));
  if (vertical_) {
    track_->ResizeBuffer(across, static_cast<int>(L));
    track_->Resize(across, L);
  } else {
    track_->ResizeBuffer(static_cast<int>(L), across);
    track_->Resize(L, across);
  }
  track_->Update();
  SetRange(position_, page_, total_, -1.0);
}

void CScrollBarObject::NotifyOwner() {
  report_[0] = position_;
  report_[1] = page_;
  report_[2] = total_;
  EventRecord e;
  // The owner gets the address of the member array, in the order position, page, total; the next
  // report overwrites it, so values needed later must be copied.
  MakeEventRecord(&e, owner_, EVENT_SCROLL, reinterpret_cast<std::intptr_t>(report_), 0);
  SendEvent(&e);
}

void CScrollBarObject::SetThumbFrame(int frame) {
  thumbImage_.frame = frame;
  Redraw();
}

int CScrollBarObject::OnEvent(const EventRecord* rec) {
  if (rec == nullptr || track_ == nullptr || thumb_ == nullptr) return SceneObject::OnEvent(rec);
  switch (rec->code) {
    case SCROLLBAR_THUMB_ENTER: SetThumbFrame(kThumbHover); return 1;
    case SCROLLBAR_THUMB_LEAVE: SetThumbFrame(kThumbNormal); return 1;
    case SCROLLBAR_THUMB_DOWN: SetThumbFrame(kThumbPressed); return 1;
    case SCROLLBAR_THUMB_CLICK: SetThumbFrame(kThumbHover); return 1;
    case SCROLLBAR_THUMB_DRAG: {
      const double m = MouseAlong(rec), top = Near(track_), bottom = Far(track_);
      // Drags with the pointer beyond either end of the track are swallowed without moving the
      // thumb.
      if (MouseOf(rec) == nullptr || m < top || m > bottom) return 1;
      // A thumb as long as the track (or longer) has nowhere to go: no
      // division by its zero or negative travel.
      const double travel = Along(track_) - Along(thumb_);
      const double range = total_ - page_;
      if (!(travel > 0) || !(range > 0)) return 1;
      // The inverse of the layout formula in SetRange: with travel 150 and range 375, a thumb 30
      // below the top dragged by 10 gives 40 * 375 / 150 = 100.
      double p = (Near(thumb_) + DeltaAlong(rec) - top) * range / travel;
      p = std::clamp(p, 0.0, range);
      SetRange(p, page_, total_, -1.0);
      NotifyOwner();
      return 1;
    }
    case SCROLLBAR_TRACK_DOWN: {
      const double H = Along(track_);
      if (MouseOf(rec) == nullptr || !(H > 0)) return 1;
      // The pressed point becomes the start of the page: 80 along a track of 200 with total 500
      // gives 200.
      double p = std::trunc((MouseAlong(rec) - Near(track_)) * total_ / H);
      if (p < 0) p = 0;
      if (p > total_ - page_) p = std::trunc(total_ - page_);
      // Repeated because total_ - page_ is negative when the page exceeds the total, and the line
      // above would then leave a negative position.
      if (p < 0) p = 0;
      SetRange(p, page_, total_, -1.0);
      NotifyOwner();
      return 1;
    }
    default:
      return SceneObject::OnEvent(rec);
  }
}
