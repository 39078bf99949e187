/*
 * Answers tick and local time queries from an installed ClockSource or, when there is none, from
 * the system clocks.
 */
#include "platform/clock.h"

#include <atomic>
#include <ctime>

namespace platform {
namespace {

std::atomic<ClockSource*> g_source{nullptr};

uint32_t SystemTicks() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  // Keeps the low 32 bits, so the count wraps to 0 about every 49.7 days; unsigned subtraction
  // still gives correct shorter intervals.
  return static_cast<uint32_t>(ms);
}

LocalTime SystemNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm parts{};
  localtime_r(&ts.tv_sec, &parts);
  LocalTime t;
  t.year = parts.tm_year + 1900;
  t.month = parts.tm_mon + 1;
  t.day = parts.tm_mday;
  t.hour = parts.tm_hour;
  t.minute = parts.tm_min;
  t.second = parts.tm_sec;
  t.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  t.weekday = parts.tm_wday;
  return t;
}

}  // namespace

uint32_t TickCount() {
  ClockSource* s = g_source.load(std::memory_order_acquire);
  return s ? s->Ticks() : SystemTicks();
}

LocalTime Now() {
  ClockSource* s = g_source.load(std::memory_order_acquire);
  return s ? s->Now() : SystemNow();
}

// Only the pointer is stored, so the source must outlive its use; null brings back the system
// clocks.
void SetClockSource(ClockSource* source) { g_source.store(source, std::memory_order_release); }

}  // namespace platform
