#include "net/support/full_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qmt_test {

FullListener::FullListener() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(at);
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof(at)) != 0 || ::listen(fd_, 0) != 0 ||
      getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
    return;
  }
  // A queue of length 0 still takes one connection; a few more make sure
  // it is full before anyone else knocks.
  for (int i = 0; i < 4; ++i) {
    const int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (f < 0) continue;
    ::connect(f, reinterpret_cast<sockaddr*>(&at), sizeof(at));
    fillers_.push_back(f);
  }
  // The first fillers' handshakes complete at once; the queue is full then.
  pollfd p{fillers_.empty() ? -1 : fillers_.front(), POLLOUT, 0};
  ::poll(&p, 1, 1000);
  port_ = ntohs(at.sin_port);
}

FullListener::~FullListener() {
  for (int f : fillers_) ::close(f);
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace qmt_test
