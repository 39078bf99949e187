/*
 * Refines the engine's scroll bar for ranges with nothing to scroll, reports scrolling to the
 * owner and gives positions as whole numbers. SetRange leaves the ordinary case to the base class
 * and places the thumb itself only when the page is at least the total. The helpers at the end put
 * the named pictures on a bar of the matching direction.
 */
#include "frame/skin_scroll_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/canvas_object.h"
#include "ui/ui_events.h"

void CSkinScrollBar::SetRange(double position, double page, double total, double lineStep) {
  CScrollBarObject::SetRange(position, page, total, lineStep);
  CanvasObject* thumb = GetThumb();
  CanvasObject* track = GetTrack();
  if (thumb == nullptr || track == nullptr || total == 0 || !std::isfinite(page) || !std::isfinite(total)) return;
  if (page < total) return;
  // Nothing to scroll: no travel to divide by, so the thumb covers the track
  // from its start.
  const bool vertical = IsVertical() != 0;
  const double along = vertical ? track->GetHeight() : track->GetWidth();
  // The thumb keeps the length it has after the base call, cut to the track's: 150 on a track of
  // 120 becomes 120, while 80 stays 80.
  const double length = std::clamp(std::min(along, vertical ? thumb->GetHeight() : thumb->GetWidth()), 0.0,
                                   double{CanvasObject::kMaxSide});
  const int across = static_cast<int>(vertical ? thumb->GetPixelWidth() : thumb->GetPixelHeight());
  if (vertical) {
    thumb->ResizeBuffer(across, static_cast<int>(length));
    thumb->Resize(thumb->GetWidth(), length);
  } else {
    thumb->ResizeBuffer(static_cast<int>(length), across);
    thumb->Resize(length, thumb->GetHeight());
  }
  Redraw();
  // MoveTo takes a centre, so half the length is added: a track top of 50 and a length of 120 give
  // 110, and the thumb starts at 50.
  if (vertical) thumb->MoveTo(track->GetX(), track->GetTop() + length / 2);
  else thumb->MoveTo(track->GetLeft() + length / 2, track->GetY());
  thumb->Update();
}

void CSkinScrollBar::NotifyOwner() {
  // The base class's GetPosition is named outright because this class's own version drops the
  // fraction. The array lives on the stack and the event carries its address, so a receiver must
  // copy the values before SendEvent returns.
  double report[3] = {CScrollBarObject::GetPosition(), GetPage(), GetTotal()};
  EventRecord e;
  MakeEventRecord(&e, GetOwner(), EVENT_SCROLL, reinterpret_cast<std::intptr_t>(report), IsVertical());
  SendEvent(&e);
}

int CSkinScrollBar::GetScrollSpan() {
  const double span = GetTotal() - GetPage();
  // A total of 500.5 and a page of 200 give 300. A negative, non-finite or too large span gives 0,
  // since converting a double outside int's range is undefined.
  return std::isfinite(span) && span > 0 && span < 2147483647.0 ? static_cast<int>(span) : 0;
}

int CSkinScrollBar::GetPosition() {
  const double p = CScrollBarObject::GetPosition();
  // The cast cuts toward zero: 12.9 gives 12 and -12.9 gives -12.
  return std::isfinite(p) && std::fabs(p) < 2147483647.0 ? static_cast<int>(p) : 0;
}

namespace {

void SkinBar(CScrollBarObject* bar, GameObject* from, const SkinScrollBarPictures& names, bool vertical) {
  // A bar of the other direction is left untouched, as the pictures and arrow buttons would not
  // fit it.
  if (bar == nullptr || from == nullptr || (bar->IsVertical() != 0) != vertical) return;
  ImageInfo picture;
  // Each call overwrites the shared picture, so it must be used before the next find. A name
  // without a record leaves that part of the bar as it was.
  const auto find = [&](const char* name) {
    from->GetImageInfo(&picture, name, 0);
    return picture.record != nullptr;
  };
  if (find(names.track)) bar->SetTrackImage(picture);
  if (find(names.thumb)) bar->SetThumbImage(picture);
  if (find(names.grip)) bar->SetPatternImage(picture);
  if (find(names.up)) vertical ? bar->CreateUpButton(picture) : bar->CreateLeftButton(picture);
  if (find(names.down)) vertical ? bar->CreateDownButton(picture) : bar->CreateRightButton(picture);
}

}  // namespace

void SkinVerticalBar(CScrollBarObject* bar, GameObject* from, const SkinScrollBarPictures& names) {
  SkinBar(bar, from, names, true);
}

void SkinHorizontalBar(CScrollBarObject* bar, GameObject* from, const SkinScrollBarPictures& names) {
  SkinBar(bar, from, names, false);
}
