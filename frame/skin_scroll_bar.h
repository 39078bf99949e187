// CSkinScrollBar: the frame's scroll bar, drawn from skin pictures. It lays
// itself out and answers drags and track presses as the engine's bar does;
// what differs is its report (the bar's direction goes with the range), its
// whole-number span and position, and a range with nothing to scroll, which
// puts the thumb at the start of the track instead of dividing by zero.
#pragma once

#include "ui/scroll_bar_object.h"

class GameObject;

// The skin's pictures of a bar, in the order the bar takes them; the two
// arrows are up and down, or left and right.
struct SkinScrollBarPictures {
  const char* track;
  const char* thumb;
  const char* grip;
  const char* up;
  const char* down;
};
inline constexpr SkinScrollBarPictures kSkinVertBar = {
    "ScrollBar_VertBack", "ScrollBar_VertBtn", "ScrollBar_VertPattern", "ScrollBar_VertUpBtn",
    "ScrollBar_VertDownBtn",
};
inline constexpr SkinScrollBarPictures kSkinHorzBar = {
    "ScrollBar_HorzBack", "ScrollBar_HorzBtn", "ScrollBar_HorzPattern", "ScrollBar_HorzLeftBtn",
    "ScrollBar_HorzRightBtn",
};

class CSkinScrollBar : public CScrollBarObject {
 public:
  CSkinScrollBar() = default;
  ~CSkinScrollBar() override = default;

  // page >= total: the thumb fills the track (never more) from its start.
  void SetRange(double position, double page, double total, double lineStep) override;
  // param2 carries the vertical flag.
  void NotifyOwner() override;

  // Whole part of total - page (0 when nothing scrolls).
  virtual int GetScrollSpan();
  // Whole part of the position.
  virtual int GetPosition();
};

// Skins a vertical bar (the engine's or the frame's) from the pictures found
// through from: track, thumb (its width becomes the bar's), grip and arrows.
// Missing pictures are skipped.
void SkinVerticalBar(CScrollBarObject* bar, GameObject* from,
                     const SkinScrollBarPictures& names = kSkinVertBar);
// The same for a horizontal bar: its thumb's height becomes the bar's.
void SkinHorizontalBar(CScrollBarObject* bar, GameObject* from,
                       const SkinScrollBarPictures& names = kSkinHorzBar);
