// CSkinSlider: the frame's slider with a value from 0 to 100, drawn from a
// track picture and a thumb picture. The track's length is the thumb's
// travel; a small tip over the thumb shows the value while the mouse is on
// it. Drags and track presses (steps of 20) report through a change event.
#pragma once

#include <cstdint>

#include "engine/image_record.h"
#include "ui/ui_object.h"

class CanvasObject;

// The slider's private codes: its parts' input, delivered to itself.
enum SkinSliderCode : int {
  SKINSLIDER_THUMB_ENTER = 80000002,
  SKINSLIDER_THUMB_LEAVE = 80000003,
  SKINSLIDER_THUMB_DOWN = 80000004,
  SKINSLIDER_THUMB_CLICK = 80000005,
  SKINSLIDER_THUMB_DRAG = 80000006,
  SKINSLIDER_TRACK_DOWN = 80000007,
};

class CSkinSlider : public CUIObject {
 public:
  static constexpr int kMaxValue = 100;
  static constexpr int kTrackStep = 20;
  static constexpr int kTipWidth = 25, kTipHeight = 20;

  CSkinSlider() = default;
  ~CSkinSlider() override = default;

  int OnEvent(const EventRecord* rec) override;
  // The tip stays hidden unless the mouse is on the thumb.
  void Show() override;

  // Needs the slider registered. orientation 1 is vertical, anything else
  // horizontal; change may be null (nobody is told).
  virtual void Create(const ImageInfo* track, const ImageInfo* thumb, int orientation, const EventRecord* change,
                      int value, int enabled);
  virtual void Redraw();
  // 0..100 only; others are ignored. Tells nobody.
  virtual void SetValue(int value);
  // Sends the change event with param1 pointing at the value.
  virtual void FireChange();

  int GetValue() const { return value_; }
  double GetRatio() const { return value_ * 0.01; }
  int IsVertical() const { return orientation_ == 1; }
  int IsHovered() const { return hover_; }
  int IsEnabledSlider() const { return enabled_; }
  CanvasObject* GetTrack() const { return track_; }
  CanvasObject* GetThumb() const { return thumb_; }
  CanvasObject* GetTip() const { return tip_; }

 protected:
  // The hover tint of the thumb; a derived slider changes it.
  virtual uint32_t HoverTint() const { return kHoverTint; }
  virtual double HoverAmount() const { return kHoverAmount; }
  void SetHover(int on) { hover_ = on; }
  const ImageInfo& TrackImage() const { return trackImage_; }
  bool HasImages() const { return trackImage_.record != nullptr && thumbImage_.record != nullptr; }
  // The thumb's picture with its tint; the tip's frame and value.
  void DrawThumb();
  void DrawTip();
  // Drag and track press: a new value from the input; true when it changed.
  bool ValueFromDrag(const EventRecord* rec);
  bool ValueFromPress(const EventRecord* rec);

 private:
  static constexpr uint32_t kHoverTint = 0x0000FF;
  static constexpr double kHoverAmount = 0.2;
  // Takes v (clamped to 0..100); true when the value changed.
  bool Take(int v);

  CanvasObject* track_ = nullptr;
  CanvasObject* thumb_ = nullptr;
  int hover_ = 0;
  int enabled_ = 1;
  int value_ = 0;
  ImageInfo trackImage_;
  ImageInfo thumbImage_;
  EventRecord change_;
  CanvasObject* tip_ = nullptr;
  int orientation_ = 1;
  int report_ = 0;  // what FireChange hands out, alive during the send
};
