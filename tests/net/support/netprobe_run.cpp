/*
 * Runs a command line through the shell and gathers its merged output and exit status, either in
 * one blocking call or as a child whose pipe is read bit by bit. In the second form the
 * constructor forks and keeps the read end, ReadSome appends what arrives to out_, and WaitFor and
 * Finish loop over it until their deadline. Finish goes last, since it reaps the child.
 */
#include "net/support/netprobe_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace qmt_test {

ProbeRun RunNetprobe(const std::string& program, const std::string& args) {
  ProbeRun r;
  FILE* p = popen((program + " " + args + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
  const int rc = pclose(p);
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return r;
}

ProbeProcess::ProbeProcess(const std::string& program, const std::string& args) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return;
  // With exec the shell is replaced by the program, so pid_ names the tool itself and a signal
  // does not stop at a shell in between.
  const std::string command = "exec " + program + " " + args + " 2>&1";
  pid_ = fork();
  if (pid_ == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent must drop its copy of the write end, or read would never report the end of the
  // output.
  close(pipeFds[1]);
  fd_ = pipeFds[0];
  if (pid_ < 0) {
    close(fd_);
    fd_ = -1;
  }
}

ProbeProcess::~ProbeProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (fd_ >= 0) close(fd_);
}

bool ProbeProcess::ReadSome(uint32_t timeoutMs) {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  // A timeout still returns true, because the output has not ended; the callers' deadline decides
  // when to give up.
  if (poll(&p, 1, static_cast<int>(timeoutMs)) <= 0) return true;
  char buffer[4096];
  const ssize_t n = read(fd_, buffer, sizeof buffer);
  if (n <= 0) return false;
  out_.append(buffer, static_cast<size_t>(n));
  return true;
}

namespace {

uint32_t MsLeft(std::chrono::steady_clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<uint32_t>(left.count()) : 0;
}

}  // namespace

bool ProbeProcess::WaitFor(const std::string& text, uint32_t timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (out_.find(text) == std::string::npos) {
    const uint32_t left = MsLeft(until);
    if (left == 0 || !ReadSome(left)) return out_.find(text) != std::string::npos;
  }
  return true;
}

bool ProbeProcess::Finish(uint32_t timeoutMs, ProbeRun* run) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool ended = false;
  for (uint32_t left = MsLeft(until); left > 0; left = MsLeft(until)) {
    if (!ReadSome(left)) {
      ended = true;
      break;
    }
  }
  run->out = out_;
  if (!ended || pid_ <= 0) return false;
  int rc = 0;
  waitpid(pid_, &rc, 0);
  // The id is free for reuse once reaped, so clearing it keeps the destructor from killing another
  // process.
  pid_ = -1;
  run->status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return true;
}

}  // namespace qmt_test
