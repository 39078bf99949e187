// Monotonic millisecond ticks and local time, with a source that tests can drive.
#pragma once

#include <cstdint>

namespace platform {

struct LocalTime {
  int year = 0;    // four digits
  int month = 0;   // 1-12
  int day = 0;     // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int weekday = 0;  // 0 = Sunday
};

// Where time comes from. The process uses the system clock unless a test
// installs its own source.
class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual uint32_t Ticks() = 0;  // milliseconds, wraps at 2^32
  virtual LocalTime Now() = 0;
};

// Milliseconds since an arbitrary start, wrapping like a 32-bit tick count.
uint32_t TickCount();
LocalTime Now();

// Installs a source (nullptr restores the system clock). The caller keeps it
// alive while it is installed.
void SetClockSource(ClockSource* source);

// A clock that moves only when told to.
class ManualClock : public ClockSource {
 public:
  uint32_t Ticks() override { return ticks_; }
  LocalTime Now() override { return now_; }
  void SetTicks(uint32_t t) { ticks_ = t; }
  void Advance(uint32_t ms) { ticks_ += ms; }
  void SetNow(const LocalTime& t) { now_ = t; }

 private:
  uint32_t ticks_ = 0;
  LocalTime now_{2024, 1, 1, 0, 0, 0, 0, 1};
};

// Installs a source for the lifetime of the guard.
class ScopedClock {
 public:
  explicit ScopedClock(ClockSource* source) { SetClockSource(source); }
  ~ScopedClock() { SetClockSource(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace platform
