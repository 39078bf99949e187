/*
 * Builds each log entry as one time-stamped line, hands its text to an optional listener and
 * appends it to a file named after the day. QmtLog formats its arguments and passes the result to
 * QmtLogWrite, which does the output. The name, flags, folder and listener live in one shared
 * state, and each function that uses it takes its lock first. No call has to come before the first
 * entry: defaults cover the name and flags, and the folder is found when first needed.
 */
#include "net/qmt_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/clock.h"
#include "platform/paths.h"

namespace {

struct LogState {
  // Recursive because QmtLog holds it while calling QmtLogWrite, which locks again; a plain mutex
  // would deadlock there.
  std::recursive_mutex lock;
  std::string name = "QMTLog";
  // QMT_LOG_FILE | QMT_LOG_CRLF.
  uint32_t flags = 0x80008;
  std::string dir;  // empty until first needed
  QmtLogListener listener = nullptr;
  void* listenerContext = nullptr;
};

// A function-local static is built on first use, so entries logged while other globals are being
// constructed still find a ready state.
LogState& State() {
  static LogState s;
  return s;
}

// Formats into a string of the needed length, so no entry is cut.
std::string FormatV(const char* format, va_list args) {
  va_list copy;
  // vsnprintf consumes its argument list, so the measuring pass gets a copy and args stays usable
  // for the second pass.
  va_copy(copy, args);
  char small[512];
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return std::string();
  // n leaves out the terminating zero: 511 characters still fit in small, while 512 need the
  // second pass.
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  // One byte more for the terminator vsnprintf writes; the resize below drops it again.
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = FormatV(format, args);
  va_end(args);
  return s;
}

}  // namespace

void QmtLogInit(const char* name, uint32_t flags) {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  if (name) s.name = name;
  if (flags) s.flags = flags;
  // A folder set earlier through QmtLogSetDirectory is kept.
  if (s.dir.empty()) s.dir = platform::WritableDir();
}

void QmtLogTerm() {}

void QmtLogSetListener(QmtLogListener listener, void* context) {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  s.listener = listener;
  s.listenerContext = context;
}

void QmtLogSetDirectory(const std::string& dir) {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  s.dir = dir;
  // The file path is made by plain concatenation, so the slash must be there. An empty dir stays
  // empty and becomes the writable folder at the next use.
  if (!s.dir.empty() && s.dir.back() != '/') s.dir.push_back('/');
}

std::string QmtLogDirectory() {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  if (s.dir.empty()) s.dir = platform::WritableDir();
  return s.dir;
}

std::string QmtLogName() {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  return s.name;
}

uint32_t QmtLogFlags() {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  return s.flags;
}

void QmtLogWrite(const char* text) {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  // Read once, so the stamp in the line and the day in the file name agree even around midnight.
  const platform::LocalTime t = platform::Now();
  std::string line = Format("%04d/%02d/%02d  %02d:%02d:%02d  ", t.year, t.month, t.day, t.hour, t.minute,
                            t.second);
  line += text ? text : "";
  // Called before the file flag is tested, so entries reach the listener even when no file is
  // written.
  if (s.listener) s.listener(text ? text : "", s.listenerContext);
  if (s.flags & QMT_LOG_CRLF) line += "\r\n";
  if (!(s.flags & QMT_LOG_FILE)) return;
  if (s.dir.empty()) s.dir = platform::WritableDir();
  std::string file = s.dir + s.name + Format("%04d%02d%02d", t.year, t.month, t.day) + ".log";
  // Opened and closed per entry, so other writers of the same day file interleave.
  if (FILE* f = std::fopen(file.c_str(), "ab")) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
}

void QmtLog(const char* format, ...) {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  va_list args;
  va_start(args, format);
  std::string text = FormatV(format, args);
  va_end(args);
  QmtLogWrite(text.c_str());
}
