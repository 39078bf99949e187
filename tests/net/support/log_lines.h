// Collects the network log's entries while it lives, for tests that check
// what a connection logged.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace qmt_test {

class LogLines {
 public:
  LogLines();
  ~LogLines();
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  // The entries that contain part, in the order they were written.
  std::vector<std::string> Containing(const std::string& part) const;

 private:
  static void Take(const char* text, void* context);
  mutable std::mutex lock_;
  std::vector<std::string> lines_;
};

}  // namespace qmt_test
