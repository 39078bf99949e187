// CScrollBarObject: a vertical or horizontal scroll bar over a range of
// doubles (position, page, total). The track canvas is the body; the thumb's
// length shows page / total; optional arrow buttons sit at both ends and an
// optional grip picture over the thumb. Dragging the thumb or pressing the
// track moves the position and reports it to the owner.
#pragma once

#include <cstdint>

#include "engine/image_record.h"
#include "ui/ui_object.h"

class CanvasObject;
class SpriteObject;
class CButtonObject;

// The bar's private codes: its parts' input, delivered to the bar itself.
enum ScrollBarCode : int {
  SCROLLBAR_THUMB_ENTER = 80000002,
  SCROLLBAR_THUMB_LEAVE = 80000003,
  SCROLLBAR_THUMB_DOWN = 80000004,
  SCROLLBAR_THUMB_CLICK = 80000005,
  SCROLLBAR_THUMB_DRAG = 80000006,
  SCROLLBAR_TRACK_DOWN = 80000007,
};

class CScrollBarObject : public CUIObject {
 public:
  static constexpr double kDefaultMinThumb = 15.0;

  CScrollBarObject() = default;
  ~CScrollBarObject() override = default;

  // Resizes the track (less the arrow buttons) and lays the bar out again;
  // the control itself keeps its size.
  void Resize(double w, double h) override;
  int OnEvent(const EventRecord* rec) override;

  // Needs the bar registered. reserved is kept and not used.
  virtual void Create(int owner, int width, int height, int vertical, int reserved);
  virtual void SetPatternImage(ImageInfo grip);
  // Up and down only on a vertical bar, left and right only on a horizontal one.
  virtual void CreateUpButton(ImageInfo arrow);
  virtual void CreateDownButton(ImageInfo arrow);
  virtual void CreateLeftButton(ImageInfo arrow);
  virtual void CreateRightButton(ImageInfo arrow);
  virtual void SetTrackImage(ImageInfo picture);
  virtual void SetThumbImage(ImageInfo picture);
  // Track plus arrow buttons, along the bar.
  virtual int GetTotalLength();
  virtual int GetThumbLength();
  // Stored when positive.
  virtual void SetLineStep(double step);
  // The only way to set the values and lay the bar out; a line step of -1
  // keeps the stored one. A total of 0 only stores the values.
  virtual void SetRange(double position, double page, double total, double lineStep);
  virtual void NotifyOwner();
  virtual void Redraw();
  virtual void SetMinThumbLength(double length) { minThumb_ = length; }

  double GetPosition() const { return position_; }
  double GetPage() const { return page_; }
  double GetTotal() const { return total_; }
  double GetLineStep() const { return lineStep_; }
  int IsVertical() const { return vertical_; }
  int GetOwner() const { return owner_; }
  CanvasObject* GetThumb() const { return thumb_; }
  CanvasObject* GetTrack() const { return track_; }
  CButtonObject* GetFirstButton() const { return first_; }
  CButtonObject* GetSecondButton() const { return second_; }
  SpriteObject* GetPattern() const { return pattern_; }
  const ImageInfo& GetThumbImage() const { return thumbImage_; }

 private:
  void MakeArrow(ImageInfo arrow, int code, bool first);
  // Length of the track or thumb along the bar, and its near and far edges.
  double Along(SceneObject* o) const;
  double Near(SceneObject* o) const;
  double Far(SceneObject* o) const;
  double MouseAlong(const EventRecord* rec) const;
  double DeltaAlong(const EventRecord* rec) const;
  void SetThumbFrame(int frame);

  CanvasObject* thumb_ = nullptr;
  int vertical_ = 1;
  int reserved_ = 0;
  int owner_ = 0;
  double position_ = 0, page_ = 0, total_ = 0;
  double minThumb_ = kDefaultMinThumb;
  double lineStep_ = 0;
  CButtonObject* first_ = nullptr;
  CButtonObject* second_ = nullptr;
  ImageInfo thumbImage_;
  ImageInfo trackImage_;
  CanvasObject* track_ = nullptr;
  SpriteObject* pattern_ = nullptr;
  double report_[3] = {};  // what NotifyOwner hands out, alive during the send
};
