// Real proxy servers for the tests, each started on 127.0.0.1 with a free
// port and a configuration written into its own temporary folder, and
// stopped (by its process id) when the handle goes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace proxytest {

// A temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  // Writes name in the folder and returns its full path.
  std::string Write(const std::string& name, const std::string& content, unsigned mode = 0644) const;

 private:
  std::string path_;
};

// One child process, its output in a log file.
class Daemon {
 public:
  Daemon(const std::vector<std::string>& argv, const std::string& logPath);
  ~Daemon();
  Daemon(const Daemon&) = delete;
  Daemon& operator=(const Daemon&) = delete;
  bool Started() const { return pid_ > 0; }
  bool Running();
  // Polls until something accepts on 127.0.0.1:port; false when the process
  // ended first or nothing came up within timeoutMs.
  bool WaitListening(uint16_t port, int timeoutMs = 15000);
  std::string Log() const;

 private:
  int pid_ = -1;
  std::string logPath_;
};

// The full path of a program on PATH or in the system folders; "" if none.
std::string FindProgram(const std::string& name);

struct RunningProxy {
  std::string error;  // why it did not start; empty when it runs
  uint16_t port = 0;
  std::unique_ptr<TempDir> dir;
  std::vector<std::unique_ptr<Daemon>> processes;
  bool ok() const { return error.empty(); }
};

// danted with method none (SOCKS4 and SOCKS5), or username when user is set.
RunningProxy StartDanted(const std::string& user = "", const std::string& password = "");
// microsocks, SOCKS5 with user and password.
RunningProxy StartMicrosocks(const std::string& user, const std::string& password);
// tinyproxy, HTTP CONNECT with BasicAuth.
RunningProxy StartTinyproxy(const std::string& user, const std::string& password);
// An sshd of our own and "ssh -D" against it: SOCKS4, SOCKS4A and SOCKS5,
// resolving names on the server's side.
RunningProxy StartSshSocks();

}  // namespace proxytest
