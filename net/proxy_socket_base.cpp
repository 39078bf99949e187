/*
 * Wraps one non-blocking IPv4 TCP descriptor and turns poll readiness into virtual notices.
 * Callers start an operation, then call Pump repeatedly, which waits and dispatches OnConnect,
 * OnAccept, OnSend, OnReceive or OnClose on the calling thread. The armed flags link the two
 * sides: Pump clears a flag before giving its notice, and Send, Receive or Accept sets it again,
 * so an unanswered notice is not repeated. Results of the socket calls are left in socketError_,
 * with the retryable errno values folded into PROXY_SOCKET_WOULDBLOCK.
 */
#include "net/proxy_socket_base.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "net/qmt_socket.h"

namespace {

// ProxyAddress holds host byte order and the socket calls take network order, so conversion
// happens only at this boundary. Port 80 (0x0050) goes out as the bytes 00 50.
sockaddr_in ToSockaddr(const ProxyAddress& a) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(a.port);
  sa.sin_addr.s_addr = htonl(a.address);
  return sa;
}

ProxyAddress FromSockaddr(const sockaddr_in& sa) {
  return ProxyAddress{ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
}

int WouldBlockOr(int e) { return (e == EAGAIN || e == EWOULDBLOCK || e == EINPROGRESS) ? PROXY_SOCKET_WOULDBLOCK : e; }

}  // namespace

// The qualified call names this class's version, since the derived parts are already gone when a
// base destructor runs.
CProxySocketBase::~CProxySocketBase() { CProxySocketBase::Close(); }

bool CProxySocketBase::Create() {
  if (fd_ >= 0) {
    socketError_ = EISCONN;
    return false;
  }
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    socketError_ = errno;
    return false;
  }
  fd_ = fd;
  connecting_ = connected_ = listening_ = false;
  readArmed_ = writeArmed_ = acceptArmed_ = false;
  closeNoticed_ = closePending_ = false;
  socketError_ = 0;
  return true;
}

// The return value is 0 on failure too, so callers must look at socketError_:
// PROXY_SOCKET_WOULDBLOCK means OnConnect will follow from Pump, anything else that no attempt is
// running.
int CProxySocketBase::Connect(const ProxyAddress& to) {
  if (fd_ < 0) {
    socketError_ = ENOTSOCK;
    return 0;
  }
  sockaddr_in sa = ToSockaddr(to);
  int r = connect(fd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
  int e = r == 0 ? 0 : errno;
  if (r != 0 && e != EINPROGRESS && e != EAGAIN) {
    socketError_ = e;
    return 0;
  }
  // Even a connect that completed at once is reported by OnConnect, so the
  // caller sees one path.
  connecting_ = true;
  socketError_ = PROXY_SOCKET_WOULDBLOCK;
  return 0;
}

int CProxySocketBase::Send(const void* data, int n) {
  if (fd_ < 0 || n < 0) {
    socketError_ = fd_ < 0 ? ENOTSOCK : EINVAL;
    return -1;
  }
  // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a SIGPIPE
  // that could end the process. The count returned may be less than n, and the caller must send
  // the rest.
  ssize_t r = send(fd_, data, static_cast<size_t>(n), MSG_NOSIGNAL);
  if (r < 0) {
    socketError_ = WouldBlockOr(errno);
    if (socketError_ == PROXY_SOCKET_WOULDBLOCK) writeArmed_ = true;
    return -1;
  }
  socketError_ = 0;
  return static_cast<int>(r);
}

int CProxySocketBase::Receive(void* data, int n) {
  if (fd_ < 0 || n < 0) {
    socketError_ = fd_ < 0 ? ENOTSOCK : EINVAL;
    return -1;
  }
  ssize_t r = recv(fd_, data, static_cast<size_t>(n), 0);
  if (r < 0) {
    socketError_ = WouldBlockOr(errno);
    if (socketError_ == PROXY_SOCKET_WOULDBLOCK) readArmed_ = true;
    return -1;
  }
  socketError_ = 0;
  if (r == 0) {
    // The peer has closed: no more read notices, one close notice.
    readArmed_ = false;
    // OnClose is left to the next Pump, so it does not run inside the caller's own Receive.
    closePending_ = true;
    return 0;
  }
  readArmed_ = true;
  return static_cast<int>(r);
}

// Harmless on a closed socket. socketError_ is kept, so the reason for a failure can still be read
// afterwards.
void CProxySocketBase::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  connecting_ = connected_ = listening_ = false;
  readArmed_ = writeArmed_ = acceptArmed_ = false;
  closeNoticed_ = closePending_ = false;
}

bool CProxySocketBase::Bind(const ProxyAddress& local) {
  sockaddr_in sa = ToSockaddr(local);
  if (fd_ < 0 || bind(fd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
    socketError_ = fd_ < 0 ? ENOTSOCK : errno;
    return false;
  }
  socketError_ = 0;
  return true;
}

bool CProxySocketBase::Listen(int backlog) {
  if (fd_ < 0 || listen(fd_, backlog) != 0) {
    socketError_ = fd_ < 0 ? ENOTSOCK : errno;
    return false;
  }
  listening_ = true;
  acceptArmed_ = true;
  socketError_ = 0;
  return true;
}

bool CProxySocketBase::Accept(CProxySocketBase& target) {
  if (fd_ < 0 || target.fd_ >= 0) {
    socketError_ = EINVAL;
    return false;
  }
  int fd = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) {
    socketError_ = WouldBlockOr(errno);
    acceptArmed_ = true;
    return false;
  }
  // Armed after a success as well, because more connections may be queued; the next Pump then
  // reports them.
  acceptArmed_ = true;
  socketError_ = 0;
  return target.Attach(fd);
}

bool CProxySocketBase::GetLocalAddress(ProxyAddress& out) const {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return false;
  out = FromSockaddr(sa);
  return true;
}

bool CProxySocketBase::GetPeerAddress(ProxyAddress& out) const {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (fd_ < 0 || getpeername(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return false;
  out = FromSockaddr(sa);
  return true;
}

// Takes ownership of fd only on success, and requires this object to hold no descriptor.
bool CProxySocketBase::Attach(int fd) {
  if (fd < 0 || fd_ >= 0 || !QmtSetNonBlocking(fd)) {
    socketError_ = EINVAL;
    return false;
  }
  Close();
  fd_ = fd;
  ProxyAddress peer;
  // Having a peer is the test for a connected stream. Both notices are then armed, so data that
  // arrived before the handover is still reported.
  connected_ = GetPeerAddress(peer);
  readArmed_ = writeArmed_ = connected_;
  socketError_ = 0;
  return true;
}

int CProxySocketBase::Detach() {
  int fd = fd_;
  // Clearing fd_ first makes Close reset the flags without closing the descriptor, which now
  // belongs to the caller.
  fd_ = -1;
  Close();
  return fd;
}

// Returns 2 when an extra descriptor is ready, 1 after other activity or an interrupted poll, 0 on
// timeout, and -1 when there is nothing to wait for or poll fails.
int CProxySocketBase::Pump(int timeoutMs, int extraFd, int extraFd2) {
  if (fd_ >= 0 && closePending_ && !closeNoticed_) {
    closeNoticed_ = true;
    OnClose(0);
    return 1;
  }
  pollfd fds[3];
  int n = 0;
  int socketSlot = -1;
  // After the close notice the descriptor stays out of the set; its lasting hangup state would
  // make every poll return at once.
  if (fd_ >= 0 && !closeNoticed_) {
    short events = 0;
    if (connecting_) {
      events = POLLOUT;
    } else if (listening_) {
      if (acceptArmed_) events = POLLIN;
    } else if (connected_) {
      if (readArmed_) events |= POLLIN;
      if (writeArmed_) events |= POLLOUT;
    }
    // A connected socket is polled even with no events requested, since poll reports POLLHUP and
    // POLLERR regardless.
    if (events != 0 || connected_) {
      socketSlot = n;
      fds[n++] = pollfd{fd_, events, 0};
    }
  }
  const int extraStart = n;
  for (int extra : {extraFd, extraFd2}) {
    if (extra >= 0) fds[n++] = pollfd{extra, POLLIN, 0};
  }
  if (n == 0) return -1;
  int r = poll(fds, static_cast<nfds_t>(n), timeoutMs < 0 ? -1 : timeoutMs);
  if (r < 0) return errno == EINTR ? 1 : -1;
  if (r == 0) return 0;
  int result = 1;
  for (int i = extraStart; i < n; ++i) {
    if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) result = 2;
  }
  if (socketSlot < 0) return result;
  short rev = fds[socketSlot].revents;
  if (rev == 0) return result;

  if (connecting_) {
    int err = 0;
    socklen_t len = sizeof err;
    // Writability only says the attempt has ended; SO_ERROR tells whether it succeeded.
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    connecting_ = false;
    if (err == 0) {
      connected_ = true;
      readArmed_ = writeArmed_ = true;
    }
    OnConnect(err);
    return result;
  }
  if (listening_) {
    if ((rev & POLLIN) && acceptArmed_) {
      acceptArmed_ = false;
      OnAccept(0);
    }
    return result;
  }
  const int fd = fd_;
  if ((rev & POLLOUT) && writeArmed_) {
    writeArmed_ = false;
    OnSend(0);
    if (fd_ != fd) return result;  // closed or replaced by the notice
  }
  // While reads are armed, a hangup goes to OnReceive first so remaining bytes can be drained. The
  // Receive that then returns 0 sets closePending_, and the following Pump calls OnClose.
  if ((rev & (POLLIN | POLLHUP | POLLERR)) && readArmed_) {
    readArmed_ = false;
    OnReceive(0);
  } else if ((rev & (POLLHUP | POLLERR)) && !closeNoticed_) {
    int err = 0;
    socklen_t len = sizeof err;
    getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len);
    closeNoticed_ = true;
    OnClose(err);
  }
  return result;
}

std::string ProxyFormatAddress(uint32_t address) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr a{};
  a.s_addr = htonl(address);
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

bool ProxyResolveHost(const std::string& host, uint32_t& address) {
  // An empty host means "any address" to the socket client; here it names nothing.
  uint32_t network = 0;
  if (host.empty() || !QmtResolveAddress(host.c_str(), 0, &network)) return false;
  // Written only on success, so a failed lookup leaves the caller's value as it was.
  address = ntohl(network);
  return true;
}
