/*
 * Registers the object as the log's listener for its lifetime, stores a copy of each entry and
 * searches the copies on request.
 */
#include "net/support/log_lines.h"

#include "net/qmt_log.h"

namespace qmt_test {

LogLines::LogLines() { QmtLogSetListener(&LogLines::Take, this); }

LogLines::~LogLines() { QmtLogSetListener(nullptr, nullptr); }

void LogLines::Take(const char* text, void* context) {
  auto* self = static_cast<LogLines*>(context);
  // Containing takes the same lock, so entries can arrive while a test searches.
  std::lock_guard<std::mutex> g(self->lock_);
  self->lines_.emplace_back(text);
}

std::vector<std::string> LogLines::Containing(const std::string& part) const {
  std::lock_guard<std::mutex> g(lock_);
  std::vector<std::string> out;
  for (const std::string& line : lines_) {
    if (line.find(part) != std::string::npos) out.push_back(line);
  }
  return out;
}

}  // namespace qmt_test
