// Runs the netprobe tool with arguments and collects its exit status and its
// standard output and error together, all at once or line by line as the
// tool writes them.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace qmt_test {

struct ProbeRun {
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string out;
};

ProbeRun RunNetprobe(const std::string& program, const std::string& args);

// netprobe running with its output on a pipe, as when piped into another tool.
class ProbeProcess {
 public:
  ProbeProcess(const std::string& program, const std::string& args);
  ~ProbeProcess();  // kills a tool still running
  ProbeProcess(const ProbeProcess&) = delete;
  ProbeProcess& operator=(const ProbeProcess&) = delete;

  // Reads until text has come; false when the output ended or timeoutMs
  // passed first.
  bool WaitFor(const std::string& text, uint32_t timeoutMs);
  // Reads to the end of the output and collects the status; false (the
  // tool is killed) when it has not ended within timeoutMs.
  bool Finish(uint32_t timeoutMs, ProbeRun* run);
  const std::string& Out() const { return out_; }

 private:
  // One read of what is there within timeoutMs; false at the end of the output.
  bool ReadSome(uint32_t timeoutMs);

  pid_t pid_ = -1;
  int fd_ = -1;
  std::string out_;
};

}  // namespace qmt_test
