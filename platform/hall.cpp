/*
 * Passes message frames between processes of one user over Unix sequenced-packet sockets, with a
 * numeric handle standing for a socket file. HallEndpoint::Open binds that file and starts a
 * thread whose loop accepts peers, drains their frames and calls the handler; Close wakes the
 * thread and removes the file. Senders open a fresh connection per message: HallPost leaves once
 * the frame is queued, while HallSendCopyData waits on the same connection for a reply with its
 * sequence number. Both sides compare the peer's uid with their own before exchanging frames.
 */
#include "platform/hall.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/sysinfo.h"

namespace platform {
namespace {

std::atomic<uint32_t> g_sequence{1};

bool FillAddress(HallHandle handle, sockaddr_un& addr) {
  const std::string path = HallEndpointPath(handle);
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // A path as long as the field would leave no room for the terminating zero. It is refused rather
  // than cut, since a cut path would name another socket.
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool PeerOf(int fd, HallPeer& peer) {
  ucred cred{};
  socklen_t len = sizeof cred;
  // The kernel supplies these: on a connecting socket they describe the process that called
  // listen, on an accepted one the process that connected.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  peer.pid = cred.pid;
  peer.uid = cred.uid;
  return true;
}

// A connected, non-blocking socket to the handle's endpoint whose listener
// runs under our uid; -1 otherwise.
int ConnectTo(HallHandle handle, HallPeer* peerOut = nullptr) {
  if (handle == 0) return -1;
  sockaddr_un addr;
  if (!FillAddress(handle, addr)) return -1;
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  HallPeer peer;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || !PeerOf(fd, peer) ||
      peer.uid != geteuid()) {
    close(fd);
    return -1;
  }
  if (peerOut) *peerOut = peer;
  return fd;
}

bool SendFrame(int fd, const HallFrame& frame) {
  const std::vector<uint8_t> bytes = EncodeHallFrame(frame);
  if (bytes.empty()) return false;
  // One send is one frame, since the socket type keeps message boundaries. MSG_NOSIGNAL turns a
  // vanished peer into an error instead of SIGPIPE.
  return send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// Reads one frame; 1 read, 0 end of the connection, -1 nothing yet, -2 a bad frame.
int ReadFrame(int fd, HallFrame& out) {
  std::vector<uint8_t> buffer(kHallFrameMax);
  // MSG_TRUNC makes recv report the full length of a frame that did not fit, so an oversized one
  // is caught below instead of being decoded from its first part.
  const ssize_t got = recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC);
  if (got == 0) return 0;
  if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? -1 : 0;
  if (static_cast<size_t>(got) > buffer.size()) return -2;
  return DecodeHallFrame(buffer.data(), static_cast<size_t>(got), out) ? 1 : -2;
}

bool MakePrivateDir(const std::string& dir) {
  if (!MakeDirs(dir)) return false;
  struct stat st{};
  // lstat looks at a link itself, so a symlink in the folder's place fails the directory test. The
  // checks come before chmod, which would follow one.
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  if ((st.st_mode & 0777) != 0700 && chmod(dir.c_str(), 0700) != 0) return false;
  return true;
}

}  // namespace

std::vector<uint8_t> EncodeHallFrame(const HallFrame& f) {
  if (f.data.size() > kHallDataMax) return {};
  std::vector<uint8_t> out;
  out.reserve(kHallHeadSize + f.data.size());
  // Eight words precede the data length, which puts it at byte 32, where DecodeHallFrame reads it.
  // The order here and the offsets there must change together.
  for (uint32_t w : {kHallMagic, f.kind, f.sequence, f.target, f.sender, f.message, f.wparam, f.lparam,
                     static_cast<uint32_t>(f.data.size())}) {
    AppendLe32(out, w);
  }
  out.insert(out.end(), f.data.begin(), f.data.end());
  return out;
}

bool DecodeHallFrame(const uint8_t* bytes, size_t n, HallFrame& out) {
  if (!bytes || n < kHallHeadSize || n > kHallFrameMax) return false;
  if (GetLe32(bytes) != kHallMagic) return false;
  const uint32_t kind = GetLe32(bytes + 4);
  if (kind < kHallPost || kind > kHallCopyDataReply) return false;
  const uint32_t length = GetLe32(bytes + 32);
  // The stated length must match the bytes received exactly, neither short nor with a tail. out is
  // written only after the checks, so a refused frame leaves it as it was.
  if (length != n - kHallHeadSize) return false;
  out.kind = kind;
  out.sequence = GetLe32(bytes + 8);
  out.target = GetLe32(bytes + 12);
  out.sender = GetLe32(bytes + 16);
  out.message = GetLe32(bytes + 20);
  out.wparam = GetLe32(bytes + 24);
  out.lparam = GetLe32(bytes + 28);
  out.data.assign(bytes + kHallHeadSize, bytes + n);
  return true;
}

// Both sides work this out on their own, so sender and receiver need the same answer to meet. An
// empty variable counts as unset.
std::string HallDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return JoinPath(runtime, "zorp-hall");
  // The hall and the client live in different folders, so their writable
  // folders differ: without a runtime folder both meet in one folder of the
  // user's own (made private and checked to be ours before use).
  if (const char* home = std::getenv("ZORP_HOME"); home && *home) return WritableDir() + "tmp/zorp-hall";
  return "/tmp/zorp-hall-" + std::to_string(geteuid());
}

std::string HallEndpointPath(HallHandle handle) {
  return JoinPath(HallDirectory(), "wnd-" + std::to_string(handle));
}

struct HallEndpoint::State {
  std::mutex mutex;
  int listenFd = -1;
  int wakeFd = -1;
  HallHandle handle = 0;
  std::string path;
  Handler handler;
  RefusalLog log;
  std::thread thread;
  std::atomic<bool> stop{false};

  void Refuse(const std::string& what) {
    if (log) log(what);
  }

  void Run() {
    std::vector<std::pair<int, HallPeer>> peers;
    while (!stop) {
      std::vector<pollfd> fds;
      fds.push_back({wakeFd, POLLIN, 0});
      fds.push_back({listenFd, POLLIN, 0});
      for (const auto& p : peers) fds.push_back({p.first, POLLIN, 0});
      if (poll(fds.data(), fds.size(), -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (stop) break;
      std::vector<size_t> closed;
      for (size_t i = 2; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        // The first two slots are wakeFd and listenFd, so slot i is peer i - 2. A hang-up is
        // drained too, since frames sent before it may still be waiting.
        const bool keep = Drain(peers[i - 2].first, peers[i - 2].second);
        if (!keep) closed.push_back(i - 2);
      }
      // Erasing from the highest index down keeps the remaining ones right: for 1 and 3, removing
      // 3 first leaves 1 in place.
      for (size_t k = closed.size(); k-- > 0;) {
        close(peers[closed[k]].first);
        peers.erase(peers.begin() + static_cast<std::ptrdiff_t>(closed[k]));
      }
      // New peers join after the drain loop because fds has no slot for them until the next round.
      if (fds[1].revents & POLLIN) {
        for (;;) {
          const int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
          if (fd < 0) break;
          HallPeer peer;
          if (!PeerOf(fd, peer) || peer.uid != geteuid()) {
            Refuse("hall link: a peer of uid " + std::to_string(peer.uid) + " refused");
            close(fd);
            continue;
          }
          // A peer may have sent and closed before the accept: read it now.
          if (Drain(fd, peer)) {
            peers.emplace_back(fd, peer);
          } else {
            close(fd);
          }
        }
      }
    }
    for (auto& p : peers) close(p.first);
  }

  // Handles every frame waiting on the connection; false when it ended or
  // sent a malformed frame.
  bool Drain(int fd, const HallPeer& peer) {
    for (;;) {
      HallFrame frame;
      const int rc = ReadFrame(fd, frame);
      if (rc == -1) return true;
      if (rc == 0) return false;
      if (rc == -2) {
        Refuse("hall link: a malformed frame, connection dropped");
        return false;
      }
      Deliver(fd, frame, peer);
    }
  }

  void Deliver(int fd, const HallFrame& frame, const HallPeer& peer) {
    if (frame.kind == kHallCopyDataReply) return;  // replies belong to a sender's own socket
    if (frame.target != handle) {
      Refuse("hall link: a frame for handle " + std::to_string(frame.target) + " refused");
      return;
    }
    // Runs on the worker thread, so a slow handler holds up the other peers and new connections.
    const uint32_t result = handler ? handler(frame, peer) : 0;
    if (frame.kind == kHallCopyData) {
      HallFrame reply;
      reply.kind = kHallCopyDataReply;
      reply.sequence = frame.sequence;
      reply.target = frame.sender;
      reply.sender = handle;
      reply.message = frame.message;
      reply.lparam = result;
      SendFrame(fd, reply);
    }
  }
};

HallEndpoint::HallEndpoint() = default;
HallEndpoint::~HallEndpoint() { Close(); }

bool HallEndpoint::Open(Handler handler, HallHandle wanted, RefusalLog log) {
  Close();
  if (!MakePrivateDir(HallDirectory())) return false;
  auto s = std::make_shared<State>();
  s->handler = std::move(handler);
  s->log = std::move(log);
  for (int attempt = 0; attempt < 32; ++attempt) {
    HallHandle h = wanted;
    // Zero means no handle, so it is drawn again; the mask keeps random handles within 31 bits.
    while (h == 0) {
      if (!RandomBytes(&h, sizeof h)) return false;
      h &= 0x7FFFFFFF;
    }
    sockaddr_un addr;
    if (!FillAddress(h, addr)) return false;
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
      const int err = errno;
      close(fd);
      // A socket file nobody listens on is left from a process that died.
      if (err == EADDRINUSE && !HallWindowExists(h)) {
        unlink(addr.sun_path);
        --attempt;
        continue;
      }
      if (wanted) return false;
      continue;
    }
    // Set before listen, so the mode is in place by the time a connection can succeed.
    chmod(addr.sun_path, 0600);
    if (listen(fd, 64) != 0) {
      close(fd);
      unlink(addr.sun_path);
      return false;
    }
    s->listenFd = fd;
    s->handle = h;
    s->path = addr.sun_path;
    break;
  }
  if (s->listenFd < 0) return false;
  s->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (s->wakeFd < 0) {
    close(s->listenFd);
    unlink(s->path.c_str());
    return false;
  }
  State* raw = s.get();
  s->thread = std::thread([raw] { raw->Run(); });
  state_ = std::move(s);
  return true;
}

void HallEndpoint::Close() {
  if (!state_) return;
  std::shared_ptr<State> s = std::move(state_);
  // stop is set before the write so the woken loop sees it. The eventfd stays readable until it is
  // read, so the wake is not lost if the thread has yet to reach poll.
  s->stop = true;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t w = write(s->wakeFd, &one, sizeof one);
  if (s->thread.joinable()) {
    if (s->thread.get_id() == std::this_thread::get_id()) {
      s->thread.detach();
    } else {
      // Waiting here keeps the descriptors open until the loop has ended.
      s->thread.join();
    }
  }
  unlink(s->path.c_str());
  close(s->listenFd);
  close(s->wakeFd);
}

HallHandle HallEndpoint::Handle() const { return state_ ? state_->handle : 0; }
bool HallEndpoint::IsOpen() const { return state_ != nullptr; }

bool HallPost(HallHandle target, HallHandle sender, uint32_t message, uint32_t wparam, uint32_t lparam,
              const void* data, size_t n) {
  if (n > kHallDataMax || (n && !data)) return false;
  const int fd = ConnectTo(target);
  if (fd < 0) return false;
  HallFrame f;
  f.kind = kHallPost;
  f.sequence = g_sequence++;
  f.target = target;
  f.sender = sender;
  f.message = message;
  f.wparam = wparam;
  f.lparam = lparam;
  if (n) f.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
  // True means the frame was queued, not that the handler ran. The connection can close at once
  // because Drain reads frames sent before the hang-up.
  const bool ok = SendFrame(fd, f);
  close(fd);
  return ok;
}

bool HallSendCopyData(HallHandle target, HallHandle sender, uint32_t wparam, uint32_t id, const void* data,
                      size_t n, uint32_t timeoutMs, uint32_t* result) {
  if (n > kHallDataMax || (n && !data)) return false;
  const int fd = ConnectTo(target);
  if (fd < 0) return false;
  HallFrame f;
  f.kind = kHallCopyData;
  f.sequence = g_sequence++;
  f.target = target;
  f.sender = sender;
  f.message = 0x4A;
  f.wparam = wparam;
  f.lparam = id;
  if (n) f.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
  bool ok = SendFrame(fd, f);
  const uint32_t start = TickCount();
  while (ok) {
    // Unsigned subtraction survives the tick wrap: start 0xFFFFFFF0 and now 0x10 give 32 ms.
    const uint32_t spent = TickCount() - start;
    // Running out of time returns false although the target may have received and handled the
    // frame.
    if (spent >= timeoutMs) {
      ok = false;
      break;
    }
    pollfd p{fd, POLLIN, 0};
    // Waits for what is left of the budget, 700 ms after 300 of 1000, so retries do not extend it.
    const int rc = poll(&p, 1, static_cast<int>(timeoutMs - spent));
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) {
      ok = false;
      break;
    }
    HallFrame reply;
    const int got = ReadFrame(fd, reply);
    if (got == -1) continue;
    if (got != 1) {
      ok = false;
      break;
    }
    if (reply.kind == kHallCopyDataReply && reply.sequence == f.sequence) {
      if (result) *result = reply.lparam;
      break;
    }
  }
  close(fd);
  return ok;
}

bool HallWindowExists(HallHandle handle) {
  // A bare connection answers the question; no frame is sent and the target's handler is not
  // called.
  const int fd = ConnectTo(handle);
  if (fd < 0) return false;
  close(fd);
  return true;
}

int HallEndpointPid(HallHandle handle) {
  HallPeer peer;
  const int fd = ConnectTo(handle, &peer);
  if (fd < 0) return 0;
  close(fd);
  return peer.pid;
}

}  // namespace platform
