// netprobe: checks a game server by hand. Connects, sends the greeting and
// one request, prints the reply's result code and body in hex, then every
// notification that arrives within the listening time.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "net/qmt_codec.h"
#include "net/qmt_key.h"
#include "net/qmt_log.h"
#include "net/qmt_socket.h"
#include "net/qmt_util.h"
#include "net/proxy_socket.h"

namespace {

// Probes one game server in a single run, from the command line to an exit status. ParseArgs fills
// Options, and main picks the packet key from it, connects a CQmtSocket directly or over a proxy
// tunnel, then sends the request, if there is one, and waits for its reply. Whatever else arrives
// is posted to PrintingSink, which queues it under a lock until main calls Drain to print it.
// Drain asks ErrorCause what an error notice meant and keeps the outcome in flags, which main
// turns into the exit status, so the flags mean nothing before a Drain.
struct Options {
  std::string host = "127.0.0.1";
  int port = 21464;
  bool haveRequest = false;
  int32_t request = 0;
  std::vector<uint8_t> body;
  uint32_t timeoutMs = 5000;
  uint32_t listenMs = 0;
  int connectSeconds = 10;
  bool wantReply = true;
  bool greeting = true;
  uint32_t cipher = QMT_CIPHER_AES;
  uint32_t compression = 0;
  std::string keyHex;
  std::string ini;
  std::string proxy;
};

const char kUsage[] =
    "usage: netprobe [--host H] [--port N] [--request ID [--body HEX] [--timeout MS]\n"
    "                [--no-reply]] [--listen MS] [--key HEX | --ini FILE]\n"
    "                [--cipher FLAGS] [--compress FLAGS] [--connect-timeout S]\n"
    "                [--no-greeting] [--proxy TYPE://[USER:PASSWORD@]HOST:PORT]\n"
    "Connects to a game server, sends the greeting and one request, prints the\n"
    "reply's result code and body in hex, then every notification that arrives.\n"
    "  --host H             server address or name (127.0.0.1)\n"
    "  --port N             server port (21464)\n"
    "  --request ID         request id to send; none: only connect and listen\n"
    "  --body HEX           request data in hex (empty)\n"
    "  --timeout MS         wait for the reply (5000)\n"
    "  --no-reply           send the request without waiting for a reply\n"
    "  --listen MS          print notifications for this long afterwards (0)\n"
    "  --key HEX            packet key, 32 to 256 hex digits\n"
    "  --ini FILE           read the key from [NETWORK] PacketKey of FILE\n"
    "                       (without either, the built-in key)\n"
    "  --cipher FLAGS       cipher flags (0x100, AES); --compress FLAGS (0; 0x400 zlib)\n"
    "  --connect-timeout S  connect and proxy handshake time-out (10)\n"
    "  --no-greeting        send no greeting block first\n"
    "  --proxy URL          through a proxy: socks4, socks4a, socks5 or http\n"
    "The network log goes to netprobeYYYYMMDD.log in the writable folder ($ZORP_HOME\n"
    "when set); its entries are printed as \"log: ...\" too.\n"
    "Exit status: 0 done, 2 no connection, 3 no reply in time, 4 request not sent,\n"
    "5 malformed data received, 6 the connection broke, 64 bad arguments.\n";

// Base 0 lets strtoll take decimal, 0x hex and leading-zero octal, so "0x100" gives 256 and "010"
// gives 8. Text left after the number, as in "50ms", is refused through *end. A number too big for
// long long comes back clamped to its limit, which the callers' ranges of 32 bits or less then
// reject, so errno need not be read.
bool ParseNumber(const char* text, long long low, long long high, long long* out) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 0);
  if (!end || *end || v < low || v > high) return false;
  *out = v;
  return true;
}

// Fills o from the arguments; false with *error set on a bad one. --help sets
// *help instead.
bool ParseArgs(int argc, char** argv, Options* o, bool* help, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      *help = true;
      // The rest of the line is not looked at: a bad option after --help goes unreported, while
      // one before it has already failed.
      return true;
    }
    if (a == "--no-reply") {
      o->wantReply = false;
      continue;
    }
    if (a == "--no-greeting") {
      o->greeting = false;
      continue;
    }
    static const char* const kValued[] = {"--host", "--port", "--request", "--body", "--timeout",
                                          "--listen", "--connect-timeout", "--cipher",
                                          "--compress", "--key", "--ini", "--proxy"};
    // Testing the name first means that an unknown option in last place is called unknown, not
    // short of a value. It also lets the final else below stand for --proxy, so an option added to
    // this list needs its own branch before that else.
    if (std::find(std::begin(kValued), std::end(kValued), a) == std::end(kValued)) {
      *error = "unknown option " + a;
      return false;
    }
    if (i + 1 >= argc) {
      *error = a + " needs a value";
      return false;
    }
    // The next argument is taken as it is, even when it starts with dashes: "--host --port" makes
    // "--port" the host.
    const char* v = argv[++i];
    long long n = 0;
    // Captures v and n by reference, so a successful call leaves the parsed value in n for the
    // branch to store. The range passed must fit the field's type, because the casts below do not
    // check again.
    auto number = [&](long long low, long long high, const char* what) {
      if (ParseNumber(v, low, high, &n)) return true;
      *error = a + " needs " + what + ", not \"" + v + "\"";
      return false;
    };
    if (a == "--host") {
      if (!*v) {
        *error = "--host needs a server address or name";
        return false;
      }
      o->host = v;
    } else if (a == "--port") {
      if (!number(1, 65535, "a port from 1 to 65535")) return false;
      o->port = static_cast<int>(n);
    } else if (a == "--request") {
      if (!number(INT32_MIN, INT32_MAX, "a 32-bit request id")) return false;
      o->request = static_cast<int32_t>(n);
      // Kept apart from the id because 0 and negative ids are accepted, so no id value could mean
      // that none was given.
      o->haveRequest = true;
    } else if (a == "--body") {
      if (!QmtHexToBytes(v, o->body)) {
        *error = "--body needs pairs of hex digits";
        return false;
      }
    } else if (a == "--timeout") {
      if (!number(0, 0xFFFFFFFE, "milliseconds")) return false;
      o->timeoutMs = static_cast<uint32_t>(n);
    } else if (a == "--listen") {
      if (!number(0, 0xFFFFFFFE, "milliseconds")) return false;
      o->listenMs = static_cast<uint32_t>(n);
    } else if (a == "--connect-timeout") {
      if (!number(1, 3600, "seconds from 1 to 3600")) return false;
      o->connectSeconds = static_cast<int>(n);
    } else if (a == "--cipher") {
      if (!number(0, 0xFFFFFFFF, "a flags word")) return false;
      o->cipher = static_cast<uint32_t>(n);
    } else if (a == "--compress") {
      if (!number(0, 0xFFFFFFFF, "a flags word")) return false;
      o->compression = static_cast<uint32_t>(n);
    } else if (a == "--key") {
      o->keyHex = v;
    } else if (a == "--ini") {
      o->ini = v;
    } else {
      // Parsed here to turn a bad spec into a usage error before anything connects. The text is
      // what gets stored; main parses it again, without a check because it has passed here.
      ProxySpec parsed;
      if (!ProxyParseSpec(v, parsed)) {
        *error = "--proxy needs socks4|socks4a|socks5|http://[user:password@]host:port";
        return false;
      }
      o->proxy = v;
    }
  }
  return true;
}

std::string Hex(const uint8_t* bytes, int32_t n) {
  std::string text;
  QmtBytesToHex(bytes, n, text);
  return text;
}

// What an error notice meant, from what the connection counted.
std::string ErrorCause(const CQmtSocket& socket, uint32_t* badSeen, bool* broke) {
  // New bad packets are reported ahead of a stream error, and *badSeen moves on so that a later
  // notice counts what came since: with 1 seen and 3 counted, the text says 2 bad packets. *broke
  // ends up false just when the count rose, the stream has no error and the framing still holds.
  const uint32_t bad = socket.GetBadPackets();
  const int error = socket.GetStreamError();
  *broke = error != 0 || socket.IsFramingLost();
  if (bad > *badSeen) {
    const uint32_t fresh = bad - *badSeen;
    *badSeen = bad;
    if (socket.IsFramingLost()) return "malformed data: the packet framing is lost";
    return "malformed data: " + std::to_string(fresh) + (fresh == 1 ? " bad packet" : " bad packets");
  }
  if (error == ECONNRESET) return "the server reset the connection";
  if (error) return std::string("the connection failed (") + std::strerror(error) + ")";
  *broke = true;
  return "the connection broke";
}

// Keeps what the worker delivers for the main thread to print.
class PrintingSink : public QmtMessageSink {
 public:
  explicit PrintingSink(const CQmtSocket* socket) : socket_(socket) {}
  // Takes over both records, which stay queued until Drain prints and deletes them or the
  // destructor does. It runs on the delivering thread, which has to wait here while Drain holds
  // the lock to print.
  bool PostNetMessage(QmtNetHeader* header, QmtMessage* message) override {
    std::lock_guard<std::mutex> lk(lock_);
    items_.push_back({header, message});
    signal_.notify_all();
    return true;
  }
  // Prints what arrives until the deadline or the end of the connection;
  // returns the error notices seen.
  int Drain(uint32_t waitMs) {
    // One fixed deadline, not a fresh wait per message, keeps a steady flow of notices from
    // stretching the listening time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    int errors = 0;
    std::unique_lock<std::mutex> lk(lock_);
    for (;;) {
      while (!items_.empty()) {
        auto [h, m] = items_.front();
        items_.pop_front();
        // A close or error notice needs all three: sequence 0, the notice id and no data. A
        // message with the same id that carries data falls through and is printed as a
        // notification.
        if (h->sequence == 0 && m->header.Id() == QMT_NOTICE_CLOSED && m->dataLength == 0) {
          std::printf("closed: the server ended the connection\n");
          ended_ = true;
        } else if (h->sequence == 0 && m->header.Id() == QMT_NOTICE_ERROR && m->dataLength == 0) {
          bool broke = false;
          const std::string why = ErrorCause(*socket_, &badSeen_, &broke);
          std::printf("error: %s\n", why.c_str());
          // Bad packets alone leave the connection usable, so they are noted and listening goes
          // on. A break also sets ended_, which stops the wait once the queue is empty.
          if (broke) {
            broken_ = true;
            ended_ = true;
          } else {
            malformed_ = true;
          }
          ++errors;
        } else {
          std::printf("notice: id %d, sequence %d, %d bytes: %s\n", m->header.Id(), h->sequence,
                      m->dataLength, Hex(m->data, m->dataLength).c_str());
        }
        QmtDeleteNetRecords(h, m);
      }
      // Once the connection has ended nothing more can come.
      if (ended_ || signal_.wait_until(lk, until) == std::cv_status::timeout) break;
    }
    std::fflush(stdout);
    return errors;
  }
  // Drain alone changes these flags, and main calls Drain and reads them on the same thread, so
  // the getters take no lock. They cover what has been printed, not what still waits in the queue.
  bool Ended() const { return ended_; }
  bool Broken() const { return broken_; }
  bool Malformed() const { return malformed_; }
  // Frees the records that no Drain got to, such as those queued after the last one timed out.
  ~PrintingSink() override {
    for (auto& [h, m] : items_) QmtDeleteNetRecords(h, m);
  }

 private:
  // Borrowed, not owned; Drain passes it to ErrorCause, so it must be alive for each Drain.
  const CQmtSocket* socket_;
  std::mutex lock_;
  std::condition_variable signal_;
  // Owned records in order of arrival, guarded by lock_.
  std::deque<std::pair<QmtNetHeader*, QmtMessage*>> items_;
  uint32_t badSeen_ = 0;
  bool ended_ = false;
  bool broken_ = false;
  bool malformed_ = false;
};

// The network log's entries, as they are written.
void PrintLogEntry(const char* text, void* /*context*/) { std::fprintf(stderr, "log: %s\n", text); }

}  // namespace

int main(int argc, char** argv) {
  Options o;
  bool help = false;
  std::string error;
  if (!ParseArgs(argc, argv, &o, &help, &error)) {
    std::fprintf(stderr, "netprobe: %s\n%s", error.c_str(), kUsage);
    return 64;
  }
  if (help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Piped into another program or a file, every line still leaves at once.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QmtLogInit("netprobe", QMT_LOG_CRLF | QMT_LOG_FILE);
  // Log entries go to stderr, which leaves stdout to the results.
  QmtLogSetListener(&PrintLogEntry, nullptr);
  QmtKeyTable key = QmtDefaultPacketKey();
  // --key wins when both are given, and the --ini file is then not read. The longest key, 256 hex
  // digits, makes 128 bytes, the length handed to SetCodec below.
  if (!o.keyHex.empty()) {
    if (!QmtParseKeyHex(o.keyHex, key)) {
      std::fprintf(stderr, "netprobe: --key needs 32 to 256 hex digits\n%s", kUsage);
      return 64;
    }
  } else if (!o.ini.empty()) {
    key = QmtReadPacketKey(o.ini);
  }

  CQmtSocket socket(nullptr, 0, 0, 0, 1, QMT_MAX_PART_LENGTH);
  // Declared after the socket because it keeps a pointer to it: locals are destroyed in reverse
  // order, so the sink goes first.
  PrintingSink sink(&socket);
  socket.SetCodec(key.data(), 128, o.cipher, o.compression);
  // A null pointer stands for no greeting; the length passed with it stays the same either way.
  const void* greeting = o.greeting ? QMT_GREETING : nullptr;
  // Why a connect failed: a name that does not resolve, an answer of refusal
  // (which comes at once) or the time-out running out.
  const auto started = std::chrono::steady_clock::now();
  auto failedWhy = [&](const char* refusal) -> std::string {
    const auto spent = std::chrono::steady_clock::now() - started;
    // With 10 s allowed, a failure after 0.1 s returns the caller's refusal text, and one after 10
    // s reads "no answer within 10 s".
    if (spent >= std::chrono::seconds(o.connectSeconds)) {
      return "no answer within " + std::to_string(o.connectSeconds) + " s";
    }
    return refusal;
  };
  if (!o.proxy.empty()) {
    ProxySpec via;
    ProxyParseSpec(o.proxy, via);
    CProxyConnectSocket tunnel;
    if (!tunnel.ConnectWithTimeout(o.host, static_cast<uint16_t>(o.port), via.type, via.host,
                                   via.port, via.user, via.password, o.connectSeconds)) {
      // A handshake that simply never ends leaves no error code: the time-out.
      const int code = tunnel.GetProxyError();
      const std::string why = code != PROXY_OK ? tunnel.DescribeProxyError()
                                               : failedWhy("the proxy closed the connection");
      std::fprintf(stderr, "error: cannot reach %s:%d through the proxy %s:%u (%s)\n",
                   o.host.c_str(), o.port, via.host.c_str(), via.port, why.c_str());
      return 2;
    }
    // The tunnel object ends with this block while the connection is needed until the end of main,
    // so it is detached and handed to the socket.
    if (!socket.AttachConnected(tunnel.Detach(), &sink, 0, greeting, QMT_GREETING_LENGTH, 10000)) {
      std::fprintf(stderr, "error: the proxy tunnel to %s:%d broke before the greeting\n",
                   o.host.c_str(), o.port);
      return 2;
    }
  } else {
    uint32_t address = 0;
    // The address itself is not used afterwards. The lookup runs first so that a name that does
    // not resolve gets its own message, not the refusal text of a failed Connect.
    if (!QmtResolveAddress(o.host.c_str(), o.port, &address)) {
      std::fprintf(stderr, "error: cannot connect to %s:%d (the name does not resolve)\n",
                   o.host.c_str(), o.port);
      return 2;
    }
    if (!socket.Connect(o.host.c_str(), o.port, o.connectSeconds, &sink, 0, greeting,
                        QMT_GREETING_LENGTH, 10000)) {
      std::fprintf(stderr, "error: cannot connect to %s:%d (%s)\n", o.host.c_str(), o.port,
                   failedWhy("refused or unreachable").c_str());
      return 2;
    }
  }
  std::printf("connected: %s:%d, connection %d\n", o.host.c_str(), o.port, socket.GetId());
  std::fflush(stdout);

  int status = 0;
  if (o.haveRequest) {
    QmtMessage request;
    request.header.SetId(o.request);
    QmtSetMessageData(&request, o.body.data(), static_cast<int32_t>(o.body.size()));
    QmtNetHeader delivery;
    delivery.replyWanted = o.wantReply ? 1 : 0;
    QmtMessage reply;
    int timedOut = 0;
    const int ok = socket.SendRequest(delivery, request, &reply, &timedOut, o.timeoutMs);
    // The request's data is no longer needed whatever the outcome, so it is freed ahead of the
    // branches.
    QmtFreeMessage(&request);
    if (ok && o.wantReply) {
      // A reply carries its result code in the header's id field, where a request has its request
      // id.
      std::printf("reply: result %d, %d bytes: %s\n", reply.header.Id(), reply.dataLength,
                  Hex(reply.data, reply.dataLength).c_str());
      QmtFreeMessage(&reply);
    } else if (ok) {
      std::printf("sent: request %d, no reply wanted\n", o.request);
    } else if (timedOut) {
      // Print what came meanwhile; it tells why no reply was taken.
      sink.Drain(0);
      // The Drain(0) above must come first, since it sets the flags tested below from what is
      // already queued. An orderly close by the server then gives status 3, and a broken
      // connection 6.
      if (socket.GetUndecodedReplies()) {
        std::fprintf(stderr, "error: the reply to request %d came but could not be decoded (see the log)\n",
                     o.request);
        status = 5;
      } else if (sink.Ended()) {
        std::fprintf(stderr, "error: the connection ended before the reply to request %d came\n",
                     o.request);
        status = sink.Broken() ? 6 : 3;
      } else if (sink.Malformed()) {
        std::fprintf(stderr, "error: malformed reply to request %d\n", o.request);
        status = 5;
      } else {
        std::fprintf(stderr, "error: no reply to request %d within %u ms\n", o.request, o.timeoutMs);
        status = 3;
      }
    } else {
      std::fprintf(stderr, "error: request %d could not be sent\n", o.request);
      status = 4;
    }
    std::fflush(stdout);
  }
  // With the default listenMs of 0 this still prints what is queued, then returns without waiting.
  if (!sink.Ended()) sink.Drain(o.listenMs);
  // A status set by a failed request is kept. Otherwise a break outranks bad packets: a good reply
  // followed by both ends in 6, by bad packets alone in 5.
  if (status == 0 && sink.Broken()) status = 6;
  if (status == 0 && sink.Malformed()) status = 5;
  socket.Close();
  // Unhooked after Close, so that entries logged while closing are still printed.
  QmtLogSetListener(nullptr, nullptr);
  return status;
}
