/*
 * Holds a pointer to the painter's picture, gathers the rectangles each present changes, and hands
 * both to the desktop window in Show, so SetBits must come first.
 */
#include "engine/painter_window.h"

#include <cstring>

void WindowPresenter::SetBits(const uint8_t* bits, int width, int height) {
  // The painter's display buffer: 0xAARRGGBB words, kept until its next resize.
  pixels_ = reinterpret_cast<const uint32_t*>(bits);
  width_ = width;
  height_ = height;
}

void WindowPresenter::Invalidate(const BlitRect& rect) {
  pending_.push_back({rect.left, rect.top, rect.right, rect.bottom});
  if (window_) window_->Invalidate();
}

int WindowPresenter::Show() {
  if (!window_ || !pixels_ || width_ <= 0 || height_ <= 0) return 0;
  window_->Present(pixels_, width_, height_, width_, pending_.data(), static_cast<int>(pending_.size()));
  // Cleared only after a copy, so rectangles survive a Show that returned 0.
  pending_.clear();
  window_->ValidatePaint();
  return 1;
}
