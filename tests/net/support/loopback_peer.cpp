/*
 * Plays the server's side of the packet protocol on a loopback socket. Incoming bytes become
 * packets, their parts are joined into one encoded block, and the codec turns that into a message;
 * sending runs the same path backwards. A test either makes the calls itself, with Accept before
 * any read or send, or lets Serve make them on a thread. One client is held at a time, and every
 * step reports failure by its return value.
 */
#include "net/support/loopback_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "net/qmt_buffer.h"
#include "net/qmt_crc.h"
#include "net/qmt_message.h"

namespace qmt_test {

namespace {

// Returns false on a time-out as well as on an error. A signal restarts the wait with the full
// time. A closed connection counts as readable, so the recv that follows gets to see the end.
bool WaitReadable(int fd, uint32_t timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  int rc;
  do {
    rc = poll(&p, 1, static_cast<int>(timeoutMs));
  } while (rc < 0 && errno == EINTR);
  return rc > 0;
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The exchange takes the descriptor out in one step, so two callers can never close the same
// number twice.
void CloseFd(std::atomic<int>& fd) {
  const int old = fd.exchange(-1);
  if (old >= 0) ::close(old);
}

}  // namespace

PlainMessage MakeMessage(int32_t id, Bytes data) {
  PlainMessage m;
  m.words[1] = id;
  m.data = std::move(data);
  return m;
}

// The same size and seed give the same bytes, so a failure can be repeated. Bits 16 to 23 are used
// because the lowest bits of such a generator repeat after a few steps.
Bytes Pattern(size_t n, uint32_t seed) {
  Bytes out(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    out[i] = static_cast<uint8_t>(seed >> 16);
  }
  return out;
}

// Binding to port 0 makes the kernel pick a free port, and closing the probe leaves nobody
// listening there. Returns 0 if the bind fails.
uint16_t UnusedPort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(at);
  uint16_t port = 0;
  if (::bind(probe, reinterpret_cast<sockaddr*>(&at), sizeof(at)) == 0 &&
      getsockname(probe, reinterpret_cast<sockaddr*>(&at), &size) == 0) {
    port = ntohs(at.sin_port);
  }
  ::close(probe);
  return port;
}

Bytes EncodeMessage(const WireCodec& codec, const PlainMessage& message) {
  QmtMessage m;
  for (int i = 0; i < 6; ++i) m.header.words[i] = message.words[i];
  m.dataLength = static_cast<int32_t>(message.data.size());
  // The bytes still belong to message and are only lent to m, so m is not released here as the one
  // in DecodeMessage is.
  m.data = const_cast<uint8_t*>(message.data.data());
  CQmtBuffer buffer;
  QmtWritePlainMessage(m, buffer);
  CQmtCodec c(codec.key, codec.keyBits, codec.cipherFlags, codec.compressionFlags);
  if (!c.Apply(buffer, QMT_COMPOSE)) return {};
  return Bytes(buffer.GetAt(0), buffer.GetAt(0) + buffer.GetLength());
}

bool DecodeMessage(const WireCodec& codec, const Bytes& encoded, PlainMessage* out) {
  CQmtBuffer buffer;
  buffer.Append(encoded.data(), static_cast<uint32_t>(encoded.size()));
  CQmtCodec c(codec.key, codec.keyBits, codec.cipherFlags, codec.compressionFlags);
  if (!c.Apply(buffer, QMT_DECOMPOSE)) return false;
  QmtMessage m;
  if (!QmtReadPlainMessage(buffer.GetAt(0), buffer.GetLength(), &m)) return false;
  for (int i = 0; i < 6; ++i) out->words[i] = m.header.words[i];
  // Copied out before QmtFreeMessage releases m.
  out->data.assign(m.data, m.data + m.dataLength);
  QmtFreeMessage(&m);
  return true;
}

// Cuts 10 bytes with maxPart 4 into 4, 4 and 2. Empty input gives no pieces. maxPart must not be
// 0, or the loop would not advance.
std::vector<Bytes> CutPieces(const Bytes& encoded, uint32_t maxPart) {
  std::vector<Bytes> pieces;
  for (size_t at = 0; at < encoded.size(); at += maxPart) {
    const size_t n = encoded.size() - at < maxPart ? encoded.size() - at : maxPart;
    pieces.emplace_back(encoded.begin() + static_cast<long>(at),
                        encoded.begin() + static_cast<long>(at + n));
  }
  return pieces;
}

std::vector<Bytes> MakePackets(uint32_t kind, int32_t sequence, const Bytes& encoded,
                               uint32_t maxPart, bool crc, bool replyWanted) {
  const std::vector<Bytes> pieces = CutPieces(encoded, maxPart);
  std::vector<Bytes> packets;
  for (size_t i = 0; i < pieces.size(); ++i) {
    QmtPacketHeader h;
    h.kind = kind;
    // Counter and part number both start at 1 for each message, so three pieces carry 1, 2, 3 and
    // only the third has lastPart set.
    h.packetCounter = static_cast<uint32_t>(i + 1);
    h.sequence = sequence;
    h.partNumber = static_cast<int32_t>(i + 1);
    h.lastPart = i + 1 == pieces.size() ? 1 : 0;
    h.replyWanted = replyWanted ? 1 : 0;
    packets.push_back(QmtBuildPacket(h, pieces[i].data(), static_cast<uint32_t>(pieces[i].size()), crc));
  }
  return packets;
}

Bytes Concat(const std::vector<Bytes>& pieces) {
  Bytes all;
  for (const Bytes& p : pieces) all.insert(all.end(), p.begin(), p.end());
  return all;
}

LoopbackPeer::LoopbackPeer(WireCodec codec) : codec_(codec) {
  listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  at.sin_port = 0;
  if (::bind(listen_, reinterpret_cast<sockaddr*>(&at), sizeof(at)) != 0 || ::listen(listen_, 8) != 0) {
    // Leaves listen_ at -1, which makes Accept return false at once.
    CloseFd(listen_);
    return;
  }
  socklen_t size = sizeof(at);
  // The bind asked for port 0, so the number the kernel chose has to be read back.
  getsockname(listen_, reinterpret_cast<sockaddr*>(&at), &size);
  port_ = ntohs(at.sin_port);
}

LoopbackPeer::~LoopbackPeer() {
  // The server thread uses both sockets, so it must have ended before they are closed.
  Stop();
  CloseFd(client_);
  CloseFd(listen_);
}

bool LoopbackPeer::Accept(uint32_t timeoutMs) {
  // The previous client is dropped even if no new one arrives in time.
  CloseFd(client_);
  if (listen_ < 0 || !WaitReadable(listen_, timeoutMs)) return false;
  const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return false;
  const int one = 1;
  // Small writes go out at once instead of waiting to be merged, which matters for SendInSlices.
  setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  client_ = client;
  // Notices are numbered per connection; the first one sent is 1.
  noticeSequence_ = 0;
  return true;
}

// The time-out applies to each wait, not to the whole read, so a slow sender can take longer in
// total. Bytes already taken are not put back on failure.
bool LoopbackPeer::ReadExact(void* out, size_t n, uint32_t timeoutMs) {
  auto* p = static_cast<uint8_t*>(out);
  size_t got = 0;
  while (got < n) {
    if (!WaitReadable(client_, timeoutMs)) return false;
    const ssize_t r = ::recv(client_, p + got, n - got, 0);
    if (r <= 0) {
      if (r < 0 && errno == EINTR) continue;
      return false;
    }
    got += static_cast<size_t>(r);
  }
  return true;
}

bool LoopbackPeer::ReadGreeting(Bytes* block, uint32_t timeoutMs) {
  uint8_t length[4];
  if (!ReadExact(length, 4, timeoutMs)) return false;
  const uint32_t n = QmtGetU32(length);
  // Bounds the allocation below when the length prefix is nonsense.
  if (n > 4096) return false;
  // The block keeps its prefix: a length of 10 gives 14 bytes.
  block->assign(length, length + 4);
  block->resize(4 + n);
  return ReadExact(block->data() + 4, n, timeoutMs);
}

bool LoopbackPeer::ReadPacket(PeerPacket* out, uint32_t timeoutMs) {
  uint8_t length[4];
  if (!ReadExact(length, 4, timeoutMs)) return false;
  const int32_t total = QmtGetI32(length);
  // The total leaves out its own 4 bytes. It covers 56 fixed bytes and at least one byte of part,
  // hence 57 as the minimum.
  if (total < 57 || static_cast<uint32_t>(total) > codec_.maxPart + 56) return false;
  out->raw.assign(length, length + 4);
  out->raw.resize(4 + static_cast<size_t>(total));
  if (!ReadExact(out->raw.data() + 4, static_cast<size_t>(total), timeoutMs)) return false;
  out->header = QmtReadPacketHeader(out->raw.data() + 4);
  const uint32_t n = QmtGetU32(out->raw.data() + 56);
  // The part's own length must agree with the total: a total of 57 means a part of 1 byte, found
  // at offset 60 of raw.
  if (n != static_cast<uint32_t>(total) - 56) return false;
  if (out->header.crcFlag && !QmtPacketCrcOk(out->raw.data(), out->raw.size())) return false;
  out->part.assign(out->raw.begin() + 60, out->raw.end());
  return true;
}

bool LoopbackPeer::ReadMessage(PeerMessage* out, uint32_t timeoutMs) {
  *out = PeerMessage{};
  for (;;) {
    PeerPacket packet;
    if (!ReadPacket(&packet, timeoutMs)) return false;
    // Derived from the packets gathered so far, so a skipped, repeated or reordered part ends the
    // read.
    const auto expected = static_cast<int32_t>(out->packets.size() + 1);
    if (packet.header.kind != QMT_PACKET_MESSAGE || packet.header.partNumber != expected) return false;
    if (expected == 1) {
      out->sequence = packet.header.sequence;
      out->replyWanted = packet.header.replyWanted != 0;
    } else if (packet.header.sequence != out->sequence) {
      return false;
    }
    out->encoded.insert(out->encoded.end(), packet.part.begin(), packet.part.end());
    // Read before the packet is moved into the list.
    const bool last = packet.header.lastPart != 0;
    out->packets.push_back(std::move(packet));
    if (last) break;
  }
  return DecodeMessage(codec_, out->encoded, &out->message);
}

// Takes one byte off the stream, so data that is still waiting gives false and loses that byte. A
// reset counts as an end too.
bool LoopbackPeer::SawEnd(uint32_t timeoutMs) {
  uint8_t byte;
  if (!WaitReadable(client_, timeoutMs)) return false;
  const ssize_t r = ::recv(client_, &byte, 1, 0);
  return r == 0 || (r < 0 && errno == ECONNRESET);
}

bool LoopbackPeer::Send(const Bytes& bytes) {
  // Held for the whole block, so packets sent from two threads do not mix within one call.
  std::lock_guard<std::mutex> lk(writeLock_);
  size_t sent = 0;
  while (sent < bytes.size()) {
    // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and end the test
    // process.
    const ssize_t r = ::send(client_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    sent += static_cast<size_t>(r);
  }
  return true;
}

bool LoopbackPeer::SendInSlices(const Bytes& bytes, size_t slice) {
  for (size_t at = 0; at < bytes.size(); at += slice) {
    const size_t n = bytes.size() - at < slice ? bytes.size() - at : slice;
    if (!Send(Bytes(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + n)))) {
      return false;
    }
  }
  return true;
}

Bytes LoopbackPeer::BuildMessageBytes(uint32_t kind, int32_t sequence, const PlainMessage& message,
                                      bool crc) const {
  return Concat(MakePackets(kind, sequence, EncodeMessage(codec_, message), codec_.maxPart, crc));
}

bool LoopbackPeer::SendNotice(const PlainMessage& message, bool crc) {
  return Send(BuildMessageBytes(QMT_PACKET_MESSAGE, ++noticeSequence_, message, crc));
}

bool LoopbackPeer::SendReply(int32_t sequence, const PlainMessage& reply, bool crc) {
  return Send(BuildMessageBytes(QMT_PACKET_REPLY, sequence, reply, crc));
}

// Closes the sending direction only; what the client still sends can be read.
void LoopbackPeer::Fin() {
  if (client_.load() >= 0) shutdown(client_.load(), SHUT_WR);
}

void LoopbackPeer::Rst() {
  if (client_.load() < 0) return;
  // Lingering for zero seconds makes the close send a reset instead of an orderly end.
  linger l{1, 0};
  setsockopt(client_, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
  CloseFd(client_);
}

void LoopbackPeer::Serve(Handler handler) {
  Stop();
  // Cleared after Stop has set it, or the new thread would leave its loop at once.
  stop_ = false;
  server_ = std::thread([this, handler = std::move(handler)] {
    while (!stop_) {
      // The short waits let the thread notice stop_ about every 100 ms while idle.
      if (!Accept(100)) continue;
      Bytes greeting;
      if (!ReadGreeting(&greeting)) continue;
      while (!stop_) {
        if (!WaitReadable(client_, 100)) continue;
        PeerMessage request;
        // Goes back to Accept, which closes this client and waits for the next.
        if (!ReadMessage(&request)) break;
        PlainMessage reply;
        if (handler(request, &reply) && request.replyWanted) SendReply(request.sequence, reply);
        // Counts every request handled, whether or not it was answered.
        ++served_;
      }
    }
  });
}

// Does nothing more when no thread runs. Must not be called from the handler, since the thread
// would then join itself.
void LoopbackPeer::Stop() {
  stop_ = true;
  if (server_.joinable()) server_.join();
}

}  // namespace qmt_test
