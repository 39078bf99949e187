/*
 * Provides two loopback servers, each on its own thread: FakeProxy takes one client through a list
 * of read and reply steps, and EchoTarget sends back what its clients write. Both wait through
 * Readable, which also watches an eventfd; the destructors signal it so that blocked waits end,
 * then join before closing the descriptors. A mutex guards the results that tests read while the
 * thread is working.
 */
#include "net/support/proxy_fake.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace proxytest {
namespace {

int ListenLoopback(uint16_t& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket");
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, 16) != 0) {
    close(fd);
    throw std::runtime_error("bind/listen on 127.0.0.1");
  }
  // The address was bound with port 0, so the system picked a free port and getsockname has to
  // tell which.
  socklen_t len = sizeof sa;
  getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  port = ntohs(sa.sin_port);
  return fd;
}

// Waits for fd or the stop descriptor; true when fd is readable first.
bool Readable(int fd, int stop, int timeoutMs = -1) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
  for (;;) {
    int r = poll(fds, 2, timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    // Stop is looked at first, so it wins even when fd has data waiting.
    if (fds[1].revents) return false;
    // A hang-up or an error counts as readable too; the recv or accept that follows then reports
    // it.
    return fds[0].revents != 0;
  }
}

// Nothing here reads the eventfd back, so a single write ends present and later waits in all
// threads.
void Signal(int fd) {
  uint64_t one = 1;
  [[maybe_unused]] ssize_t r = write(fd, &one, sizeof one);
}

void Echo(int conn, int stop) {
  char buf[4096];
  while (Readable(conn, stop)) {
    ssize_t n = recv(conn, buf, sizeof buf, 0);
    if (n <= 0) break;
    if (!WriteAll(conn, std::string(buf, static_cast<size_t>(n)))) break;
  }
}

}  // namespace

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE
    // would end the test process.
    ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 1000);
      continue;
    }
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Returns fewer than n bytes on a timeout, an error or the end of the stream, so callers have to
// check the size. The timeout applies to each wait, not to the whole read.
std::string ReadExactly(int fd, size_t n, int timeoutMs) {
  std::string out;
  while (out.size() < n) {
    pollfd p{fd, POLLIN, 0};
    int r = poll(&p, 1, timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char buf[4096];
    ssize_t got = recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (got <= 0) break;
    out.append(buf, static_cast<size_t>(got));
  }
  return out;
}

FakeProxy::FakeProxy(std::vector<FakeProxyStep> steps, bool echo) : steps_(std::move(steps)), echo_(echo) {
  listener_ = ListenLoopback(port_);
  stop_ = eventfd(0, EFD_CLOEXEC);
  thread_ = std::thread([this] { Run(); });
}

FakeProxy::~FakeProxy() {
  Signal(stop_);
  thread_.join();
  close(listener_);
  close(stop_);
}

bool FakeProxy::WaitReadable(int fd) { return Readable(fd, stop_); }

std::string FakeProxy::Received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

void FakeProxy::WaitScript() {
  std::unique_lock<std::mutex> lock(mutex_);
  cv_.wait(lock, [this] { return scriptDone_; });
}

void FakeProxy::Run() {
  // Also called on the early ways out, because WaitScript has no timeout and would otherwise block
  // forever.
  auto finish = [this] {
    std::lock_guard<std::mutex> lock(mutex_);
    scriptDone_ = true;
    cv_.notify_all();
  };
  if (!WaitReadable(listener_)) return finish();
  int conn = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (conn < 0) return finish();
  bool ok = true;
  for (const auto& step : steps_) {
    std::string got;
    // A read of 0 means a header block, complete once got ends in an empty line; other values are
    // byte counts. A step of 600 takes at most 512 bytes in one recv and asks for the remaining 88
    // afterwards.
    while (ok && (step.read == 0 ? (got.size() < 4 || got.compare(got.size() - 4, 4, "\r\n\r\n") != 0)
                                 : got.size() < step.read)) {
      if (!WaitReadable(conn)) {
        ok = false;
        break;
      }
      char c[512];
      // Byte by byte for a header block, so nothing behind it is taken.
      size_t want = step.read == 0 ? 1 : std::min(sizeof c, step.read - got.size());
      ssize_t n = recv(conn, c, want, 0);
      if (n <= 0) {
        ok = false;
        break;
      }
      got.append(c, static_cast<size_t>(n));
    }
    {
      // Bytes of a step that was cut short are kept as well, so a test can see how far the client
      // came.
      std::lock_guard<std::mutex> lock(mutex_);
      received_ += got;
    }
    if (!ok) break;
    // The reply goes out one byte per send, with the hook run before each and without the mutex
    // held, so the hook may call Received().
    if (step.beforeEachByte) {
      for (char c : step.reply) {
        step.beforeEachByte();
        if (!WriteAll(conn, std::string(1, c))) break;
      }
    } else {
      WriteAll(conn, step.reply);
    }
  }
  finish();
  if (ok && hangUp_) {
    close(conn);
    return;
  }
  if (ok && echo_) {
    Echo(conn, stop_);
  } else {
    // Hold the connection until the test ends, so only the client decides.
    Readable(stop_, stop_);
  }
  close(conn);
}

EchoTarget::EchoTarget(std::string greeting) : greeting_(std::move(greeting)) {
  listener_ = ListenLoopback(port_);
  stop_ = eventfd(0, EFD_CLOEXEC);
  thread_ = std::thread([this] { Run(); });
}

EchoTarget::~EchoTarget() {
  Signal(stop_);
  thread_.join();
  close(listener_);
  close(stop_);
}

int EchoTarget::Connections() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connections_;
}

void EchoTarget::Run() {
  std::vector<std::thread> peers;
  while (Readable(listener_, stop_)) {
    int conn = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (conn < 0) continue;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++connections_;
    }
    peers.emplace_back([this, conn] {
      if (greeting_.empty() || WriteAll(conn, greeting_)) Echo(conn, stop_);
      close(conn);
    });
  }
  // The peer threads use this object's members and watch the same stop descriptor, so they end
  // soon after the accept loop and must be joined before Run returns.
  for (auto& t : peers) t.join();
}

}  // namespace proxytest
