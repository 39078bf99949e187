/*
 * Accepts clients and speaks the packet protocol to each over a blocking or non-blocking TCP
 * descriptor. A listener yields a descriptor that a peer then owns. Incoming bytes collect in one
 * receive buffer, from which the greeting is taken first, then packets, whose parts are joined and
 * decoded into a request. Outgoing messages are encoded, cut into packets and written whole under
 * a lock, so replies and notices never interleave. Reading takes no lock, so one thread at a time
 * may read.
 */
#include "net/qmt_server_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "net/qmt_buffer.h"
#include "net/qmt_codec.h"
#include "net/qmt_message.h"

namespace {

constexpr uint32_t kMaxGreeting = 4096;

// Positive means ready, 0 timed out, negative failed. An interrupted wait starts over with the
// full time-out, and a value above INT_MAX turns negative, which poll() takes as no limit.
int PollFor(int fd, short events, uint32_t timeoutMs) {
  pollfd p{fd, events, 0};
  int rc;
  do {
    rc = ::poll(&p, 1, static_cast<int>(timeoutMs));
  } while (rc < 0 && errno == EINTR);
  return rc;
}

}  // namespace

// ---- listener -----------------------------------------------------------------

CQmtListener::~CQmtListener() { Close(); }

bool CQmtListener::Open(const std::string& host, int port) {
  Close();
  if (port < 0 || port > 65535) return false;
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, host.empty() ? "127.0.0.1" : host.c_str(), &at.sin_addr) != 1) return false;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  socklen_t size = sizeof(at);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof(at)) != 0 || ::listen(fd, 16) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
    ::close(fd);
    return false;
  }
  // Port 0 lets the system choose, so the number comes from getsockname. It is stored before fd_,
  // so a thread that sees the open descriptor also sees its port.
  port_ = ntohs(at.sin_port);
  fd_ = fd;
  return true;
}

int CQmtListener::Accept(uint32_t timeoutMs) {
  const int fd = fd_.load();
  if (fd < 0 || PollFor(fd, POLLIN, timeoutMs) <= 0) return -1;
  const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return -1;
  const int one = 1;
  setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  return client;
}

void CQmtListener::Close() {
  // The exchange hands the descriptor to one caller only, so a repeated Close cannot close a
  // number the system has since reused.
  const int fd = fd_.exchange(-1);
  if (fd >= 0) ::close(fd);
}

// ---- encoding -----------------------------------------------------------------

std::vector<uint8_t> QmtEncodeServerMessage(const QmtWireSettings& wire, uint32_t kind,
                                            int32_t sequence, int32_t id, const uint8_t* data,
                                            uint32_t n) {
  QmtMessage m;
  m.header.SetId(id);
  m.dataLength = static_cast<int32_t>(n);
  m.data = const_cast<uint8_t*>(data);
  CQmtBuffer buffer;
  QmtWritePlainMessage(m, buffer);
  m.data = nullptr;  // borrowed
  CQmtCodec codec(wire.key, wire.keyBits, wire.cipherFlags, wire.compressionFlags);
  if (!codec.Apply(buffer, QMT_COMPOSE)) return {};
  const uint32_t total = buffer.GetLength();
  const uint32_t maxPart = wire.maxPart ? wire.maxPart : QMT_MAX_PART_LENGTH;
  std::vector<uint8_t> out;
  int32_t part = 0;
  // With maxPart 1000, 2500 bytes become parts of 1000, 1000 and 500, the third marked last
  // because 2000 + 500 reaches the total. An empty message still yields one empty last packet.
  for (uint32_t at = 0; at < total || (total == 0 && part == 0); at += maxPart) {
    const uint32_t len = total - at < maxPart ? total - at : maxPart;
    QmtPacketHeader h;
    h.kind = kind;
    h.packetCounter = static_cast<uint32_t>(part + 1);
    h.sequence = sequence;
    h.partNumber = ++part;
    h.lastPart = at + len >= total ? 1 : 0;
    const std::vector<uint8_t> packet = QmtBuildPacket(h, buffer.GetAt(at), len, wire.crc);
    out.insert(out.end(), packet.begin(), packet.end());
    if (total == 0) break;
  }
  return out;
}

// ---- one client -----------------------------------------------------------------

CQmtServerPeer::CQmtServerPeer(int fd, const QmtWireSettings& wire) : fd_(fd), wire_(wire) {
  // ReadRequest uses this limit directly, so a zero would make it refuse normal packets.
  if (!wire_.maxPart) wire_.maxPart = QMT_MAX_PART_LENGTH;
}

CQmtServerPeer::~CQmtServerPeer() {
  if (fd_ >= 0) ::close(fd_);
}

void CQmtServerPeer::Shutdown() {
  // The descriptor stays open until the destructor, so a reader still blocked on it cannot end up
  // on a reused number.
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

// Grows rx_ to at least want bytes, possibly more. The time-out covers each wait, not the whole
// call, and bytes already received stay in rx_ on failure.
bool CQmtServerPeer::Fill(size_t want, uint32_t timeoutMs, ReadResult* why) {
  while (rx_.size() < want) {
    const int rc = PollFor(fd_, POLLIN, timeoutMs);
    if (rc == 0) {
      *why = kReadTimeout;
      return false;
    }
    if (rc < 0) {
      *why = kReadClosed;
      return false;
    }
    uint8_t chunk[8192];
    const ssize_t r = ::recv(fd_, chunk, sizeof(chunk), 0);
    if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (r <= 0) {
      *why = kReadClosed;
      return false;
    }
    rx_.insert(rx_.end(), chunk, chunk + r);
  }
  return true;
}

CQmtServerPeer::ReadResult CQmtServerPeer::ReadGreeting(std::vector<uint8_t>* block,
                                                        uint32_t timeoutMs) {
  ReadResult why = kReadOk;
  if (!Fill(4, timeoutMs, &why)) return why;
  const uint32_t n = QmtGetU32(rx_.data());
  // Checked before waiting for the block, so a huge stated length is refused at once.
  if (n > kMaxGreeting) return kReadBad;
  if (!Fill(4 + size_t{n}, timeoutMs, &why)) return why;
  block->assign(rx_.begin() + 4, rx_.begin() + 4 + n);
  // Bytes are removed only once the block is complete, so a timed-out call can be repeated;
  // anything beyond it is left for ReadRequest.
  rx_.erase(rx_.begin(), rx_.begin() + 4 + n);
  return kReadOk;
}

CQmtServerPeer::ReadResult CQmtServerPeer::ReadRequest(QmtServerRequest* out, uint32_t timeoutMs) {
  for (;;) {
    ReadResult why = kReadOk;
    if (!Fill(4, timeoutMs, &why)) return why;
    const int32_t total = QmtGetI32(rx_.data());
    // The total excludes its own four bytes: 1000 data bytes give 1056, and 1060 are awaited. The
    // signed test comes first and catches negative totals before the cast.
    if (total < static_cast<int32_t>(QMT_PACKET_OVERHEAD - 4 + 1) ||
        static_cast<uint32_t>(total) > wire_.maxPart + 56)
      return kReadBad;
    if (!Fill(4 + static_cast<size_t>(total), timeoutMs, &why)) return why;
    const QmtPacketHeader h = QmtReadPacketHeader(rx_.data() + 4);
    const uint32_t n = QmtGetU32(rx_.data() + 4 + QMT_PACKET_HEADER_SIZE);
    if (n != static_cast<uint32_t>(total) - 56) return kReadBad;
    if (h.crcFlag && !QmtPacketCrcOk(rx_.data(), 4 + static_cast<size_t>(total))) return kReadBad;
    if (h.kind != QMT_PACKET_MESSAGE) return kReadBad;
    // Parts must run 1, 2, 3 under one sequence; the first part also settles whether a reply is
    // wanted.
    if (h.partNumber != assemblyParts_ + 1 || (assemblyParts_ && h.sequence != assemblySequence_))
      return kReadBad;
    if (assemblyParts_ == 0) {
      assemblySequence_ = h.sequence;
      assemblyReply_ = h.replyWanted != 0;
    }
    ++assemblyParts_;
    const uint8_t* part = rx_.data() + QMT_PACKET_OVERHEAD;
    assembly_.insert(assembly_.end(), part, part + n);
    // Only now may the packet go, since part points into rx_.
    rx_.erase(rx_.begin(), rx_.begin() + 4 + total);
    if (assembly_.size() > QMT_MAX_MESSAGE_SIZE) return kReadBad;
    if (!h.lastPart) continue;

    CQmtBuffer buffer;
    buffer.Append(assembly_.data(), static_cast<uint32_t>(assembly_.size()));
    out->sequence = assemblySequence_;
    out->replyWanted = assemblyReply_;
    assembly_.clear();
    assemblyParts_ = 0;
    CQmtCodec codec(wire_.key, wire_.keyBits, wire_.cipherFlags, wire_.compressionFlags);
    if (!codec.Apply(buffer, QMT_DECOMPOSE)) return kReadBad;
    QmtMessage m;
    if (!QmtReadPlainMessage(buffer.GetAt(0), buffer.GetLength(), &m)) return kReadBad;
    for (int i = 0; i < 6; ++i) out->words[i] = m.header.words[i];
    out->data.assign(m.data, m.data + m.dataLength);
    QmtFreeMessage(&m);
    return kReadOk;
  }
}

// The caller holds sendLock_. Empty input means the encoding failed. A failure midway may leave
// part of a packet on the wire, and sent_ counts completed calls only.
bool CQmtServerPeer::SendBytes(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t r = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && errno == EAGAIN) {
      if (PollFor(fd_, POLLOUT, 1000) <= 0) return false;
      continue;
    }
    if (r <= 0) return false;
    done += static_cast<size_t>(r);
  }
  sent_ += done;
  return true;
}

// The sequence must be the request's own, as the client matches replies by it; code travels in the
// header's id word.
bool CQmtServerPeer::SendReply(int32_t sequence, int32_t code, const uint8_t* data, uint32_t n) {
  std::lock_guard<std::mutex> lock(sendLock_);
  return SendBytes(QmtEncodeServerMessage(wire_, QMT_PACKET_REPLY, sequence, code, data, n));
}

bool CQmtServerPeer::SendNotice(int32_t id, const uint8_t* data, uint32_t n) {
  std::lock_guard<std::mutex> lock(sendLock_);
  // Numbering under the lock keeps notice sequences in wire order, starting at 1; the client
  // rejects zero or less.
  return SendBytes(QmtEncodeServerMessage(wire_, QMT_PACKET_MESSAGE, ++noticeSequence_, id, data, n));
}
