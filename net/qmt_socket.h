// The TCP client connection to the game server: greeting, packets, one worker
// thread that reassembles messages and replies, requests that wait for their
// reply, and close and error notices to the owner.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "net/qmt_buffer.h"
#include "net/qmt_codec.h"
#include "net/qmt_lock.h"
#include "net/qmt_lookup.h"
#include "net/qmt_message.h"
#include "net/qmt_packet.h"

// The message id under which an owner's thread queue carries a delivered
// pair (wparam the QmtNetHeader, lparam the QmtMessage).
inline constexpr uint32_t WM_QMT_NETMSG = 0x7E9;

// One piece of a message to be sent as one packet.
struct PartSpan {
  const uint8_t* data = nullptr;  // null: written from the request's cipher text
  uint32_t length = 0;
  bool last = false;  // the message's last piece
};

// Where a connection delivers what it receives: every server message, close
// and error notice arrives as a pair of heap records. On true the receiver
// owns both and frees them with QmtDeleteNetRecords; on false the socket frees
// them. Called on the connection's worker thread; it must not call
// CQmtSocket::Close (post to another thread instead).
class QmtMessageSink {
 public:
  virtual ~QmtMessageSink() = default;
  virtual bool PostNetMessage(QmtNetHeader* header, QmtMessage* message) = 0;
};

// Posts each pair to a thread queue as WM_QMT_NETMSG; the thread that takes
// it frees the records with QmtDeleteNetRecords. A closed queue refuses.
class QmtQueueSink : public QmtMessageSink {
 public:
  explicit QmtQueueSink(platform::ThreadQueue* queue) : queue_(queue) {}
  bool PostNetMessage(QmtNetHeader* header, QmtMessage* message) override;

 private:
  platform::ThreadQueue* queue_;
};

// The next connection id; the first is 1.
int32_t QmtNextSocketId();
// The start-up and exit steps of the process-wide socket window class. Each
// connection's worker waits in poll() on its socket and a wake-up descriptor
// instead of a hidden window, so there is nothing to register: registering
// always succeeds (non-zero) and unregistering does nothing.
inline int QmtRegisterSocketWindowClass() { return 1; }
inline void QmtUnregisterSocketWindowClass() {}
// "%s:%d" of host (null counts as empty; at most 31 characters) and port.
std::string QmtMakePeerKey(const char* host, int port);
// IPv4 address in network byte order: empty host = any address, dotted form,
// else the first address of a name lookup. 0 when the name does not resolve;
// the host holds at most 127 characters.
int QmtResolveAddress(const char* host, int port, uint32_t* address);
// Seconds connected (1 when unknown), -1 when the socket is not connected.
int QmtGetConnectTime(int socket);
bool QmtIsSocketConnected(int socket);
// Puts a descriptor into non-blocking mode; false when that fails.
bool QmtSetNonBlocking(int fd);

// A message or a reply coming in parts: the usual kind deciphered part by
// part as it comes (decoder), any other joined in buffer and decoded whole.
struct QmtAssembly {
  CQmtBuffer buffer;
  QmtPartDecoder decoder;
  QmtNetHeader delivery;  // the delivery header of the decoder's message
  uint64_t length = 0;    // the decoder's message: the bytes it would have joined
  void Reset() {
    buffer.Clear();
    decoder.Reset();
  }
};

// One remote end. Everything the sender and the worker share sits under one
// lock: the awaited reply sequence, the reply in assembly and the stored
// reply with its sequence, so a reply is matched to the request that waits
// for it.
struct QmtPeer {
  std::atomic<int32_t> closingMark{0};  // above 0: no more sends
  std::atomic<int32_t> messageCounter{0};
  std::atomic<int32_t> packetCounter{0};

  // Worker only.
  CQmtBuffer receiveBuffer;
  QmtAssembly message;
  int32_t messageSequence = 0;  // 0: no message in assembly
  int32_t messageLastPart = 0;

  // Under lock.
  std::mutex lock;
  std::condition_variable signal;
  QmtAssembly reply;
  int32_t pendingSequence = 0;  // 0: no reply awaited
  int32_t lastReplyPart = 0;
  QmtMessage storedReply;
  int32_t storedSequence = 0;  // sequence of the stored reply, 0 = none
  bool firstData = false;      // the peer's first data arrived (handshake mode 1)
  bool quit = false;           // the connection is closing: waiters give up
  bool streamEnded = false;    // nothing more can arrive: waiters give up
  // Raised with every notify of signal, so a waiter can spin on it unlocked
  // for a moment before it sleeps.
  std::atomic<uint32_t> wakeups{0};

  QmtPeer() = default;
  ~QmtPeer();
  QmtPeer(const QmtPeer&) = delete;
  QmtPeer& operator=(const QmtPeer&) = delete;
};

class CQmtSocket {
 public:
  // The game frame: (nullptr, 0, 0, 0, 1, 4000), then SetCodec before connecting.
  CQmtSocket(const uint8_t* key, uint32_t keyBits, uint32_t cipherFlags,
             uint32_t compressionFlags, int crcFlag, uint32_t maxPartLength);
  // Closes a connection that is still open, so no worker outlives the object.
  virtual ~CQmtSocket();
  CQmtSocket(const CQmtSocket&) = delete;
  CQmtSocket& operator=(const CQmtSocket&) = delete;

  // Opens a TCP connection within timeoutSeconds and starts the worker.
  // handshakeMode 0 sends firstBlock (the greeting) first; otherwise nothing is
  // sent and the call waits up to firstDataWaitMs for the peer's first data.
  // Returns 1 on success, 0 on failure (the socket is then closed).
  virtual int Connect(const char* host, int port, int timeoutSeconds, QmtMessageSink* owner,
                      int handshakeMode, const void* firstBlock, uint32_t firstBlockLength,
                      uint32_t firstDataWaitMs);
  virtual void Close();
  // Takes over a socket descriptor that is already connected (a proxy tunnel);
  // blocking or not, it is then used as every connection is: the worker's
  // reads wait in the socket, sends never block. The game frame passes a null
  // host and port 0. On failure the descriptor is closed. Returns 1 or 0.
  virtual int AttachConnected(int socket, QmtMessageSink* owner, int handshakeMode,
                              const void* firstBlock, uint32_t firstBlockLength,
                              uint32_t firstDataWaitMs, const char* host = nullptr, int port = 0,
                              int timeoutSeconds = 0);
  // Encodes, cuts and sends a request; only delivery.replyWanted is read. With
  // a reply wanted, waits up to timeoutMs and copies the reply into *reply (the
  // caller then owns its data). Flags 0 mean the socket's own. Returns 1 on
  // success; 0 otherwise, with *timedOut 1 when the wait ended without a reply.
  virtual int SendRequest(const QmtNetHeader& delivery, const QmtMessage& request,
                          QmtMessage* reply, int* timedOut, uint32_t timeoutMs,
                          uint32_t cipherFlags = 0, uint32_t compressionFlags = 0,
                          int crcWanted = 1, const char* host = nullptr, int port = 0);

  virtual int GetSocket() const { return socket_.load(); }
  virtual int32_t GetId() const { return id_.load(); }
  virtual void SetId(int32_t id) { id_.store(id); }
  virtual bool IsConnected() const;
  // Stores the codec settings (the key is not copied); the game frame passes
  // its packet key, 128, 0x100 (AES), 0 (no compression).
  virtual int SetCodec(const uint8_t* key, uint32_t keyBits, uint32_t cipherFlags,
                       uint32_t compressionFlags);

  // A caller that must stay responsive while a request waits (the
  // user-interface thread servicing its window) gets pump called before the
  // wait (once even when the reply is already in) and then every sliceMs
  // until the reply or the time-out (on the tick count); Connect's name
  // lookup and its wait for the handshake run it the same way. A pump that
  // closes the socket ends the wait: the request (even with its reply in) or
  // the connect fails, not timed out. Set it before connecting; an empty
  // function turns it off.
  void SetWaitPump(std::function<void()> pump, uint32_t sliceMs = 10);
  // The blocking lookup a connect makes of a name (QmtResolveAddress when
  // empty; a dotted address takes none); with a wait pump set it runs on a
  // thread of its own while the pump keeps going, so it must not use the
  // socket.
  void SetNameLookup(QmtLookup lookup);
  // Whether a request of the calling thread waits for its reply on this
  // socket with its pump running: a request wanting a reply and a new
  // connection made from inside that pump are refused (0, not timed out),
  // since they would take the waiting request's reply or its socket.
  bool IsAwaitedHere() const;

  // Counters of received bytes and read events since the last Close.
  uint64_t GetReceivedBytes() const { return receivedBytes_.load(); }
  uint32_t GetReadEvents() const { return readEvents_.load(); }
  uint32_t GetMaxPartLength() const { return maxPart_; }

  // What went wrong on the connection since it was made, so that a tool can
  // say what an error notice meant: packets refused (length, CRC, kind, a
  // reply part that fits no request), replies and notifications that came
  // whole but did not decode, whether the framing was lost, and the error of
  // the read that ended the stream (0 while it is open or after a clean end).
  uint32_t GetBadPackets() const { return badPackets_.load(); }
  uint32_t GetUndecodedReplies() const { return undecodedReplies_.load(); }
  uint32_t GetUndecodedMessages() const { return undecodedMessages_.load(); }
  bool IsFramingLost() const { return framingLost_.load(); }
  int GetStreamError() const { return streamError_.load(); }

 protected:
  // The connect procedure over socket (alreadyConnected: a tunnel).
  virtual int Create(int socket, QmtMessageSink* owner, int handshakeMode,
                     const void* firstBlock, uint32_t firstBlockLength, uint32_t firstDataWaitMs,
                     const char* host, int port, int timeoutSeconds, bool alreadyConnected);
  virtual void AddRefAllPeers();
  virtual void RemoveAllPeers();
  virtual int AddPeer(const char* host, int port);
  virtual std::shared_ptr<QmtPeer> FindPeer(const char* host, int port, std::string* key);
  virtual std::shared_ptr<QmtPeer> GetFirstPeer(std::string* key);
  virtual void SetPeer(const char* host, int port, std::shared_ptr<QmtPeer> peer);
  virtual int CreateSocket();
  // Non-blocking connect, then poll for at most seconds and check SO_ERROR.
  virtual int ConnectWithTimeout(const char* host, int port, int seconds, bool alreadyConnected);
  virtual int Bind(const char* host, int port);
  virtual void ThreadProc();
  virtual int CheckPacket(const QmtPacketHeader& header, const uint8_t* packet, int32_t total);
  // Files a part into a message or a reply; 0 marks a bad packet.
  virtual int AssemblePart(const QmtPacketHeader& header, const uint8_t* part, uint32_t n,
                           QmtPeer& peer);
  virtual int DeliverMessage(const uint8_t* bytes, uint32_t length, QmtPeer& peer);
  virtual int DeliverReply(const uint8_t* bytes, uint32_t length, int32_t sequence, QmtPeer& peer);
  virtual void OnError();
  virtual void OnClose();
  // On the worker: reads until the socket would block, framing each chunk;
  // 0 when a packet was bad. A closed or failed stream is noted for the loop.
  // wait: the first read waits in the socket until bytes come.
  virtual int OnRead(bool wait);
  virtual int SendParts(const CQmtBuffer& parts, int replyWanted, int crcWanted, const char* host,
                        int port);
  virtual int SendPacket(const uint8_t* part, uint32_t n, QmtPacketHeader header, int crcWanted,
                         const char* host, int port);
  virtual int SendRaw(const void* bytes, uint32_t length, const char* host, int port);
  // wait: block until bytes come (else return at once when there are none).
  virtual long Recv(int socket, void* buffer, size_t size, bool wait);
  virtual long Send(int socket, const void* bytes, size_t length);
  // Sends every byte, waiting up to 1000 ms at a time for the socket to take
  // more; returns the bytes sent.
  virtual size_t SendAll(const uint8_t* bytes, size_t length);
  virtual uint32_t GetReadChunk() const { return 65536; }
  // Received bytes first pass here; non-zero means they were taken.
  virtual int OnRawData(QmtPeer& peer, const uint8_t* bytes, uint32_t length);
  virtual void AddPendingReply(int32_t sequence, QmtPeer& peer);
  virtual void GetPendingReply(int32_t* sequence, int32_t* lastPart, QmtPeer& peer);
  virtual int WaitPeerEvent(uint32_t milliseconds, const char* host, int port);
  virtual int SetPeerEvent(QmtPeer& peer);
  virtual int SplitParts(const CQmtBuffer& message, CQmtBuffer& parts);
  virtual int JoinParts(const CQmtBuffer& parts, CQmtBuffer& message);
  // Appends one received part to an assembly buffer (the first part writes the
  // delivery header); 0 when the message would pass QMT_MAX_MESSAGE_SIZE.
  virtual int BuildMessage(CQmtBuffer& buffer, const QmtPacketHeader& header, const uint8_t* part,
                           uint32_t n);

  // Files one part into an assembly (BuildMessage for the joined kind); 0
  // when the message would pass QMT_MAX_MESSAGE_SIZE.
  int TakePart(QmtAssembly& assembly, const QmtPacketHeader& header, const uint8_t* part, uint32_t n);
  // The decoder's message as two heap records; false with the reason.
  bool FinishDecoded(QmtAssembly& assembly, QmtNetHeader** header, QmtMessage** message, const char** why);
  // Keeps a reply (and its data block) for its request and raises the
  // wake-up count; the peer's lock is held. The waiters are notified once it
  // is let go (replyStored_).
  void StoreReplyLocked(QmtPeer& peer, const QmtMessage& message, int32_t sequence);
  // Hands a pair of records to the owner, freeing them when that fails.
  void PostToOwner(QmtNetHeader* header, QmtMessage* message);
  void PostNotice(int32_t kind);
  // Processes the complete packets at the front of the peer's receive buffer.
  int ProcessPackets(QmtPeer& peer);
  // On the worker: part of a packet, a message or a reply has come.
  bool MidMessage();

 private:
  int SendMessageParts(const CQmtBuffer& parts, int replyWanted, int crcWanted, const char* host,
                       int port, int32_t* sequence);
  // Sends pieces as the packets of one message (damaged: the pieces came from
  // a damaged parts stream, so the send fails after them).
  // Spans without data are written from text, piece after piece.
  int SendSpans(const std::vector<PartSpan>& spans, bool damaged, int replyWanted, int crcWanted,
                const char* host, int port, int32_t* sequence, const QmtStoredCipherText* text = nullptr);
  // A packet of n bytes of text from offset at, gathered.
  int GatherTextPacket(const QmtStoredCipherText& text, uint32_t at, uint32_t n, const QmtPacketHeader& header,
                       int crcWanted);
  // Writes the gathered packets; a write cut inside a packet breaks the stream.
  int SendGathered();
  bool CanSend() const { return socket_.load() >= 0 && connected_.load(); }
  std::shared_ptr<QmtPeer> PeerFor(const char* host, int port);
  // An assembled buffer into its two heap records, with the socket's settings.
  bool ParseAssembled(const uint8_t* bytes, uint32_t length, QmtNetHeader** header,
                      QmtMessage** message, const char** failure) const;
  // A frame went out cut short: the stream cannot be used any more.
  void BreakStream();
  // Wakes the requests that wait for a reply that can no longer come.
  void EndPeerWaits();
  // One log line for an assembled reply or notification that did not
  // decode, a few per window at most; the lines held back are counted into
  // the next one written.
  void LogUndecoded(const char* what, int32_t sequence, uint32_t length, const char* why);

  std::atomic<int> socket_{-1};
  std::atomic<int32_t> id_{0};
  CQmtCodec codec_;  // the socket's own codec settings
  int crcFlag_ = 0;
  uint32_t maxPart_ = QMT_MAX_PART_LENGTH;
  int handshakeMode_ = 0;
  QmtMessageSink* owner_ = nullptr;
  std::thread worker_;
  platform::Event started_{true, false};
  int wakeFd_ = -1;  // eventfd: readable once the connection closes
  std::atomic<bool> quit_{false};
  std::atomic<bool> sendBroken_{false};  // a frame went out cut short
  // Connected and not failed: what a send checks, without asking the system
  // each time (the stream's own failures clear it).
  std::atomic<bool> connected_{false};
  // Under sendLock_: a message's packets are gathered and written at once,
  // with the offsets where each packet ends.
  bool gathering_ = false;
  CQmtBuffer gathered_;
  std::vector<size_t> packetEnds_;
  std::atomic<uint64_t> receivedBytes_{0};
  std::atomic<uint32_t> readEvents_{0};
  std::atomic<uint32_t> badPackets_{0};
  std::atomic<uint32_t> undecodedReplies_{0};
  std::atomic<uint32_t> undecodedMessages_{0};
  std::atomic<bool> framingLost_{false};
  std::atomic<int> streamError_{0};
  // Worker only: the window of the undecoded-data log lines.
  uint32_t dropWindowStart_ = 0;
  uint32_t dropLinesInWindow_ = 0;
  uint32_t dropLinesHeld_ = 0;
  bool firstReadDone_ = false;
  bool desynchronised_ = false;  // framing lost: further bytes are dropped
  bool replyInAssembly_ = false;  // worker only: a reply's first parts have come
  bool replyStored_ = false;      // worker only: a reply was stored, its waiters not yet told
  // The descriptor is in blocking mode: the worker waits in its reads, not
  // in poll() (one call per reply instead of two).
  bool blockingReads_ = false;
  std::atomic<uint32_t> lastReplyUs_{0};  // how long the last reply took
  enum StreamEnd { kStreamOpen, kStreamClosed, kStreamError };
  StreamEnd streamEnd_ = kStreamOpen;  // how the last read found the stream
  CQmtCriticalSection peerLock_;
  std::unordered_map<std::string, std::shared_ptr<QmtPeer>> peers_;
  std::mutex sendLock_;  // one message's packets at a time on the stream
  std::atomic<int32_t> pendingSenders_{0};
  std::function<void()> waitPump_;
  uint32_t waitSliceMs_ = 10;
  QmtLookup lookup_;
};
