#include "engine/engine_log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/paths.h"
#include "platform/text.h"

namespace {

// Formatted texts are cut at 1023 bytes, as the logs have always done.
constexpr size_t kMaxText = 1023;

std::string FormatV(const char* format, va_list args) {
  // One byte beyond the limit is kept, to see whether the cut splits a character.
  char buf[kMaxText + 2];
  int n = std::vsnprintf(buf, sizeof buf, format ? format : "", args);
  if (n < 0) return std::string();
  const std::string_view text(buf, std::min(static_cast<size_t>(n), kMaxText + 1));
  // A cut text ends on a whole GBK character.
  return std::string(text.substr(0, platform::GbkCutLength(text, kMaxText)));
}

std::string Stamp(const platform::LocalTime& t, const char* gap) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d     %02d:%02d:%02d%s", t.year, t.month, t.day, t.hour,
                t.minute, t.second, gap);
  return buf;
}

// The FTP thread may log too; the lock keeps whole lines together.
std::mutex& LogLock() {
  static std::mutex m;
  return m;
}

void AppendLine(const std::string& path, const std::string& line, const char* mode) {
  std::lock_guard<std::mutex> g(LogLock());
  if (FILE* f = std::fopen(path.c_str(), mode)) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
}

}  // namespace

std::string FormatRunLogLine(const platform::LocalTime& t, const char* text) {
  return Stamp(t, "     ") + (text ? text : "") + "\r\n";
}

std::string FormatErrorLogLine(const platform::LocalTime& t, const char* text) {
  return Stamp(t, "      ") + (text ? text : "") + "\r\n";
}

std::string RunLogPath() { return platform::WritableDir() + "GameRun.log"; }

std::string ErrorLogPath(const platform::LocalTime& t) {
  char name[64];
  std::snprintf(name, sizeof name, "Game%d%02d%02d.log", t.year, t.month, t.day);
  return platform::WritableDir() + name;
}

void StartRunLog() { AppendLine(RunLogPath(), FormatRunLogLine(platform::Now(), "GameCore Start"), "wb"); }

void WriteRunLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatV(format, args);
  va_end(args);
  AppendLine(RunLogPath(), FormatRunLogLine(platform::Now(), text.c_str()), "ab");
}

void WriteErrorLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatV(format, args);
  va_end(args);
  const platform::LocalTime t = platform::Now();
  AppendLine(ErrorLogPath(t), FormatErrorLogLine(t, text.c_str()), "ab");
}
