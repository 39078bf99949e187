/*
 * Sets up loopback TCP connections for the network benchmarks, moves bytes over them and turns
 * failures into an exit status. The port Listen reports goes to ConnectTo, and AcceptFrom yields
 * the other end. PacketReader keeps its unread bytes in [begin_, end_): Fill adds at the end,
 * while ReadBlock and ReadMessage consume from the front. Fail sets a flag that RunBenchmarks
 * reads once the benchmarks have run.
 */
#include "support/net_bench.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "net/qmt_packet.h"

namespace netbench {
namespace {

void NoDelay(int fd) {
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
}

}  // namespace

int Listen(uint16_t* port) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof(at)) != 0 || ::listen(listener, 8) != 0) {
    ::close(listener);
    return -1;
  }
  // The bind used port 0, so the kernel chose a free port; getsockname reads it back.
  socklen_t size = sizeof(at);
  getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size);
  *port = ntohs(at.sin_port);
  return listener;
}

int ConnectTo(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  at.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof(at)) != 0) {
    ::close(fd);
    return -1;
  }
  NoDelay(fd);
  return fd;
}

int AcceptFrom(int listener) {
  const int fd = ::accept(listener, nullptr, nullptr);
  if (fd >= 0) NoDelay(fd);
  return fd;
}

bool ReadAll(int fd, uint8_t* p, size_t n) {
  while (n) {
    const ssize_t r = ::recv(fd, p, n, 0);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE that
    // would end the process.
    const ssize_t r = ::send(fd, p, n, MSG_NOSIGNAL);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool PacketReader::Fill() {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // Growing a full buffer also keeps recv from being asked for zero bytes, whose 0 result would
  // look like the end of the stream.
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  const ssize_t r = ::recv(fd_, buffer_.data() + end_, buffer_.size() - end_, 0);
  if (r <= 0) return false;
  end_ += static_cast<size_t>(r);
  return true;
}

bool PacketReader::ReadBlock(std::vector<uint8_t>* block) {
  while (end_ - begin_ < 4) {
    if (!Fill()) return false;
  }
  // The length word does not count itself: a value of 10 makes a 14-byte block.
  const size_t n = 4 + QmtGetU32(buffer_.data() + begin_);
  while (end_ - begin_ < n) {
    if (!Fill()) return false;
  }
  block->assign(buffer_.data() + begin_, buffer_.data() + begin_ + n);
  begin_ += n;
  return true;
}

bool PacketReader::ReadMessage(const uint8_t** message, size_t* length, int32_t* sequence) {
  // The message's packets stay in place from start on; the buffer only
  // moves (in Fill) while nothing of the message has been framed yet or
  // while the start is kept as an offset.
  size_t at = 0;  // bytes of this message framed so far, from begin_
  for (;;) {
    while (end_ - begin_ - at >= 4) {
      // Recomputed each time because Fill may have moved the bytes. Length words of 20 and 30 take
      // at from 0 to 24, then 58.
      const uint8_t* p = buffer_.data() + begin_ + at;
      const size_t size = 4 + QmtGetU32(p);
      if (end_ - begin_ - at < size) break;
      const QmtPacketHeader h = QmtReadPacketHeader(p + 4);
      at += size;
      if (h.lastPart) {
        *message = buffer_.data() + begin_;
        *length = at;
        *sequence = h.sequence;
        begin_ += at;
        return true;
      }
    }
    if (!Fill()) return false;
  }
}

namespace {
bool g_failed = false;
}  // namespace

void Fail(benchmark::State& state, const char* why) {
  g_failed = true;
  state.SkipWithError(why);
}

int RunBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return g_failed ? 1 : 0;
}

// Takes a copy, so sorting leaves the caller's order alone. {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace netbench
