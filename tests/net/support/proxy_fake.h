// Loopback peers for the proxy tests: a scripted proxy that takes one
// connection and answers each handshake step as told, and an echo target.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <set>
#include <vector>

#include "net/proxy_socket.h"
#include "net/support/loopback_peer.h"

namespace proxytest {

struct FakeProxyStep {
  FakeProxyStep(size_t r, std::string text, std::function<void()> each = {})
      : read(r), reply(std::move(text)), beforeEachByte(std::move(each)) {}
  size_t read = 0;    // bytes to read first; 0 reads up to an empty line
  std::string reply;  // sent after the read (may carry tunnel bytes behind it)
  // When set, the reply goes one byte at a time with this run before each.
  std::function<void()> beforeEachByte;
};

class FakeProxy {
 public:
  // After the script the tunnel echoes when echo is set, else holds still.
  explicit FakeProxy(std::vector<FakeProxyStep> steps, bool echo = true);
  ~FakeProxy();
  FakeProxy(const FakeProxy&) = delete;
  FakeProxy& operator=(const FakeProxy&) = delete;

  uint16_t Port() const { return port_; }
  // Every byte read by the script steps so far.
  std::string Received() const;
  // Blocks until the script has run (or the peer went away).
  void WaitScript();
  // Closes the tunnel from the proxy's side once the script has run.
  void HangUpAfterScript() { hangUp_ = true; }

 private:
  void Run();
  bool WaitReadable(int fd);

  std::vector<FakeProxyStep> steps_;
  bool echo_;
  bool hangUp_ = false;
  int listener_ = -1;
  int stop_ = -1;
  uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::string received_;
  bool scriptDone_ = false;
  std::condition_variable cv_;
  std::thread thread_;
};

// A TCP target on 127.0.0.1 that echoes every connection, prefixed by a
// greeting line when one is given.
class EchoTarget {
 public:
  explicit EchoTarget(std::string greeting = "");
  ~EchoTarget();
  EchoTarget(const EchoTarget&) = delete;
  EchoTarget& operator=(const EchoTarget&) = delete;
  uint16_t Port() const { return port_; }
  int Connections() const;

 private:
  void Run();
  std::string greeting_;
  int listener_ = -1;
  int stop_ = -1;
  uint16_t port_ = 0;
  mutable std::mutex mutex_;
  int connections_ = 0;
  std::thread thread_;
};

// Blocking helpers on a connected descriptor: write all, read exactly n
// bytes (short on end or after timeoutMs without data).
bool WriteAll(int fd, const std::string& data);
std::string ReadExactly(int fd, size_t n, int timeoutMs = 10000);

// A connect socket told that some names do not resolve locally, so they go
// to the proxy as names.
class NameSocket : public CProxyConnectSocket {
 public:
  std::set<std::string> unresolvable;

 protected:
  bool ResolveHost(const std::string& host, uint32_t& address) override {
    if (unresolvable.count(host)) return false;
    return CProxyConnectSocket::ResolveHost(host, address);
  }
};

// A port on 127.0.0.1 that was free a moment ago.
using qmt_test::UnusedPort;

}  // namespace proxytest
