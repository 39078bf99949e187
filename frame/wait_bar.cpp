/*
 * Computes the wait bar's band colours, rotates them by one place a tick and splits a width into
 * band spans; the drawing is left to the caller.
 */
#include "frame/wait_bar.h"

#include <algorithm>
#include <cmath>

namespace {

int Channel(uint32_t c, int i) { return static_cast<int>((c >> (8 * i)) & 0xFF); }

// One step from the colour towards the back colour, never past it.
uint32_t StepTowards(uint32_t colour, uint32_t back, const int step[3]) {
  uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const int c = Channel(colour, i);
    const int b = Channel(back, i);
    int v = c - step[i];
    if (step[i] > 0) v = std::max(v, b);
    if (step[i] < 0) v = std::min(v, b);
    out |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << (8 * i);
  }
  return out;
}

}  // namespace

// Starts the pattern afresh, dropping any rotation. From black to white the step is -85 a channel,
// so bands 0 to 5 hold 255, 170, 85, 0, 85, 170 in each.
void CWaitBar::SetColors(uint32_t front, uint32_t back) {
  front_ = front;
  back_ = back;
  int step[3];
  for (int i = 0; i < 3; ++i) {
    step[i] = static_cast<int>(std::lround(static_cast<double>(Channel(front, i) - Channel(back, i)) / centre_));
  }
  bands_[static_cast<size_t>(centre_)] = front;
  for (int i = centre_ - 1; i >= 0; --i) bands_[static_cast<size_t>(i)] = StepTowards(bands_[static_cast<size_t>(i + 1)], back, step);
  for (int i = centre_ + 1; i < kBands; ++i) bands_[static_cast<size_t>(i)] = StepTowards(bands_[static_cast<size_t>(i - 1)], back, step);
}

void CWaitBar::Tick() { std::rotate(bands_.rbegin(), bands_.rbegin() + 1, bands_.rend()); }

void CWaitBar::BandSpan(int i, int width, int& left, int& right) {
  const int w = width / kBands;
  left = w * i;
  // The last band takes the division's remainder: for width 100 the bands are 16 wide and the last
  // runs from 80 to 100.
  right = i == kBands - 1 ? width : w * (i + 1);
}
