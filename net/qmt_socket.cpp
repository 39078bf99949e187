#include "net/qmt_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <system_error>
#include <vector>

#include "net/qmt_codec.h"
#include "net/qmt_log.h"
#include "net/qmt_lookup.h"
#include "platform/clock.h"

namespace {

std::atomic<int32_t> g_socketIds{0};

// The undecoded-data log: at most this many lines per window.
constexpr uint32_t kDropLogLines = 5;
constexpr uint32_t kDropLogWindowMs = 10000;

// A request's caller first spins for its reply before it sleeps, for twice
// as long as the last reply took, within these bounds: a loopback or LAN
// reply comes back sooner than a sleeping thread wakes, and longer spins
// lose more on a busy machine than they save.
constexpr uint32_t kReplySpinMinUs = 100;
constexpr uint32_t kReplySpinMaxUs = 300;
// The worker, in the middle of a message, looks for its next bytes this long
// before it sleeps in poll().
constexpr auto kReadSpin = std::chrono::microseconds(50);
// The gathered packets are written once they reach this many bytes.
constexpr size_t kGatherLimit = 256 * 1024;

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// This thread's list of the pieces of the message it sends.
std::vector<PartSpan>& ThreadSpans() {
  thread_local std::vector<PartSpan> spans;
  return spans;
}

// The pieces of encoded bytes cut at maxPart, as QmtSplitParts cuts them.
void CutSpans(const uint8_t* bytes, uint32_t n, uint32_t maxPart, std::vector<PartSpan>& spans) {
  for (uint32_t at = 0; at < n;) {
    const uint32_t piece = n - at > maxPart ? maxPart : n - at;
    spans.push_back({bytes + at, piece, at + piece == n});
    at += piece;
  }
}

// The pieces of a parts stream; false when a stated length runs past the
// stream (the pieces before it are listed). A piece is the last one when no
// more than a length word follows it.
bool PartsSpans(const CQmtBuffer& parts, std::vector<PartSpan>& spans) {
  const uint32_t n = parts.GetLength();
  uint32_t at = 0;
  while (n - at >= 4) {
    const uint32_t piece = QmtGetU32(parts.GetAt(at));
    if (piece > n - at - 4) return false;
    spans.push_back({parts.GetAt(at + 4), piece, n - (at + 4 + piece) <= 4});
    at += 4 + piece;
  }
  return true;
}

// Notifies the peer's waiters; the peer's lock is held.
void WakeLocked(QmtPeer& peer) {
  peer.wakeups.fetch_add(1, std::memory_order_release);
  peer.signal.notify_all();
}

// The requests waiting on this thread, innermost first. A wait pump that
// closes the connection runs inside its own request, which must neither hold
// the close up as a sender still inside nor report a time-out afterwards.
// One that waits for its reply with the pump running is awaiting: the pump
// must not start another such request or a new connection on its socket.
struct OwnWait {
  const CQmtSocket* socket;
  OwnWait* outer;
  bool closedHere;
  bool awaiting;
};
thread_local OwnWait* t_innermostWait = nullptr;

class OwnWaitScope {
 public:
  explicit OwnWaitScope(const CQmtSocket* socket) : wait_{socket, t_innermostWait, false, false} {
    t_innermostWait = &wait_;
  }
  ~OwnWaitScope() { t_innermostWait = wait_.outer; }
  OwnWaitScope(const OwnWaitScope&) = delete;
  OwnWaitScope& operator=(const OwnWaitScope&) = delete;
  bool ClosedHere() const { return wait_.closedHere; }
  void SetAwaiting(bool awaiting) { wait_.awaiting = awaiting; }

 private:
  OwnWait wait_;
};

// Marks this thread's own requests on socket as closed by it; their number.
int32_t CloseOwnWaits(const CQmtSocket* socket) {
  int32_t own = 0;
  for (OwnWait* w = t_innermostWait; w; w = w->outer) {
    if (w->socket != socket) continue;
    w->closedHere = true;
    ++own;
  }
  return own;
}

bool AwaitedHere(const CQmtSocket* socket) {
  for (const OwnWait* w = t_innermostWait; w; w = w->outer)
    if (w->socket == socket && w->awaiting) return true;
  return false;
}

// Clears the awaited reply and its assembly; the peer's lock is held.
void ClearPendingLocked(QmtPeer& peer, int32_t sequence) {
  peer.reply.Reset();
  peer.pendingSequence = sequence;
  peer.lastReplyPart = 0;
}

}  // namespace

bool QmtQueueSink::PostNetMessage(QmtNetHeader* header, QmtMessage* message) {
  return queue_ && queue_->Post(platform::ThreadMessage{WM_QMT_NETMSG,
                                                        reinterpret_cast<std::intptr_t>(header),
                                                        reinterpret_cast<std::intptr_t>(message)});
}

int32_t QmtNextSocketId() { return g_socketIds.fetch_add(1) + 1; }

std::string QmtMakePeerKey(const char* host, int port) {
  std::string h = host ? host : "";
  if (h.size() > 31) h.resize(31);
  return h + ":" + std::to_string(port);
}

int QmtResolveAddress(const char* host, int /*port*/, uint32_t* address) {
  const std::string h = host ? host : "";
  if (h.size() > 127) {
    errno = EINVAL;  // no name that long: it does not resolve
    return 0;
  }
  if (h.empty()) {
    *address = htonl(INADDR_ANY);
    return 1;
  }
  in_addr a{};
  if (inet_pton(AF_INET, h.c_str(), &a) == 1) {
    *address = a.s_addr;
    return 1;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(h.c_str(), nullptr, &hints, &list) != 0 || !list) {
    errno = EINVAL;
    return 0;
  }
  *address = reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(list);
  return 1;
}

namespace {

bool MakeAddress(const char* host, int port, sockaddr_in* out) {
  uint32_t address = 0;
  if (!QmtResolveAddress(host, port, &address)) return false;
  *out = sockaddr_in{};
  out->sin_family = AF_INET;
  out->sin_port = htons(static_cast<uint16_t>(port));
  out->sin_addr.s_addr = address;
  return true;
}

}  // namespace

int QmtGetConnectTime(int socket) {
  if (socket < 0) return -1;
  sockaddr_in peer{};
  socklen_t size = sizeof(peer);
  // The system keeps no connect time; a connected socket reports 1 second.
  return getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &size) == 0 ? 1 : -1;
}

bool QmtIsSocketConnected(int socket) { return QmtGetConnectTime(socket) != -1; }

bool QmtSetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL, 0);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

QmtPeer::~QmtPeer() { QmtFreeMessage(&storedReply); }

CQmtSocket::CQmtSocket(const uint8_t* key, uint32_t keyBits, uint32_t cipherFlags,
                       uint32_t compressionFlags, int crcFlag, uint32_t maxPartLength)
    : codec_(key, keyBits, cipherFlags, compressionFlags),
      crcFlag_(crcFlag),
      maxPart_(maxPartLength ? maxPartLength : QMT_MAX_PART_LENGTH) {}

CQmtSocket::~CQmtSocket() {
  if (worker_.joinable() || socket_.load() >= 0 || wakeFd_ >= 0) Close();
  RemoveAllPeers();
}

int CQmtSocket::SetCodec(const uint8_t* key, uint32_t keyBits, uint32_t cipherFlags,
                         uint32_t compressionFlags) {
  return codec_.SetParams(key, keyBits, cipherFlags, compressionFlags);
}

void CQmtSocket::SetWaitPump(std::function<void()> pump, uint32_t sliceMs) {
  waitPump_ = std::move(pump);
  waitSliceMs_ = sliceMs;
}

void CQmtSocket::SetNameLookup(QmtLookup lookup) { lookup_ = std::move(lookup); }

bool CQmtSocket::IsAwaitedHere() const { return AwaitedHere(this); }

bool CQmtSocket::IsConnected() const { return QmtIsSocketConnected(socket_.load()); }

int CQmtSocket::Connect(const char* host, int port, int timeoutSeconds, QmtMessageSink* owner,
                        int handshakeMode, const void* firstBlock, uint32_t firstBlockLength,
                        uint32_t firstDataWaitMs) {
  const int fd = CreateSocket();
  if (fd < 0) return 0;
  return Create(fd, owner, handshakeMode, firstBlock, firstBlockLength, firstDataWaitMs, host, port,
                timeoutSeconds, false);
}

int CQmtSocket::AttachConnected(int socket, QmtMessageSink* owner, int handshakeMode,
                                const void* firstBlock, uint32_t firstBlockLength,
                                uint32_t firstDataWaitMs, const char* host, int port,
                                int timeoutSeconds) {
  if (socket < 0) return 0;
  return Create(socket, owner, handshakeMode, firstBlock, firstBlockLength, firstDataWaitMs, host,
                port, timeoutSeconds, true);
}

int CQmtSocket::CreateSocket() { return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }

int CQmtSocket::Create(int socket, QmtMessageSink* owner, int handshakeMode,
                       const void* firstBlock, uint32_t firstBlockLength, uint32_t firstDataWaitMs,
                       const char* host, int port, int timeoutSeconds, bool alreadyConnected) {
  if (AwaitedHere(this)) {
    // A pump inside this socket's own request: a new connection would pull
    // the socket out from under the request that waits on it.
    QmtLog("a connect from inside a request that waits on the same connection is refused");
    ::close(socket);  // the descriptor was handed over, as on any failure
    return 0;
  }
  if (worker_.joinable() || socket_.load() >= 0) Close();
  owner_ = owner;
  handshakeMode_ = handshakeMode;
  quit_ = false;
  sendBroken_ = false;
  firstReadDone_ = false;
  desynchronised_ = false;
  replyInAssembly_ = false;
  replyStored_ = false;
  blockingReads_ = false;
  streamEnd_ = kStreamOpen;
  badPackets_ = 0;
  undecodedReplies_ = 0;
  undecodedMessages_ = 0;
  framingLost_ = false;
  streamError_ = 0;
  dropLinesInWindow_ = 0;
  dropLinesHeld_ = 0;
  started_.Reset();
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  socket_ = socket;
  SetId(QmtNextSocketId());
  if (wakeFd_ < 0 || !QmtSetNonBlocking(socket)) {
    Close();
    return 0;
  }
  // Requests and replies are small and latency-bound.
  const int one = 1;
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  if (!ConnectWithTimeout(host, port, timeoutSeconds, alreadyConnected) || !AddPeer(host, port)) {
    Close();
    return 0;
  }
  connected_ = QmtIsSocketConnected(socket);
  // Connected: from now on every send asks not to block, so the descriptor
  // itself can block, and the worker waits for the next bytes in its read.
  {
    const int flags = fcntl(socket, F_GETFL, 0);
    blockingReads_ = flags >= 0 && fcntl(socket, F_SETFL, flags & ~O_NONBLOCK) == 0;
  }
  if (handshakeMode == 0 && firstBlock && !SendRaw(firstBlock, firstBlockLength, host, port)) {
    Close();
    return 0;
  }
  try {
    worker_ = std::thread(&CQmtSocket::ThreadProc, this);
  } catch (const std::system_error&) {
    Close();
    return 0;
  }
  if (!started_.Wait(5100)) {
    Close();
    return 0;
  }
  if (handshakeMode != 0 && !WaitPeerEvent(firstDataWaitMs, host, port)) {
    // A peer that never spoke is no connection: nothing of it may stay open
    // behind a failed connect, posting notices to an owner told it failed.
    Close();
    return 0;
  }
  return 1;
}

int CQmtSocket::ConnectWithTimeout(const char* host, int port, int seconds, bool alreadyConnected) {
  if (alreadyConnected) return 1;
  const int fd = socket_.load();
  uint32_t address = 0;
  if (waitPump_) {
    // The name servers may take long: the lookup runs aside while the pump
    // keeps going, and a pump that closes the socket gives it up.
    const bool found = QmtResolveAddressWaiting(
        host, port, &address,
        [&] {
          waitPump_();
          return !quit_.load() && socket_.load() == fd;
        },
        waitSliceMs_, lookup_);
    if (!found || quit_.load() || socket_.load() != fd) return 0;
  } else if (!(lookup_ && QmtNeedsLookup(host) ? lookup_(host, port, &address)
                                               : QmtResolveAddress(host, port, &address))) {
    return 0;
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = address;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) == 0) return 1;
  if (errno != EINPROGRESS && errno != EINTR) return 0;
  pollfd p{fd, POLLOUT, 0};
  const int waitMs = seconds > 0 ? (seconds < 86400 ? seconds : 86400) * 1000 : 0;
  int rc;
  if (waitPump_) {
    // A caller that stays responsive waits in slices with its pump between
    // them, on the tick count (which tests drive); the pump may Close the
    // socket to give the connect up.
    const uint32_t start = platform::TickCount();
    const uint32_t slice = waitSliceMs_ ? waitSliceMs_ : 1;
    for (;;) {
      waitPump_();
      if (quit_.load() || socket_.load() != fd) return 0;
      const uint32_t elapsed = platform::TickCount() - start;
      const uint32_t left = elapsed < static_cast<uint32_t>(waitMs) ? static_cast<uint32_t>(waitMs) - elapsed : 0;
      rc = poll(&p, 1, static_cast<int>(std::min(slice, left)));
      if (rc > 0) break;
      if (rc < 0 && errno != EINTR) return 0;
      if (left == 0) return 0;
    }
  } else {
    do {
      rc = poll(&p, 1, waitMs);
    } while (rc < 0 && errno == EINTR);
    if (rc <= 0) return 0;
  }
  int error = 0;
  socklen_t size = sizeof(error);
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) return 0;
  return 1;
}

int CQmtSocket::Bind(const char* host, int port) {
  sockaddr_in at{};
  if (!MakeAddress(host, port, &at)) return 0;
  return ::bind(socket_.load(), reinterpret_cast<const sockaddr*>(&at), sizeof(at)) == 0 ? 1 : 0;
}

void CQmtSocket::Close() {
  quit_ = true;
  connected_ = false;
  if (wakeFd_ >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t w = write(wakeFd_, &one, sizeof(one));
  }
  // Ends the worker's wait in its read: the read then finds the end.
  if (const int fd = socket_.load(); fd >= 0 && worker_.joinable()) shutdown(fd, SHUT_RD);
  {
    CQmtAutoLock guard(&peerLock_);
    for (auto& [key, peer] : peers_) {
      std::lock_guard<std::mutex> lk(peer->lock);
      peer->quit = true;
      WakeLocked(*peer);
    }
  }
  // The worker is joined before anything it uses goes away.
  if (worker_.joinable()) {
    if (worker_.get_id() == std::this_thread::get_id()) {
      worker_.detach();
    } else {
      worker_.join();
    }
  }
  const int fd = socket_.load();
  if (fd >= 0) shutdown(fd, SHUT_RDWR);  // wakes a sender waiting to write
  SetId(0);
  receivedBytes_ = 0;
  readEvents_ = 0;
  AddRefAllPeers();
  // A close from a wait pump comes from inside this thread's own requests.
  const int32_t own = CloseOwnWaits(this);
  for (int i = 0; i < 30 && pendingSenders_.load() > own; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (pendingSenders_.load() > own) {
    QmtLog("socket closed with %d senders still inside", pendingSenders_.load() - own);
  }
  socket_ = -1;
  if (fd >= 0) ::close(fd);
  if (wakeFd_ >= 0) {
    ::close(wakeFd_);
    wakeFd_ = -1;
  }
  RemoveAllPeers();
}

void CQmtSocket::AddRefAllPeers() {
  CQmtAutoLock guard(&peerLock_);
  for (auto& [key, peer] : peers_) peer->closingMark.fetch_add(1);
}

void CQmtSocket::RemoveAllPeers() {
  // Senders still inside hold their own reference; the record goes with the last one.
  CQmtAutoLock guard(&peerLock_);
  peers_.clear();
}

int CQmtSocket::AddPeer(const char* host, int port) {
  std::shared_ptr<QmtPeer> peer;
  try {
    peer = std::make_shared<QmtPeer>();
    peer->receiveBuffer.Clear();
    peer->message.Reset();
    peer->reply.Reset();
  } catch (const std::bad_alloc&) {
    return 0;
  }
  SetPeer(host, port, std::move(peer));
  return 1;
}

std::shared_ptr<QmtPeer> CQmtSocket::FindPeer(const char* host, int port, std::string* key) {
  const std::string k = QmtMakePeerKey(host, port);
  CQmtAutoLock guard(&peerLock_);
  auto it = peers_.find(k);
  if (it == peers_.end()) return nullptr;
  if (key) *key = k;
  return it->second;
}

std::shared_ptr<QmtPeer> CQmtSocket::GetFirstPeer(std::string* key) {
  CQmtAutoLock guard(&peerLock_);
  if (peers_.empty()) return nullptr;
  if (key) *key = peers_.begin()->first;
  return peers_.begin()->second;
}

void CQmtSocket::SetPeer(const char* host, int port, std::shared_ptr<QmtPeer> peer) {
  CQmtAutoLock guard(&peerLock_);
  peers_[QmtMakePeerKey(host, port)] = std::move(peer);
}

std::shared_ptr<QmtPeer> CQmtSocket::PeerFor(const char* host, int port) {
  auto peer = FindPeer(host, port, nullptr);
  return peer ? peer : GetFirstPeer(nullptr);
}

void CQmtSocket::ThreadProc() {
  started_.Set();
  const int fd = socket_.load();
  pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  bool watching = true;
  while (!quit_.load()) {
    // After the end only the wake-up counts: a negative descriptor is skipped,
    // where a dead socket would report its hang-up again and again.
    fds[0].fd = watching ? fd : -1;
    fds[0].revents = 0;
    fds[1].revents = 0;
    int rc = 0;
    if (watching && MidMessage()) {
      // The rest of a message is on its way: look for it a moment first.
      const auto until = std::chrono::steady_clock::now() + kReadSpin;
      while ((rc = poll(fds, 2, 0)) == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
      }
    }
    if (rc == 0 && watching && blockingReads_) {
      // Waits in the read itself; Close ends the wait by shutting the
      // socket's reading side.
      if (!OnRead(true)) OnError();
    } else {
      if (rc == 0) rc = poll(fds, 2, -1);
      if (rc < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (fds[1].revents) break;
      if (!watching || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      if (!OnRead(false)) OnError();
    }
    // A read that found the end Close made is no end of the stream to report.
    if (quit_.load()) break;
    if (streamEnd_ != kStreamOpen) {
      watching = false;
      if (streamEnd_ == kStreamError) connected_ = false;
      if (sendBroken_.load() || streamEnd_ == kStreamError) {
        OnError();
      } else {
        OnClose();
      }
      // After the notice, so a request that gives up finds it already posted.
      EndPeerWaits();
    }
  }
}

int CQmtSocket::OnRead(bool wait) {
  ++readEvents_;
  const int fd = socket_.load();
  auto peer = PeerFor("", 0);
  const uint32_t chunkSize = GetReadChunk();
  std::vector<uint8_t> spare;  // only without a peer
  bool firstData = false;
  int good = 1;
  // Each chunk is read straight into the receive buffer and framed as it
  // arrives, so the buffer never holds more than one unfinished packet and a
  // burst costs time linear in its bytes.
  for (;;) {
    uint8_t* space = nullptr;
    if (peer) {
      space = peer->receiveBuffer.AppendSpace(chunkSize);
    } else {
      spare.resize(chunkSize);
      space = spare.data();
    }
    const long n = Recv(fd, space, chunkSize, wait);
    if (n == 0) {
      streamEnd_ = kStreamClosed;
      break;
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        streamError_ = errno;
        streamEnd_ = kStreamError;
      }
      break;
    }
    wait = false;  // only the first read waits
    receivedBytes_ += static_cast<uint64_t>(n);
    if (!peer || OnRawData(*peer, space, static_cast<uint32_t>(n))) continue;
    if (handshakeMode_ != 0 && !firstReadDone_) {
      firstData = true;  // the first data only says that the peer is there
      continue;
    }
    if (desynchronised_) continue;
    peer->receiveBuffer.Commit(static_cast<uint32_t>(n));
    if (!ProcessPackets(*peer)) good = 0;
    // A short read has taken all there was: the next bytes wake the poll
    // (it reports readiness for as long as any are waiting), which saves
    // the read that would only say EAGAIN.
    if (static_cast<uint32_t>(n) < chunkSize) break;
  }
  if (firstData) {
    firstReadDone_ = true;
    SetPeerEvent(*peer);
  }
  return good;
}

bool CQmtSocket::MidMessage() {
  auto peer = PeerFor("", 0);
  return peer && (peer->receiveBuffer.GetLength() > 0 || peer->messageSequence != 0 || replyInAssembly_);
}

int CQmtSocket::ProcessPackets(QmtPeer& peer) {
  CQmtBuffer& in = peer.receiveBuffer;
  const uint32_t length = in.GetLength();
  uint32_t at = 0;
  int good = 1;
  while (length - at >= 4) {
    const int32_t total = QmtGetI32(in.GetAt(at));
    if (!QmtPacketLengthOk(total, maxPart_)) {
      // The framing is lost; what follows cannot be read as packets.
      desynchronised_ = true;
      framingLost_ = true;
      ++badPackets_;
      in.Clear();
      return 0;
    }
    const uint32_t size = static_cast<uint32_t>(total) + 4;
    if (length - at < size) break;
    const uint8_t* packet = in.GetAt(at);
    at += size;
    if (total == QMT_SHORT_PACKET_LENGTH) continue;  // holds no whole header: dropped
    const QmtPacketHeader header = QmtReadPacketHeader(packet + 4);
    const uint32_t n = QmtGetU32(packet + 4 + QMT_PACKET_HEADER_SIZE);
    if (n != static_cast<uint32_t>(total) - (QMT_PACKET_HEADER_SIZE + 4) ||
        !CheckPacket(header, packet, total) ||
        !AssemblePart(header, packet + QMT_PACKET_OVERHEAD, n, peer)) {
      ++badPackets_;
      good = 0;
    }
  }
  in.Consume(at);
  return good;
}

int CQmtSocket::CheckPacket(const QmtPacketHeader& header, const uint8_t* packet, int32_t total) {
  if (!QmtPacketLengthOk(total, maxPart_)) return 0;
  if (header.crcFlag && !QmtPacketCrcOk(packet, static_cast<size_t>(total) + 4)) return 0;
  return 1;
}

int CQmtSocket::BuildMessage(CQmtBuffer& buffer, const QmtPacketHeader& header, const uint8_t* part,
                             uint32_t n) {
  if (header.partNumber == 1) {
    buffer.Clear();
    uint8_t front[QMT_NET_HEADER_SIZE];
    QmtWriteNetHeader(QmtNetHeader{socket_.load(), header.sequence,
                                   static_cast<int32_t>(header.replyWanted), GetId(), 0, 0},
                      front);
    buffer.Append(front, QMT_NET_HEADER_SIZE);
  }
  const uint32_t need = buffer.GetLength() + 4 + n;
  if (need > QMT_MAX_MESSAGE_SIZE + QMT_NET_HEADER_SIZE + 4096) return 0;
  // Grow geometrically: parts arrive one by one.
  if (need > buffer.GetCapacity()) buffer.Reserve(std::max(need, buffer.GetCapacity() * 2));
  uint8_t length[4];
  QmtPutU32(length, n);
  buffer.Append(length, 4);
  buffer.Append(part, n);
  return 1;
}

int CQmtSocket::AssemblePart(const QmtPacketHeader& header, const uint8_t* part, uint32_t n,
                             QmtPeer& peer) {
  if ((header.kind != QMT_PACKET_MESSAGE && header.kind != QMT_PACKET_REPLY) ||
      header.sequence <= 0 || header.partNumber <= 0) {
    return 0;
  }
  if (header.kind == QMT_PACKET_MESSAGE) {
    auto reset = [&peer] {
      peer.messageSequence = 0;
      peer.messageLastPart = 0;
      peer.message.Reset();
    };
    if (peer.messageSequence == 0) {
      if (header.partNumber != 1) return 1;
      peer.messageSequence = header.sequence;
      peer.messageLastPart = 1;
    } else if (header.sequence == peer.messageSequence &&
               header.partNumber == peer.messageLastPart + 1) {
      peer.messageLastPart = header.partNumber;
    } else {
      reset();  // out of order: the message is dropped
      return 1;
    }
    if (!TakePart(peer.message, header, part, n)) {
      reset();
      return 0;
    }
    if (header.lastPart) {
      QmtAssembly& a = peer.message;
      if (a.decoder.Active()) {
        QmtNetHeader* delivery = nullptr;
        QmtMessage* message = nullptr;
        const char* why = "unknown";
        if (FinishDecoded(a, &delivery, &message, &why)) {
          PostToOwner(delivery, message);
        } else {
          ++undecodedMessages_;
          LogUndecoded("notification", a.delivery.sequence, static_cast<uint32_t>(a.length), why);
        }
      } else {
        DeliverMessage(a.buffer.GetAt(0), a.buffer.GetLength(), peer);
      }
      reset();
    }
    return 1;
  }
  std::unique_lock<std::mutex> lk(peer.lock);
  const int32_t pending = peer.pendingSequence;
  if (pending == 0) return 0;
  if (header.sequence < pending) return 1;  // a stale reply
  if (header.sequence > pending) {
    replyInAssembly_ = false;
    ClearPendingLocked(peer, 0);
    return 0;
  }
  if (header.partNumber < peer.lastReplyPart + 1) return 1;  // a repeat
  if (header.partNumber > peer.lastReplyPart + 1) {
    replyInAssembly_ = false;
    ClearPendingLocked(peer, 0);
    return 0;
  }
  peer.lastReplyPart = header.partNumber;
  replyInAssembly_ = !header.lastPart;
  if (!TakePart(peer.reply, header, part, n)) {
    replyInAssembly_ = false;
    ClearPendingLocked(peer, 0);
    return 0;
  }
  if (header.lastPart) {
    QmtAssembly& a = peer.reply;
    if (a.decoder.Active()) {
      // The reply goes straight to its request: no records to make.
      QmtMessage message;
      const char* why = "unknown";
      if (a.decoder.Finish(&message, &why)) {
        StoreReplyLocked(peer, message, header.sequence);
      } else {
        ++undecodedReplies_;
        LogUndecoded("the reply to request", header.sequence, static_cast<uint32_t>(a.length), why);
      }
    } else {
      DeliverReply(a.buffer.GetAt(0), a.buffer.GetLength(), header.sequence, peer);
    }
    lk.unlock();
    // Told once the lock is let go, so the woken caller does not wait for it
    // at once.
    if (replyStored_) {
      replyStored_ = false;
      peer.signal.notify_all();
    }
  }
  return 1;
}

int CQmtSocket::TakePart(QmtAssembly& a, const QmtPacketHeader& header, const uint8_t* part, uint32_t n) {
  constexpr uint64_t kLimit = QMT_MAX_MESSAGE_SIZE + QMT_NET_HEADER_SIZE + 4096;  // as BuildMessage
  if (header.partNumber == 1) {
    a.decoder.Reset();
    if (QMT_NET_HEADER_SIZE + 4 + uint64_t{n} <= kLimit && a.decoder.Begin(codec_.Key(), codec_.KeyBits(), part, n)) {
      a.delivery = QmtNetHeader{socket_.load(), header.sequence, static_cast<int32_t>(header.replyWanted), GetId(), 0, 0};
      a.length = QMT_NET_HEADER_SIZE + 4 + uint64_t{n};
      return 1;
    }
    return BuildMessage(a.buffer, header, part, n);
  }
  if (!a.decoder.Active()) return BuildMessage(a.buffer, header, part, n);
  if (a.length + 4 + n > kLimit) {
    a.decoder.Reset();
    return 0;
  }
  a.length += 4 + uint64_t{n};
  a.decoder.Add(part, n);
  return 1;
}

bool CQmtSocket::FinishDecoded(QmtAssembly& a, QmtNetHeader** header, QmtMessage** message, const char** why) {
  // As QmtParseMessage makes the two records.
  std::unique_ptr<QmtMessage> m;
  try {
    m = std::make_unique<QmtMessage>();
  } catch (const std::bad_alloc&) {
    a.decoder.Reset();
    *why = "out of memory";
    return false;
  }
  if (!a.decoder.Finish(m.get(), why)) return false;
  try {
    *header = new QmtNetHeader(a.delivery);
  } catch (const std::bad_alloc&) {
    QmtFreeMessage(m.get());
    *why = "out of memory";
    return false;
  }
  *message = m.release();
  return true;
}

bool CQmtSocket::ParseAssembled(const uint8_t* bytes, uint32_t length, QmtNetHeader** header,
                                QmtMessage** message, const char** failure) const {
  return QmtParseMessage(bytes, length, header, message, codec_.Key(), codec_.KeyBits(),
                         codec_.CipherFlags(), codec_.CompressionFlags(), maxPart_, failure) != 0;
}

void CQmtSocket::LogUndecoded(const char* what, int32_t sequence, uint32_t length,
                              const char* why) {
  const uint32_t now = platform::TickCount();
  if (dropLinesInWindow_ == 0 || now - dropWindowStart_ >= kDropLogWindowMs) {
    dropWindowStart_ = now;
    dropLinesInWindow_ = 0;
  }
  if (dropLinesInWindow_ >= kDropLogLines) {
    ++dropLinesHeld_;
    return;
  }
  ++dropLinesInWindow_;
  const uint32_t held = dropLinesHeld_;
  dropLinesHeld_ = 0;
  const uint32_t parts = length > QMT_NET_HEADER_SIZE ? length - QMT_NET_HEADER_SIZE : 0;
  if (held) {
    QmtLog("connection %d dropped %s %d (%u bytes): %s; %u more dropped before it were not logged",
           GetId(), what, sequence, parts, why, held);
  } else {
    QmtLog("connection %d dropped %s %d (%u bytes): %s", GetId(), what, sequence, parts,
           why);
  }
}

int CQmtSocket::DeliverMessage(const uint8_t* bytes, uint32_t length, QmtPeer& /*peer*/) {
  QmtNetHeader* header = nullptr;
  QmtMessage* message = nullptr;
  const char* why = "unknown";
  if (!ParseAssembled(bytes, length, &header, &message, &why)) {
    ++undecodedMessages_;
    LogUndecoded("notification", length >= 8 ? QmtGetI32(bytes + 4) : 0, length, why);
    return 0;
  }
  PostToOwner(header, message);
  return 1;
}

// Called with the peer's lock held, so the reply and its sequence change together.
int CQmtSocket::DeliverReply(const uint8_t* bytes, uint32_t length, int32_t sequence,
                             QmtPeer& peer) {
  QmtNetHeader* header = nullptr;
  QmtMessage* message = nullptr;
  const char* why = "unknown";
  if (!ParseAssembled(bytes, length, &header, &message, &why)) {
    // The requester waits on and times out; the log says that something came.
    ++undecodedReplies_;
    LogUndecoded("the reply to request", sequence, length, why);
    return 0;
  }
  delete header;
  StoreReplyLocked(peer, *message, sequence);
  delete message;
  return 1;
}

void CQmtSocket::StoreReplyLocked(QmtPeer& peer, const QmtMessage& message, int32_t sequence) {
  QmtFreeMessage(&peer.storedReply);
  peer.storedReply = message;  // the data block goes with it
  peer.storedSequence = sequence;
  ClearPendingLocked(peer, 0);
  peer.wakeups.fetch_add(1, std::memory_order_release);
  replyStored_ = true;
}

void CQmtSocket::PostToOwner(QmtNetHeader* header, QmtMessage* message) {
  if (owner_ && owner_->PostNetMessage(header, message)) return;
  QmtDeleteNetRecords(header, message);
}

void CQmtSocket::PostNotice(int32_t kind) {
  QmtNetHeader* header = nullptr;
  QmtMessage* message = nullptr;
  try {
    header = new QmtNetHeader{socket_.load(), 0, 0, GetId(), 0, 0};
    message = new QmtMessage();
  } catch (const std::bad_alloc&) {
    QmtDeleteNetRecords(header, message);
    return;
  }
  message->header.SetId(kind);
  PostToOwner(header, message);
}

void CQmtSocket::EndPeerWaits() {
  CQmtAutoLock guard(&peerLock_);
  for (auto& [key, peer] : peers_) {
    std::lock_guard<std::mutex> lk(peer->lock);
    peer->streamEnded = true;
    WakeLocked(*peer);
  }
}

void CQmtSocket::OnError() { PostNotice(QMT_NOTICE_ERROR); }
void CQmtSocket::OnClose() { PostNotice(QMT_NOTICE_CLOSED); }

int CQmtSocket::OnRawData(QmtPeer& /*peer*/, const uint8_t* /*bytes*/, uint32_t /*length*/) {
  return 0;
}

void CQmtSocket::AddPendingReply(int32_t sequence, QmtPeer& peer) {
  std::lock_guard<std::mutex> lk(peer.lock);
  ClearPendingLocked(peer, sequence);
}

void CQmtSocket::GetPendingReply(int32_t* sequence, int32_t* lastPart, QmtPeer& peer) {
  std::lock_guard<std::mutex> lk(peer.lock);
  *sequence = peer.pendingSequence;
  *lastPart = peer.lastReplyPart;
}

int CQmtSocket::WaitPeerEvent(uint32_t milliseconds, const char* host, int port) {
  auto peer = FindPeer(host, port, nullptr);
  if (!peer) return 0;
  std::unique_lock<std::mutex> lk(peer->lock);
  auto ready = [&] { return peer->firstData || peer->quit; };
  if (milliseconds == platform::kInfinite) {
    peer->signal.wait(lk, ready);
  } else {
    peer->signal.wait_for(lk, std::chrono::milliseconds(milliseconds), ready);
  }
  if (!peer->firstData) return 0;
  peer->firstData = false;
  return 1;
}

int CQmtSocket::SetPeerEvent(QmtPeer& peer) {
  if (handshakeMode_ == 0) return 0;
  std::lock_guard<std::mutex> lk(peer.lock);
  peer.firstData = true;
  WakeLocked(peer);
  return 1;
}

int CQmtSocket::SplitParts(const CQmtBuffer& message, CQmtBuffer& parts) {
  return QmtSplitParts(message, parts, maxPart_);
}

int CQmtSocket::JoinParts(const CQmtBuffer& parts, CQmtBuffer& message) {
  return QmtJoinParts(parts, message, maxPart_);
}

int CQmtSocket::SendRequest(const QmtNetHeader& delivery, const QmtMessage& request,
                            QmtMessage* reply, int* timedOut, uint32_t timeoutMs,
                            uint32_t cipherFlags, uint32_t compressionFlags, int crcWanted,
                            const char* host, int port) {
  CQmtAutoCounter inside(&pendingSenders_);
  OwnWaitScope ownWait(this);
  if (timedOut) *timedOut = 0;
  if (delivery.replyWanted && AwaitedHere(this)) {
    // A pump inside a request that waits on this connection: the reply slot
    // is that request's, so a second one would take its reply or lose it.
    QmtLog("a request from inside a request that waits on the same connection is refused");
    return 0;
  }
  auto peer = PeerFor(host, port);
  if (!peer || peer->closingMark.load() > 0) return 0;
  int32_t sequence = 0;
  try {
    // This thread's working buffers, kept from one request to the next.
    thread_local CQmtBuffer message;
    thread_local CQmtBuffer parts;
    thread_local std::vector<uint8_t> encoded;
    CQmtCodec codec(codec_.Key(), codec_.KeyBits(), cipherFlags ? cipherFlags : codec_.CipherFlags(),
                    compressionFlags ? compressionFlags : codec_.CompressionFlags());
    std::vector<PartSpan>& spans = ThreadSpans();
    spans.clear();
    bool damaged = false;
    thread_local QmtStoredCipherText text;
    const QmtStoredCipherText* written = nullptr;
    if (codec.CompressionFlags() == 0 &&
        text.Begin(codec.Key(), codec.KeyBits(), codec.CipherFlags(), request)) {
      // The usual request: enciphered from the caller's record straight
      // into its packets.
      for (uint32_t at = 0, n = text.Length(); at < n;) {
        const uint32_t piece = n - at > maxPart_ ? maxPart_ : n - at;
        spans.push_back({nullptr, piece, at + piece == n});
        at += piece;
      }
      written = &text;
    } else if (codec.CompressionFlags() == 0) {
      // The usual request: the stored compression layer is written with the
      // message, enciphered once, and its pieces framed where they lie.
      QmtWriteStoredPlainMessage(request, message);
      if (!codec.EncipherTo(message.GetAt(0), message.GetLength(), encoded)) return 0;
      CutSpans(encoded.data(), static_cast<uint32_t>(encoded.size()), maxPart_, spans);
    } else {
      QmtWritePlainMessage(request, message);
      if (!codec.Apply(message, QMT_COMPOSE)) return 0;
      SplitParts(message, parts);
      damaged = !PartsSpans(parts, spans);
    }
    if (delivery.replyWanted) {
      // A reply left over from an earlier request is not this one's.
      std::lock_guard<std::mutex> lk(peer->lock);
      QmtFreeMessage(&peer->storedReply);
      peer->storedSequence = 0;
    }
    if (!SendSpans(spans, damaged, delivery.replyWanted, crcWanted, host, port, &sequence, written)) return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (!delivery.replyWanted) return 1;
  std::unique_lock<std::mutex> lk(peer->lock);
  auto ready = [&] { return peer->quit || peer->streamEnded || peer->storedSequence == sequence; };
  const auto sent = std::chrono::steady_clock::now();
  // Spins a moment on the wake-up count before sleeping on the signal.
  auto spin = [&] {
    if (ready()) return;
    const uint32_t seen = peer->wakeups.load(std::memory_order_relaxed);
    lk.unlock();
    const uint32_t spinUs =
        std::clamp(2 * lastReplyUs_.load(std::memory_order_relaxed), kReplySpinMinUs, kReplySpinMaxUs);
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(spinUs);
    bool woken = false;
    // Yielding, not pausing: on a busy machine the worker may be waiting for
    // this very core.
    while (!(woken = peer->wakeups.load(std::memory_order_acquire) != seen) &&
           std::chrono::steady_clock::now() < until) {
      std::this_thread::yield();
    }
    // The worker raises the count with the lock held and lets it go a
    // moment later: wait for that without sleeping too.
    for (int i = 0; woken && i < 4096 && !lk.try_lock(); ++i) CpuRelax();
    if (!lk.owns_lock()) lk.lock();
  };
  if (waitPump_) {
    // The time-out runs on the tick count, as the connect's does. The pump
    // runs once even when the reply is already in, as the connect's wait
    // does: whether it gives up does not hang on how soon the reply came.
    const uint32_t start = platform::TickCount();
    ownWait.SetAwaiting(true);
    for (bool first = true; first || !ready(); first = false) {
      lk.unlock();
      waitPump_();
      lk.lock();
      if (first) {
        spin();
        if (ready()) break;
      }
      uint32_t slice = waitSliceMs_ ? waitSliceMs_ : 1;
      if (timeoutMs != platform::kInfinite) {
        const uint32_t elapsed = platform::TickCount() - start;
        if (elapsed >= timeoutMs) break;
        slice = std::min(slice, timeoutMs - elapsed);
      }
      peer->signal.wait_for(lk, std::chrono::milliseconds(slice), ready);
    }
    ownWait.SetAwaiting(false);
  } else {
    spin();
    if (timeoutMs == platform::kInfinite) {
      peer->signal.wait(lk, ready);
    } else {
      peer->signal.wait_until(lk, sent + std::chrono::milliseconds(timeoutMs), ready);
    }
  }
  if (peer->storedSequence != sequence || ownWait.ClosedHere()) {
    // A request whose own wait pump closed the connection failed (even with
    // its reply in) and did not time out.
    if (timedOut) *timedOut = ownWait.ClosedHere() ? 0 : 1;
    return 0;
  }
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - sent);
  lastReplyUs_.store(static_cast<uint32_t>(std::min<int64_t>(took.count(), kReplySpinMaxUs)),
                     std::memory_order_relaxed);
  if (reply) {
    reply->header = peer->storedReply.header;
    reply->dataLength = peer->storedReply.dataLength;
    reply->data = peer->storedReply.data;
    peer->storedReply.data = nullptr;
  }
  QmtFreeMessage(&peer->storedReply);
  peer->storedReply = QmtMessage{};
  peer->storedSequence = 0;
  return 1;
}

int CQmtSocket::SendParts(const CQmtBuffer& parts, int replyWanted, int crcWanted,
                          const char* host, int port) {
  int32_t sequence = 0;
  return SendMessageParts(parts, replyWanted, crcWanted, host, port, &sequence);
}

int CQmtSocket::SendMessageParts(const CQmtBuffer& parts, int replyWanted, int crcWanted,
                                 const char* host, int port, int32_t* sequence) {
  std::vector<PartSpan>& spans = ThreadSpans();
  spans.clear();
  const bool damaged = !PartsSpans(parts, spans);
  return SendSpans(spans, damaged, replyWanted, crcWanted, host, port, sequence);
}

int CQmtSocket::SendSpans(const std::vector<PartSpan>& spans, bool damaged, int replyWanted, int crcWanted,
                          const char* host, int port, int32_t* sequence, const QmtStoredCipherText* text) {
  auto peer = PeerFor(host, port);
  if (!peer || peer->closingMark.load() > 0 || !CanSend()) return 0;
  QmtPacketHeader header;
  header.kind = QMT_PACKET_MESSAGE;
  header.replyWanted = replyWanted ? 1 : 0;
  std::lock_guard<std::mutex> sending(sendLock_);
  header.sequence = peer->messageCounter.fetch_add(1) + 1;
  *sequence = header.sequence;
  if (replyWanted) AddPendingReply(header.sequence, *peer);
  // The packets go out together: one write for a message, not one per packet.
  gathering_ = true;
  gathered_.Clear();
  packetEnds_.clear();
  uint64_t total = 0;
  for (const PartSpan& span : spans) total += QMT_PACKET_OVERHEAD + span.length;
  gathered_.Reserve(static_cast<uint32_t>(std::min<uint64_t>(total, kGatherLimit + QMT_PACKET_OVERHEAD + maxPart_)));
  struct EndGathering {
    bool& gathering;
    ~EndGathering() { gathering = false; }
  } endGathering{gathering_};
  int32_t part = 0;
  uint32_t at = 0;  // offset in text
  for (const PartSpan& span : spans) {
    header.packetCounter = static_cast<uint32_t>(peer->packetCounter.fetch_add(1) + 1);
    header.partNumber = ++part;
    header.lastPart = span.last ? 1 : 0;
    const int put = span.data || !text ? SendPacket(span.data, span.length, header, crcWanted, host, port)
                                       : GatherTextPacket(*text, at, span.length, header, crcWanted);
    if (!put) {
      SendGathered();
      return 0;
    }
    at += span.length;
    if (gathered_.GetLength() >= kGatherLimit && !SendGathered()) return 0;
  }
  // A damaged stream's pieces before the damage go out; the send fails.
  return SendGathered() && !damaged ? 1 : 0;
}

int CQmtSocket::SendGathered() {
  if (gathered_.GetLength() == 0) return 1;
  const size_t sent = SendAll(gathered_.GetAt(0), gathered_.GetLength());
  const bool whole = sent == gathered_.GetLength();
  // A write that stopped between two packets leaves the stream in step.
  if (!whole && sent > 0 && !std::binary_search(packetEnds_.begin(), packetEnds_.end(), sent)) {
    BreakStream();
  }
  gathered_.Clear();
  packetEnds_.clear();
  return whole ? 1 : 0;
}

int CQmtSocket::SendPacket(const uint8_t* part, uint32_t n, QmtPacketHeader header, int crcWanted,
                           const char* /*host*/, int /*port*/) {
  if (!CanSend()) return 0;
  const bool crc = crcWanted == 1 || crcFlag_;
  if (gathering_) {
    uint8_t* packet = gathered_.AppendSpace(static_cast<uint32_t>(QMT_PACKET_OVERHEAD) + n);
    QmtWritePacketFront(header, n, packet);
    if (n) std::memcpy(packet + QMT_PACKET_OVERHEAD, part, n);
    QmtSealPacket(packet, n, crc);
    gathered_.Commit(static_cast<uint32_t>(QMT_PACKET_OVERHEAD) + n);
    packetEnds_.push_back(gathered_.GetLength());
    return 1;
  }
  const std::vector<uint8_t> packet = QmtBuildPacket(header, part, n, crc);
  const size_t sent = SendAll(packet.data(), packet.size());
  if (sent == packet.size()) return 1;
  if (sent > 0) BreakStream();
  return 0;
}

int CQmtSocket::GatherTextPacket(const QmtStoredCipherText& text, uint32_t at, uint32_t n,
                                 const QmtPacketHeader& header, int crcWanted) {
  if (!CanSend()) return 0;
  uint8_t* packet = gathered_.AppendSpace(static_cast<uint32_t>(QMT_PACKET_OVERHEAD) + n);
  QmtWritePacketFront(header, n, packet);
  if (!text.Write(at, n, packet + QMT_PACKET_OVERHEAD)) return 0;
  QmtSealPacket(packet, n, crcWanted == 1 || crcFlag_);
  gathered_.Commit(static_cast<uint32_t>(QMT_PACKET_OVERHEAD) + n);
  packetEnds_.push_back(gathered_.GetLength());
  return 1;
}

int CQmtSocket::SendRaw(const void* bytes, uint32_t length, const char* /*host*/, int /*port*/) {
  if (!CanSend()) return 0;
  const std::vector<uint8_t> block = QmtBuildRawBlock(bytes, length);
  const size_t sent = SendAll(block.data(), block.size());
  if (sent == block.size()) return 1;
  if (sent > 0) BreakStream();
  return 0;
}

void CQmtSocket::BreakStream() {
  // The peer would read the rest of the stream out of step; end it, and the
  // worker reports an error instead of a close.
  sendBroken_ = true;
  connected_ = false;
  const int fd = socket_.load();
  if (fd >= 0) shutdown(fd, SHUT_RDWR);
}

long CQmtSocket::Recv(int socket, void* buffer, size_t size, bool wait) {
  return static_cast<long>(::recv(socket, buffer, size, wait ? 0 : MSG_DONTWAIT));
}

long CQmtSocket::Send(int socket, const void* bytes, size_t length) {
  return static_cast<long>(::send(socket, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT));
}

size_t CQmtSocket::SendAll(const uint8_t* bytes, size_t length) {
  const int fd = socket_.load();
  size_t sent = 0;
  while (sent < length && !quit_.load()) {
    const long r = Send(fd, bytes + sent, length - sent);
    if (r > 0) {
      sent += static_cast<size_t>(r);
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p[2] = {{fd, POLLOUT, 0}, {wakeFd_, POLLIN, 0}};
      int rc;
      do {
        rc = poll(p, wakeFd_ >= 0 ? 2 : 1, 1000);
      } while (rc < 0 && errno == EINTR);
      if (rc <= 0 || (wakeFd_ >= 0 && p[1].revents) || !(p[0].revents & POLLOUT)) break;
      continue;
    }
    break;
  }
  return sent;
}
