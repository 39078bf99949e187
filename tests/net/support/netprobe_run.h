// Runs the netprobe tool with arguments and collects its exit status and its
// standard output and error together.
#pragma once

#include <string>

namespace qmt_test {

struct ProbeRun {
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string out;
};

ProbeRun RunNetprobe(const std::string& program, const std::string& args);

}  // namespace qmt_test
