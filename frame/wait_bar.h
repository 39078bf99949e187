// CWaitBar: the moving colour band of the wait dialog. Six bands fade from
// the front colour at the centre band to the back colour outwards, and every
// tick rotates them by one place.
#pragma once

#include <array>
#include <cstdint>

class CWaitBar {
 public:
  static constexpr int kBands = 6;
  static constexpr uint32_t kWhite = 16777215;

  CWaitBar() { SetColors(0, kWhite); }
  // COLORREF colours (0x00BBGGRR).
  void SetColors(uint32_t front, uint32_t back);
  void Start(uint32_t periodMs) { period_ = periodMs, running_ = true; }
  void Stop() { running_ = false; }
  bool IsRunning() const { return running_; }
  uint32_t Period() const { return period_; }
  // One timer tick: the last band becomes the first.
  void Tick();
  const std::array<uint32_t, kBands>& Bands() const { return bands_; }
  uint32_t BackColor() const { return back_; }
  // The left and right pixel of band i across a client width.
  static void BandSpan(int i, int width, int& left, int& right);

 private:
  std::array<uint32_t, kBands> bands_{};
  uint32_t front_ = 0;
  uint32_t back_ = kWhite;
  int centre_ = 3;
  uint32_t period_ = 0;
  bool running_ = false;
};
