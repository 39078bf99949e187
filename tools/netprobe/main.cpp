// netprobe: checks a game server by hand. Connects, sends the greeting and
// one request, prints the reply's result code and body in hex, then every
// notification that arrives within the listening time.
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

void Usage() {
  std::fprintf(stderr,
               "usage: netprobe --port N [--host H] [--request ID [--body HEX] [--timeout MS]\n"
               "                [--no-reply]] [--listen MS] [--key HEX | --ini FILE]\n"
               "                [--cipher FLAGS] [--compress FLAGS] [--connect-timeout S]\n"
               "                [--no-greeting] [--proxy TYPE://[USER:PASSWORD@]HOST:PORT]\n"
               "  The packet key is 32 to 256 hex digits; without --key it is read from\n"
               "  [NETWORK] PacketKey of --ini, else the built-in key is used.\n"
               "  Proxy types: socks4, socks4a, socks5, http.\n");
}

bool ParseHex(const std::string& text, std::vector<uint8_t>& out) {
  out.clear();
  std::string digits;
  for (char c : text) {
    if (c != ' ' && c != ':') digits += c;
  }
  if (digits.size() % 2) return false;
  for (size_t i = 0; i < digits.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = digits.substr(i, 2);
    const long v = std::strtol(pair.c_str(), &end, 16);
    if (!end || *end) return false;
    out.push_back(static_cast<uint8_t>(v));
  }
  return true;
}

bool ParseNumber(const char* text, long long low, long long high, long long* out) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 0);
  if (!end || *end || v < low || v > high) return false;
  *out = v;
  return true;
}

bool ParseArgs(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char** out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    const char* v = nullptr;
    long long n = 0;
    if (a == "--no-reply") {
      o->wantReply = false;
    } else if (a == "--no-greeting") {
      o->greeting = false;
    } else if (!value(&v)) {
      return false;
    } else if (a == "--host") {
      o->host = v;
    } else if (a == "--port" && ParseNumber(v, 1, 65535, &n)) {
      o->port = static_cast<int>(n);
    } else if (a == "--request" && ParseNumber(v, INT32_MIN, INT32_MAX, &n)) {
      o->request = static_cast<int32_t>(n);
      o->haveRequest = true;
    } else if (a == "--body") {
      if (!ParseHex(v, o->body)) return false;
    } else if (a == "--timeout" && ParseNumber(v, 0, 0xFFFFFFFE, &n)) {
      o->timeoutMs = static_cast<uint32_t>(n);
    } else if (a == "--listen" && ParseNumber(v, 0, 0xFFFFFFFE, &n)) {
      o->listenMs = static_cast<uint32_t>(n);
    } else if (a == "--connect-timeout" && ParseNumber(v, 1, 3600, &n)) {
      o->connectSeconds = static_cast<int>(n);
    } else if (a == "--cipher" && ParseNumber(v, 0, 0xFFFFFFFF, &n)) {
      o->cipher = static_cast<uint32_t>(n);
    } else if (a == "--compress" && ParseNumber(v, 0, 0xFFFFFFFF, &n)) {
      o->compression = static_cast<uint32_t>(n);
    } else if (a == "--key") {
      o->keyHex = v;
    } else if (a == "--ini") {
      o->ini = v;
    } else if (a == "--proxy") {
      ProxySpec parsed;
      if (!ProxyParseSpec(v, parsed)) return false;
      o->proxy = v;
    } else {
      return false;
    }
  }
  return true;
}

std::string Hex(const uint8_t* bytes, int32_t n) {
  std::string text;
  QmtBytesToHex(bytes, n, text);
  return text;
}

// Keeps what the worker delivers for the main thread to print.
class PrintingSink : public QmtMessageSink {
 public:
  bool PostNetMessage(QmtNetHeader* header, QmtMessage* message) override {
    std::lock_guard<std::mutex> lk(lock_);
    items_.push_back({header, message});
    signal_.notify_all();
    return true;
  }
  // Prints what has arrived until the deadline; returns the error notices seen.
  int Drain(uint32_t waitMs, bool* closed) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    int errors = 0;
    std::unique_lock<std::mutex> lk(lock_);
    for (;;) {
      while (!items_.empty()) {
        auto [h, m] = items_.front();
        items_.pop_front();
        if (h->sequence == 0 && m->header.Id() == QMT_NOTICE_CLOSED && m->dataLength == 0) {
          std::printf("closed: the server ended the connection\n");
          *closed = true;
        } else if (h->sequence == 0 && m->header.Id() == QMT_NOTICE_ERROR && m->dataLength == 0) {
          std::printf("error: malformed data or a socket error on the connection\n");
          ++errors;
        } else {
          std::printf("notice: id %d, sequence %d, %d bytes: %s\n", m->header.Id(), h->sequence,
                      m->dataLength, Hex(m->data, m->dataLength).c_str());
        }
        QmtDeleteNetRecords(h, m);
      }
      if (*closed || signal_.wait_until(lk, until) == std::cv_status::timeout) break;
    }
    std::fflush(stdout);
    return errors;
  }
  ~PrintingSink() override {
    for (auto& [h, m] : items_) QmtDeleteNetRecords(h, m);
  }

 private:
  std::mutex lock_;
  std::condition_variable signal_;
  std::deque<std::pair<QmtNetHeader*, QmtMessage*>> items_;
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseArgs(argc, argv, &o)) {
    Usage();
    return 64;
  }
  QmtLogInit("netprobe", QMT_LOG_CRLF);  // no log file: failures are printed here
  QmtKeyTable key = QmtDefaultPacketKey();
  if (!o.keyHex.empty()) {
    if (!QmtParseKeyHex(o.keyHex, key)) {
      std::fprintf(stderr, "error: --key needs 32 to 256 hex digits\n");
      return 64;
    }
  } else if (!o.ini.empty()) {
    key = QmtReadPacketKey(o.ini);
  }

  PrintingSink sink;
  CQmtSocket socket(nullptr, 0, 0, 0, 1, QMT_MAX_PART_LENGTH);
  socket.SetCodec(key.data(), 128, o.cipher, o.compression);
  const void* greeting = o.greeting ? QMT_GREETING : nullptr;
  if (!o.proxy.empty()) {
    ProxySpec via;
    ProxyParseSpec(o.proxy, via);
    CProxyConnectSocket tunnel;
    if (!tunnel.ConnectWithTimeout(o.host, static_cast<uint16_t>(o.port), via.type, via.host,
                                   via.port, via.user, via.password, o.connectSeconds)) {
      std::fprintf(stderr, "error: cannot reach %s:%d through the proxy %s:%u (%s)\n",
                   o.host.c_str(), o.port, via.host.c_str(), via.port,
                   ProxyErrorText(tunnel.GetProxyError()));
      return 2;
    }
    if (!socket.AttachConnected(tunnel.Detach(), &sink, 0, greeting, QMT_GREETING_LENGTH, 10000)) {
      std::fprintf(stderr, "error: the proxy tunnel to %s:%d broke before the greeting\n",
                   o.host.c_str(), o.port);
      return 2;
    }
  } else if (!socket.Connect(o.host.c_str(), o.port, o.connectSeconds, &sink, 0, greeting,
                             QMT_GREETING_LENGTH, 10000)) {
    std::fprintf(stderr, "error: cannot connect to %s:%d (refused, unreachable or no answer within %d s)\n",
                 o.host.c_str(), o.port, o.connectSeconds);
    return 2;
  }
  std::printf("connected: %s:%d, connection %d\n", o.host.c_str(), o.port, socket.GetId());
  std::fflush(stdout);

  int status = 0;
  bool closed = false;
  if (o.haveRequest) {
    QmtMessage request;
    request.header.SetId(o.request);
    QmtSetMessageData(&request, o.body.data(), static_cast<int32_t>(o.body.size()));
    QmtNetHeader delivery;
    delivery.replyWanted = o.wantReply ? 1 : 0;
    QmtMessage reply;
    int timedOut = 0;
    const int ok = socket.SendRequest(delivery, request, &reply, &timedOut, o.timeoutMs);
    QmtFreeMessage(&request);
    if (ok && o.wantReply) {
      std::printf("reply: result %d, %d bytes: %s\n", reply.header.Id(), reply.dataLength,
                  Hex(reply.data, reply.dataLength).c_str());
      QmtFreeMessage(&reply);
    } else if (ok) {
      std::printf("sent: request %d, no reply wanted\n", o.request);
    } else if (timedOut) {
      // Print what came meanwhile: an error notice means the reply was malformed.
      const int errors = sink.Drain(0, &closed);
      if (errors) {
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
  if (sink.Drain(o.listenMs, &closed) && status == 0) status = 5;
  socket.Close();
  return status;
}
