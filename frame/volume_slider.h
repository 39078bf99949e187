// CVolumeSlider: the table's vertical volume slider. The frame's skinned
// slider with a fill that grows from the bottom with the value, a green
// hover tint, and no value tip.
#pragma once

#include "frame/skin_slider.h"

class CVolumeSlider : public CSkinSlider {
 public:
  // The fill's picture, frame 0.
  static constexpr const char* kFillPicture = "slider_fill";

  CVolumeSlider() = default;
  ~CVolumeSlider() override = default;

  int OnEvent(const EventRecord* rec) override;
  void Create(const ImageInfo* track, const ImageInfo* thumb, int orientation, const EventRecord* change,
              int value, int enabled) override;
  void Redraw() override;

  CanvasObject* GetFill() const { return fill_; }
  // Rows of the fill picture on show.
  int GetFillRows() const { return fillRows_; }

 protected:
  uint32_t HoverTint() const override { return kGreenTint; }
  double HoverAmount() const override { return kGreenAmount; }

 private:
  static constexpr uint32_t kGreenTint = 0x9BE565;
  static constexpr double kGreenAmount = 0.3;
  void HideTip();

  ImageInfo fillImage_;
  CanvasObject* fill_ = nullptr;
  int fillRows_ = 0;
};
