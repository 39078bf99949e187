// The presenter over the engine's desktop window (32 bits per pixel): the
// invalidated rectangles of each present are copied to the window when it paints.
#pragma once

#include <vector>

#include "engine/painter.h"
#include "platform/window.h"

class WindowPresenter : public Presenter {
 public:
  explicit WindowPresenter(platform::Window* window) : window_(window) {}
  int GetDepth() const override { return 32; }
  void SetBits(const uint8_t* bits, int width, int height) override;
  void Invalidate(const BlitRect& rect) override;
  // Copies the invalidated rectangles (everything when none is pending, as
  // after an expose) to the window and shows it.
  int Show() override;

 private:
  platform::Window* window_;
  const uint32_t* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::vector<platform::Rect> pending_;
};
