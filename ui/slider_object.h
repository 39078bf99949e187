// CSliderObject: a horizontal slider or progress bar with a value from 0 to
// 1. The bar picture is the body; a fill canvas shows the filled share, an
// optional draggable thumb sits at the fill's end, an optional label lies
// over it, and a timed move walks the value toward a target.
#pragma once

#include <cstdint>

#include "engine/image_record.h"
#include "ui/ui_object.h"

class CanvasObject;
class SpriteObject;

// The slider's private codes.
enum SliderCode : int {
  SLIDER_THUMB_DRAG = 80000001,
  SLIDER_STEP = 80000002,
  SLIDER_THUMB_CLICK = 80000003,
  SLIDER_BAR_DOWN = 80000004,
};

class CSliderObject : public CUIObject {
 public:
  static constexpr double kDefaultStep = 0.01;
  static constexpr int kDefaultInterval = 100;

  CSliderObject() = default;
  ~CSliderObject() override = default;

  void Show() override;
  void Hide() override;
  int OnEvent(const EventRecord* rec) override;

  // Needs the slider registered.
  virtual void Create(ImageInfo bar, ImageInfo fill, double value);
  virtual void SetThumbImage(ImageInfo thumb, int owner);
  // Ignored while the thumb is dragged; capped at 1.
  virtual void SetValue(double value);
  // The timed move's handle; a new move drops the steps of an earlier one.
  virtual uint64_t AnimateTo(double target, double step, int interval, const EventRecord* done);
  virtual void Redraw();
  virtual CanvasObject* GetLabel();
  virtual void SetLabelText(const char* text, uint32_t colour, int size);
  virtual void EnableDrag(int on);
  // Who hears of the positions (EVENT_SLIDER_POS, EVENT_SCROLL) without a thumb.
  void SetOwner(int owner) { owner_ = owner; }
  virtual double GetValue() { return value_; }
  virtual CanvasObject* CreateLabel();

  CanvasObject* GetFill() const { return fill_; }
  SpriteObject* GetThumb() const { return thumb_; }
  int IsDragging() const { return dragging_; }

 private:
  // The value of a point of the fill (0 for an empty fill).
  double ValueAt(double x);
  void ReportPosition();
  void LoopThumb();

  ImageInfo fillImage_;
  CanvasObject* label_ = nullptr;
  CanvasObject* fill_ = nullptr;
  SpriteObject* thumb_ = nullptr;
  EventRecord done_;
  uint64_t serial_ = 0;
  int owner_ = 0;
  int dragging_ = 0;
  double value_ = 0;
  double target_ = 0;
  double step_ = kDefaultStep;
  int interval_ = kDefaultInterval;
  double report_[3] = {};  // handed out during a synchronous send
};
