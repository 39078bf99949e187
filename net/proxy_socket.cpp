/*
 * Connects through a SOCKS4, SOCKS4A, SOCKS5 or HTTP proxy, or directly, on top of the
 * notice-driven CProxySocketBase. A connect or listen call notes the target and sets mode_,
 * ConnectToProxy dials the proxy, OnConnect sends the first request, and OnReceive hands the
 * answers to the protocol's handler, with step_ telling which answer is awaited. Until mode_ is
 * PROXY_MODE_NONE again the public Send and Receive report would-block, so the handshake uses the
 * base class's calls. TunnelReady ends a good handshake and Fail a bad one. CProxyConnectSocket
 * turns all this into one blocking call with a deadline.
 */
#include "net/proxy_socket.h"

#include <arpa/inet.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "net/base64.h"
#include "net/qmt_lookup.h"
#include "platform/bytes.h"
#include "platform/clock.h"

namespace {

constexpr uint8_t kSocks4Version = 4;
constexpr uint8_t kSocks4Granted = 90;
constexpr uint8_t kSocks5Version = 5;
constexpr uint8_t kMethodNone = 0;
constexpr uint8_t kMethodLogin = 2;
constexpr uint8_t kMethodRefused = 0xFF;
constexpr uint8_t kAddressIpv4 = 1;
constexpr uint8_t kAddressName = 3;
constexpr uint8_t kAddressIpv6 = 4;
// SOCKS4A marks "the proxy resolves the name" with the address 0.0.0.1.
constexpr uint32_t kSocks4aMarker = 1;
// One length byte carries a SOCKS5 name, user or password.
constexpr size_t kMaxField = 255;

// The status code and reason text of a whole HTTP status line whose first
// blank is at blank; the code stays 0 when there are no three digits.
void NoteHttpStatus(const std::string& line, size_t blank, int* status, std::string* reason) {
  *status = 0;
  reason->clear();
  // In "HTTP/1.1 407 Denied" the blank is at 8, the digits at 9 to 11 and the reason starts at 12,
  // so the line needs at least blank + 4 characters.
  if (blank == std::string::npos || blank + 4 > line.size()) return;
  int code = 0;
  for (size_t i = blank + 1; i < blank + 4; ++i) {
    if (line[i] < '0' || line[i] > '9') return;
    code = code * 10 + (line[i] - '0');
  }
  *status = code;
  // The proxy's own words, kept short and printable: they end up on a screen.
  for (size_t i = blank + 4; i < line.size() && reason->size() < 60; ++i) {
    const char c = line[i];
    if (c == '\r' || c == '\n') break;
    if (c >= 0x20 && c < 0x7F) reason->push_back(c);
  }
  while (!reason->empty() && reason->front() == ' ') reason->erase(reason->begin());
  while (!reason->empty() && reason->back() == ' ') reason->pop_back();
}

}  // namespace

// Names its own Close because the parts of a derived class are already gone here.
CProxySocket::~CProxySocket() { CProxySocket::Close(); }

void CProxySocket::SetProxyType(int type) { proxyType_ = type; }

// Goes through the login form to wipe an earlier user and password, then clears login_, so that
// SOCKS5 offers no login and HTTP sends no credentials.
void CProxySocket::SetProxy(int type, const std::string& host, uint16_t port) {
  SetProxyWithLogin(type, host, port, "", "");
  login_ = false;
}

void CProxySocket::SetProxyWithLogin(int type, const std::string& host, uint16_t port,
                                     const std::string& user, const std::string& password) {
  proxyType_ = type;
  proxyHost_ = host;
  proxyPort_ = port;
  user_ = user;
  password_ = password;
  login_ = true;
}

// Serves the target's name; the proxy's own host goes straight to LookUp.
bool CProxySocket::ResolveHost(const std::string& host, uint32_t& address) { return LookUp(host, address); }

// An empty function puts LookUp back on ProxyResolveHost. A slice that is not positive becomes 10
// ms.
void CProxySocket::SetLookupWait(std::function<bool()> keepWaiting, int sliceMs) {
  lookupWait_ = std::move(keepWaiting);
  lookupSliceMs_ = sliceMs > 0 ? sliceMs : 10;
}

bool CProxySocket::LookUp(const std::string& host, uint32_t& address) {
  if (!lookupWait_) return ProxyResolveHost(host, address);
  // As ProxyResolveHost, with the caller's pump kept going meanwhile.
  uint32_t network = 0;
  if (host.empty() ||
      !QmtResolveAddressWaiting(host.c_str(), 0, &network, lookupWait_, static_cast<uint32_t>(lookupSliceMs_))) {
    return false;
  }
  // The resolver answers in network order, while the rest of this class keeps addresses in host
  // order. On failure address is left as it was.
  address = ntohl(network);
  return true;
}

// Expects the target, mode_ and step_ to be set already. It first clears what the last attempt
// left for DescribeProxyError, so an old HTTP status cannot explain a new failure.
int CProxySocket::ConnectToProxy() {
  httpStatus_ = 0;
  httpReason_.clear();
  hungUp_ = false;
  uint32_t proxy = 0;
  if (!LookUp(proxyHost_, proxy)) {
    lastError_ = PROXY_ERROR_CONNECT;
    step_ = mode_ = 0;
    SetSocketError(EINVAL);
    return 0;
  }
  int r = Connect(ProxyAddress{proxy, proxyPort_});
  // Zero with would-block means the connect is under way: mode_ must survive then, since OnConnect
  // needs it to start the handshake.
  if (r == 0 && GetSocketError() != PROXY_SOCKET_WOULDBLOCK) {
    lastError_ = PROXY_ERROR_CONNECT;
    step_ = mode_ = 0;
  }
  return r;
}

int CProxySocket::ConnectAddress(const ProxyAddress& target) {
  lastError_ = PROXY_OK;
  if (proxyType_ == PROXY_NONE) return Connect(target);
  targetAddress_ = target.address;
  targetPort_ = target.port;
  // An empty name makes the HTTP request fall back on the dotted address.
  targetHost_.clear();
  mode_ = PROXY_MODE_CONNECT;
  step_ = 0;
  return ConnectToProxy();
}

// Tries to resolve the name here even when a proxy is set, and leaves it to the proxy only if that
// fails.
int CProxySocket::ConnectHost(const std::string& host, uint16_t port) {
  lastError_ = PROXY_OK;
  uint32_t address = 0;
  if (proxyType_ == PROXY_NONE) {
    if (!ResolveHost(host, address)) {
      lastError_ = PROXY_ERROR_CONNECT;
      SetSocketError(EINVAL);
      return 0;
    }
    return Connect(ProxyAddress{address, port});
  }
  if (ResolveHost(host, address)) {
    int r = ConnectAddress(ProxyAddress{address, port});
    // Has to follow ConnectAddress, which clears the name. HTTP then asks for the target by name,
    // while the SOCKS requests use the address because it is not 0.
    targetHost_ = host;
    return r;
  }
  // A plain SOCKS4 request has room for an address only, so a name that does not resolve ends
  // here, before any connection is made.
  if (proxyType_ == PROXY_SOCKS4) {
    lastError_ = PROXY_ERROR_SOCKS4_NAME;
    SetSocketError(EINVAL);
    return 0;
  }
  // A name with control bytes or blanks would break the request it goes
  // into (a line break would add header lines to an HTTP CONNECT).
  const bool printable = std::all_of(host.begin(), host.end(), [](char c) {
    // The cast keeps bytes from 0x80 up positive, so names with non-ASCII bytes pass.
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u != 0x7F;
  });
  if (host.empty() || host.size() > kMaxField || !printable) {
    // No name the proxy could be asked for.
    lastError_ = PROXY_ERROR_HANDSHAKE;
    SetSocketError(EINVAL);
    return 0;
  }
  // Address 0 tells the request builders to send the name instead.
  targetAddress_ = 0;
  targetPort_ = port;
  targetHost_ = host;
  mode_ = PROXY_MODE_CONNECT;
  step_ = 0;
  return ConnectToProxy();
}

// After a BIND the peer's data arrives on the connection to the proxy itself, so there is nothing
// to accept: the descriptor moves to target and this socket gives it up. Without a proxy it is an
// ordinary accept.
int CProxySocket::AcceptTunnel(CProxySocketBase& target) {
  if (proxyType_ != PROXY_NONE) {
    int fd = Detach();
    return target.Attach(fd) ? 1 : 0;
  }
  return Accept(target) ? 1 : 0;
}

// Success means only that the proxy is being dialled. The address to tell the peer comes later
// through OnProxyBound, and the peer's arrival through OnAccept. The port in address is not used;
// the request carries port 0.
int CProxySocket::ListenViaProxy(const ProxyAddress& address) {
  lastError_ = PROXY_OK;
  if (proxyType_ == PROXY_NONE || proxyType_ == PROXY_HTTP) {
    // No proxy, or one that has no BIND.
    lastError_ = PROXY_ERROR_CONNECT;
    SetSocketError(EINVAL);
    return 0;
  }
  targetAddress_ = address.address;
  targetPort_ = 0;
  targetHost_.clear();
  mode_ = PROXY_MODE_BIND;
  step_ = 0;
  ConnectToProxy();
  // ConnectToProxy also returns 0 while the connect is under way, so the error is tested and not
  // the result.
  return lastError_ == PROXY_OK ? 1 : 0;
}

int CProxySocket::Listen() { return CProxySocketBase::Listen(5) ? 1 : 0; }

int CProxySocket::Send(const void* data, int n) {
  lastError_ = PROXY_OK;
  // Application bytes sent now would land in the middle of the handshake. TunnelReady calls OnSend
  // once sending is possible.
  if (mode_ != PROXY_MODE_NONE) {
    SetSocketError(PROXY_SOCKET_WOULDBLOCK);
    return -1;
  }
  return CProxySocketBase::Send(data, n);
}

int CProxySocket::Receive(void* data, int n) {
  lastError_ = PROXY_OK;
  if (mode_ != PROXY_MODE_NONE) {
    SetSocketError(PROXY_SOCKET_WOULDBLOCK);
    return -1;
  }
  return CProxySocketBase::Receive(data, n);
}

// Leaves lastError_, hungUp_ and the HTTP status alone, so that the failure can still be described
// after the socket is closed.
void CProxySocket::Close() {
  reply_.clear();
  reply_.shrink_to_fit();
  httpReply_.clear();
  httpReply_.shrink_to_fit();
  step_ = 0;
  mode_ = PROXY_MODE_NONE;
  CProxySocketBase::Close();
}

// The mode is saved first because Close resets it, and OnProxyError comes last so that its handler
// finds the socket closed and the error set. Callers must return right after Fail and not touch
// the handshake state again.
void CProxySocket::Fail(int error) {
  int mode = mode_;
  lastError_ = error;
  Close();
  OnProxyError(mode);
}

// A partial send counts as failure, since nothing keeps the rest for later. An empty message fails
// too, which ReceiveSocks5 relies on for a login that cannot be built.
bool CProxySocket::SendWhole(const void* data, size_t n) {
  return n > 0 && CProxySocketBase::Send(data, static_cast<int>(n)) == static_cast<int>(n);
}

std::vector<uint8_t> CProxySocket::BuildSocks4Request() const {
  std::vector<uint8_t> out;
  out.push_back(kSocks4Version);
  out.push_back(mode_ == PROXY_MODE_BIND ? 2 : 1);
  platform::AppendBe16(out, targetPort_);
  platform::AppendBe32(out, targetAddress_ != 0 ? targetAddress_ : kSocks4aMarker);
  out.push_back(0);  // empty user id
  if (targetAddress_ == 0) {
    out.insert(out.end(), targetHost_.begin(), targetHost_.end());
    out.push_back(0);
  }
  return out;
}

std::vector<uint8_t> CProxySocket::BuildSocks5Greeting() const {
  // Offers both methods, so a proxy that needs no login may still choose to skip it.
  if (login_) return {kSocks5Version, 2, kMethodLogin, kMethodNone};
  return {kSocks5Version, 1, kMethodNone};
}

// Returns an empty vector when the user or password is longer than its length byte can tell. User
// "ab" with password "c" gives 01 02 61 62 01 63.
std::vector<uint8_t> CProxySocket::BuildSocks5Login() const {
  std::vector<uint8_t> out;
  if (user_.size() > kMaxField || password_.size() > kMaxField) return out;
  out.push_back(1);
  out.push_back(static_cast<uint8_t>(user_.size()));
  out.insert(out.end(), user_.begin(), user_.end());
  out.push_back(static_cast<uint8_t>(password_.size()));
  out.insert(out.end(), password_.begin(), password_.end());
  return out;
}

// A connect to the unresolved name "a.b" port 443 gives 05 01 00 03 03 61 2E 62 01 BB: command,
// reserved zero, address kind, length, name, port.
std::vector<uint8_t> CProxySocket::BuildSocks5Request() const {
  std::vector<uint8_t> out{kSocks5Version, static_cast<uint8_t>(mode_ == PROXY_MODE_BIND ? 2 : 1), 0};
  if (targetAddress_ != 0) {
    out.push_back(kAddressIpv4);
    platform::AppendBe32(out, targetAddress_);
  } else {
    out.push_back(kAddressName);
    // The length fits one byte because ConnectHost turns away unresolved names above kMaxField.
    out.push_back(static_cast<uint8_t>(targetHost_.size()));
    out.insert(out.end(), targetHost_.begin(), targetHost_.end());
  }
  platform::AppendBe16(out, targetPort_);
  return out;
}

std::string CProxySocket::BuildHttpRequest() const {
  // A target given only by address is named by its dotted form.
  const std::string host = targetHost_.empty() ? ProxyFormatAddress(targetAddress_) : targetHost_;
  const std::string authority = host + ":" + std::to_string(targetPort_);
  std::string out = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
  if (login_) {
    // The unbroken form: a header line cannot carry the line breaks that the
    // text form puts into long credentials.
    const std::string plain = user_ + ":" + password_;
    std::vector<uint8_t> encoded;
    CBase64().EncodeBytes(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), encoded);
    const std::string credentials(encoded.begin(), encoded.end());
    out += "Authorization: Basic " + credentials + "\r\n";
    out += "Proxy-Authorization: Basic " + credentials + "\r\n";
  }
  out += "\r\n";
  return out;
}

// A failed connect is reported through lastError_ and the socket error alone: unlike Fail, this
// path neither closes the socket nor calls OnProxyError.
void CProxySocket::OnConnect(int error) {
  lastError_ = PROXY_OK;
  CProxySocketBase::OnConnect(error);
  if (error != 0) {
    step_ = mode_ = 0;
    lastError_ = PROXY_ERROR_CONNECT;
    SetSocketError(error);
    return;
  }
  // A direct connection has no mode and is finished here. The step test keeps a repeated notice
  // from sending the first request twice.
  if ((mode_ != PROXY_MODE_CONNECT && mode_ != PROXY_MODE_BIND) || step_ != 0) return;
  reply_.clear();
  bool sent = false;
  switch (proxyType_) {
    case PROXY_SOCKS4:
    case PROXY_SOCKS4A: {
      auto request = BuildSocks4Request();
      sent = SendWhole(request.data(), request.size());
      break;
    }
    case PROXY_SOCKS5: {
      auto greeting = BuildSocks5Greeting();
      sent = SendWhole(greeting.data(), greeting.size());
      break;
    }
    case PROXY_HTTP: {
      auto request = BuildHttpRequest();
      sent = SendWhole(request.data(), request.size());
      break;
    }
    default:
      break;
  }
  // Also reached for a proxy type the switch does not know, as sent is still false then.
  if (!sent) {
    Fail(PROXY_ERROR_HANDSHAKE);
    return;
  }
  step_ = 1;
}

void CProxySocket::OnClose(int error) {
  CProxySocketBase::OnClose(error);
  // A proxy that hangs up during the handshake has refused it.
  if (mode_ != PROXY_MODE_NONE) {
    // Set before Fail, so that an OnProxyError handler asking for the description already gets the
    // hang-up text. After the handshake mode_ is clear and a close is just a close.
    hungUp_ = true;
    Fail(PROXY_ERROR_HANDSHAKE);
  }
}

void CProxySocket::OnReceive(int error) {
  CProxySocketBase::OnReceive(error);
  if (mode_ == PROXY_MODE_NONE) return;
  // Bytes that arrive before the first request went out cannot be an answer to it.
  if (step_ == 0) {
    Fail(PROXY_ERROR_HANDSHAKE);
    return;
  }
  switch (proxyType_) {
    case PROXY_SOCKS4:
    case PROXY_SOCKS4A:
      ReceiveSocks4();
      break;
    case PROXY_SOCKS5:
      ReceiveSocks5();
      break;
    case PROXY_HTTP:
      ReceiveHttp();
      break;
    default:
      Fail(PROXY_ERROR_HANDSHAKE);
      break;
  }
}

// Fills reply_ up to want bytes in total, counting those already there. False means Fail has run
// and the caller must stop; true with done false means the rest has not arrived, and reply_ keeps
// the part for the next notice.
bool CProxySocket::ReadReply(size_t want, bool& done, int error) {
  done = false;
  uint8_t chunk[64];
  while (reply_.size() < want) {
    // Never more than the reply: what follows belongs to the tunnel.
    int need = static_cast<int>(std::min(want - reply_.size(), sizeof chunk));
    int r = CProxySocketBase::Receive(chunk, need);
    if (r < 0 && GetSocketError() == PROXY_SOCKET_WOULDBLOCK) return true;
    if (r <= 0) {
      hungUp_ = r == 0;
      Fail(error);
      return false;
    }
    reply_.insert(reply_.end(), chunk, chunk + r);
  }
  done = true;
  return true;
}

// Mode and step are cleared before OnSend, because its handler may send at once and
// CProxyConnectSocket::OnSend checks the mode.
void CProxySocket::TunnelReady() {
  reply_.clear();
  httpReply_.clear();
  step_ = 0;
  mode_ = PROXY_MODE_NONE;
  OnSend(0);
}

// A reply is 8 bytes: zero, the result code, a port and an address. CONNECT gets one; BIND gets
// two, the first with the bound address and the second once the peer has connected, told apart by
// step_.
void CProxySocket::ReceiveSocks4() {
  bool done = false;
  if (!ReadReply(8, done, PROXY_ERROR_HANDSHAKE) || !done) return;
  if (reply_[0] != 0 || reply_[1] != kSocks4Granted) {
    Fail(PROXY_ERROR_HANDSHAKE);
    return;
  }
  if (step_ == 1 && mode_ == PROXY_MODE_CONNECT) {
    TunnelReady();
  } else if (step_ == 1) {
    step_ = 2;
    uint32_t address = platform::GetBe32(&reply_[4]);
    uint16_t port = platform::GetBe16(&reply_[2]);
    // A zero address stands for the proxy's own, so the address of the connection's other end is
    // reported.
    if (address == 0) {
      ProxyAddress proxy;
      if (GetPeerAddress(proxy)) address = proxy.address;
    }
    // Emptied before the notice, so that the second reply is gathered from its first byte.
    reply_.clear();
    OnProxyBound(address, port);
  } else {
    reply_.clear();
    step_ = 0;
    mode_ = PROXY_MODE_NONE;
    OnAccept(0);
  }
}

// Reads 5 bytes first, since the fifth is the length when the address is a name, then the rest.
// False covers both waiting and failure; the caller returns in either case. When called again with
// a partial reply, the first read is satisfied at once and the second goes on.
bool CProxySocket::ReadSocks5Reply(bool& done) {
  if (!ReadReply(5, done, PROXY_ERROR_HANDSHAKE) || !done) return false;
  if (reply_[0] != kSocks5Version || reply_[1] != 0) {
    Fail(PROXY_ERROR_HANDSHAKE);
    return false;
  }
  size_t total = 0;
  switch (reply_[3]) {
    case kAddressIpv4:
      total = 10;
      break;
    case kAddressName:
      // Four header bytes, the length byte, the name and two port bytes: an 11-letter name makes
      // 18. In the same way IPv4 makes 4 + 4 + 2 = 10 and IPv6 4 + 16 + 2 = 22.
      total = 7 + size_t{reply_[4]};
      break;
    case kAddressIpv6:
      total = 22;
      break;
    default:
      // An unknown address has no known length: reading on would eat tunnel data.
      Fail(PROXY_ERROR_HANDSHAKE);
      return false;
  }
  return ReadReply(total, done, PROXY_ERROR_HANDSHAKE) && done;
}

// Step 1 awaits the chosen method, 2 the login's answer, 3 the reply to the request and 4 the
// second reply of a BIND. Without a login step 2 is skipped. Each notice handles one step at most.
void CProxySocket::ReceiveSocks5() {
  bool done = false;
  if (step_ == 1) {
    if (!ReadReply(2, done, PROXY_ERROR_HANDSHAKE) || !done) return;
    const uint8_t version = reply_[0];
    const uint8_t method = reply_[1];
    // The two bytes are copied out first; the next answer must start in an empty reply_.
    reply_.clear();
    if (version != kSocks5Version || method == kMethodRefused) {
      Fail(PROXY_ERROR_SOCKS5_METHODS);
    } else if (method == kMethodNone) {
      auto request = BuildSocks5Request();
      if (!SendWhole(request.data(), request.size())) {
        Fail(PROXY_ERROR_HANDSHAKE);
        return;
      }
      step_ = 3;
    } else if (method == kMethodLogin) {
      // The greeting offers the login method only with login_ set, so this is a proxy insisting on
      // what was not offered.
      if (!login_) {
        Fail(PROXY_ERROR_SOCKS5_NO_LOGIN);
        return;
      }
      auto login = BuildSocks5Login();
      if (!SendWhole(login.data(), login.size())) {
        // An empty message means the user or password was too long to send, which is reported as a
        // login error and not as a broken handshake.
        Fail(login.empty() ? PROXY_ERROR_SOCKS5_LOGIN : PROXY_ERROR_HANDSHAKE);
        return;
      }
      step_ = 2;
    } else {
      Fail(PROXY_ERROR_SOCKS5_METHOD);
    }
  } else if (step_ == 2) {
    if (!ReadReply(2, done, PROXY_ERROR_SOCKS5_LOGIN) || !done) return;
    const uint8_t status = reply_[1];
    reply_.clear();
    if (status != 0) {
      Fail(PROXY_ERROR_SOCKS5_LOGIN);
      return;
    }
    auto request = BuildSocks5Request();
    if (!SendWhole(request.data(), request.size())) {
      Fail(PROXY_ERROR_HANDSHAKE);
      return;
    }
    step_ = 3;
  } else if (step_ == 3) {
    if (!ReadSocks5Reply(done)) return;
    if (mode_ == PROXY_MODE_CONNECT) {
      TunnelReady();
      return;
    }
    step_ = 4;
    // Only an IPv4 bound address fits the notice; others give the address 0.
    const uint32_t address = reply_[3] == kAddressIpv4 ? platform::GetBe32(&reply_[4]) : 0;
    // The port is the last two bytes whatever the address kind, so counting from the end fits all
    // three lengths.
    const uint16_t port = platform::GetBe16(&reply_[reply_.size() - 2]);
    reply_.clear();
    OnProxyBound(address, port);
  } else if (step_ == 4) {
    if (!ReadSocks5Reply(done)) return;
    reply_.clear();
    step_ = 0;
    mode_ = PROXY_MODE_NONE;
    OnAccept(0);
  } else {
    Fail(PROXY_ERROR_HANDSHAKE);
  }
}

// Reads until the socket would block, keeping the header so far in httpReply_ for the next notice,
// and ends with TunnelReady at the blank line.
void CProxySocket::ReceiveHttp() {
  static constexpr char kPrefix[] = "HTTP/";
  for (;;) {
    // Bounds the header, so a proxy that never sends the blank line cannot make the buffer grow
    // without end.
    if (httpReply_.size() >= PROXY_HTTP_REPLY_MAX) {
      Fail(PROXY_ERROR_HANDSHAKE);
      return;
    }
    // One byte at a time, so bytes behind the header stay in the socket.
    char c = 0;
    int r = CProxySocketBase::Receive(&c, 1);
    if (r < 0 && GetSocketError() == PROXY_SOCKET_WOULDBLOCK) return;
    if (r <= 0) {
      hungUp_ = r == 0;
      Fail(PROXY_ERROR_HANDSHAKE);
      return;
    }
    httpReply_.push_back(c);
    const size_t n = httpReply_.size();
    // Checked from the first byte on, so a server that does not speak HTTP is turned away at its
    // first wrong character, without waiting for a line end.
    if (n <= 5 && httpReply_.compare(0, n, kPrefix, n) != 0) {
      Fail(PROXY_ERROR_HANDSHAKE);
      return;
    }
    // True for the first line feed only; the header lines after it are read but not examined.
    if (c == '\n' && httpReply_.find('\n') == n - 1) {
      // The status line is whole: "HTTP/x.y 2.." and nothing else will do.
      const size_t blank = httpReply_.find(' ');
      NoteHttpStatus(httpReply_, blank, &httpStatus_, &httpReason_);
      // The first digit decides, so 200 and 204 both open the tunnel. The status was noted before
      // this test, so a refusal can be described.
      if (blank == std::string::npos || blank + 1 >= n || httpReply_[blank + 1] != '2') {
        Fail(PROXY_ERROR_HANDSHAKE);
        return;
      }
    }
    if (n >= 4 && httpReply_.compare(n - 4, 4, "\r\n\r\n") == 0) {
      TunnelReady();
      return;
    }
  }
}

// Non-blocking, so the read that drains it in ConnectWithTimeout returns even when no cancel was
// written.
CProxyConnectSocket::CProxyConnectSocket() { cancelFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

CProxyConnectSocket::~CProxyConnectSocket() {
  CProxySocket::Close();
  if (cancelFd_ >= 0) close(cancelFd_);
}

// The flag is set before the write, so a loop woken by the descriptor finds it set. The write is
// what ends a long wait early.
void CProxyConnectSocket::Cancel() {
  cancelled_ = true;
  if (cancelFd_ >= 0) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t r = write(cancelFd_, &one, sizeof one);
  }
}

void CProxyConnectSocket::SetMessagePump(int wakeFd, std::function<bool()> pump, int sliceMs) {
  pumpFd_ = wakeFd;
  // Zero here means that the connect's waits are not sliced; SetLookupWait turns the same value
  // into 10 ms for the lookups.
  pumpSliceMs_ = sliceMs > 0 ? sliceMs : 0;
  pump_ = std::move(pump);
  // The name lookups before the connect keep the same pump going.
  SetLookupWait(pump_, sliceMs);
}

void CProxyConnectSocket::OnSend(int error) {
  CProxySocket::OnSend(error);
  ++sendNotices_;
  // The first notice is the connection to the proxy, the second the end of
  // the handshake; a direct connection has only the first.
  const int wanted = GetProxyType() == PROXY_NONE ? 1 : 2;
  // The count alone is not enough: a further send notice during the handshake could reach 2, but
  // the mode is still set then and ready_ stays unset.
  if (sendNotices_ >= wanted && GetMode() == PROXY_MODE_NONE && IsOpen()) ready_.Set();
}

// Returns 1 with the connection ready for use, or 0. The user and password reach only SOCKS5 and
// HTTP; the SOCKS4 kinds ignore them.
int CProxyConnectSocket::ConnectWithTimeout(const std::string& host, uint16_t port, int proxyType,
                                            const std::string& proxyHost, uint16_t proxyPort,
                                            const std::string& user, const std::string& password,
                                            int seconds) {
  Close();
  switch (proxyType) {
    case PROXY_NONE:
      SetProxyType(PROXY_NONE);
      break;
    case PROXY_SOCKS4:
    case PROXY_SOCKS4A:
      SetProxy(proxyType, proxyHost, proxyPort);
      break;
    case PROXY_SOCKS5:
    case PROXY_HTTP:
      // An empty user means no login at all, even when a password is given.
      if (!user.empty()) {
        SetProxyWithLogin(proxyType, proxyHost, proxyPort, user, password);
      } else {
        SetProxy(proxyType, proxyHost, proxyPort);
      }
      break;
    default:
      return 0;
  }
  if (!Create()) return 0;
  // Both are reset before ConnectHost, so that notices left from an earlier attempt cannot count
  // for this one.
  ready_.Reset();
  sendNotices_ = 0;
  // The result is not used, since 0 may also mean under way; a real failure shows in the loop
  // through GetProxyError.
  ConnectHost(host, port);

  // Clears the flag and drains the descriptor, so that a cancel already obeyed does not stop the
  // next attempt.
  auto give_up = [this] {
    Close();
    cancelled_ = false;
    if (cancelFd_ >= 0) {
      uint64_t count = 0;
      [[maybe_unused]] ssize_t r = read(cancelFd_, &count, sizeof count);
    }
    return 0;
  };
  // One deadline for the whole connect and handshake, however many bytes come.
  const uint32_t total = seconds > 0 ? static_cast<uint32_t>(seconds) * 1000u : 0u;
  const uint32_t start = platform::TickCount();
  for (;;) {
    // The pump and the cancel come before the ready test, so a stop wins even when the connection
    // has just been completed.
    if (pump_ && !pump_()) return give_up();
    if (cancelled_) return give_up();
    if (ready_.Wait(0)) return 1;
    if (!IsOpen() || GetProxyError() != PROXY_OK) return give_up();
    // Unsigned subtraction stays right when the tick counter wraps.
    const uint32_t elapsed = platform::TickCount() - start;
    if (elapsed >= total) return give_up();
    uint32_t wait = total - elapsed;
    // With 10000 ms in total, 9970 gone and a slice of 50, the wait is 30, so a slice does not
    // overrun the deadline.
    if (pump_ && pumpSliceMs_ > 0) wait = std::min(wait, static_cast<uint32_t>(pumpSliceMs_));
    Pump(static_cast<int>(wait), cancelFd_, pump_ ? pumpFd_ : -1);
  }
}

bool ProxyParseSpec(const std::string& text, ProxySpec& spec) {
  static const struct {
    const char* scheme;
    int type;
  } kSchemes[] = {{"socks4", PROXY_SOCKS4}, {"socks4a", PROXY_SOCKS4A}, {"socks5", PROXY_SOCKS5}, {"http", PROXY_HTTP}};
  const size_t sep = text.find("://");
  if (sep == std::string::npos) return false;
  std::string scheme = text.substr(0, sep);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  ProxySpec out;
  for (const auto& s : kSchemes) {
    if (scheme == s.scheme) out.type = s.type;
  }
  if (out.type == PROXY_NONE) return false;
  std::string rest = text.substr(sep + 3);
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  // The last '@' ends the login, so a password may hold one.
  const size_t at = rest.rfind('@');
  if (at != std::string::npos) {
    const std::string login = rest.substr(0, at);
    // The first colon ends the user, so a password may hold colons but a user may not.
    const size_t colon = login.find(':');
    out.user = login.substr(0, colon);
    if (colon != std::string::npos) out.password = login.substr(colon + 1);
    if (out.user.empty()) return false;
    rest = rest.substr(at + 1);
  }
  const size_t colon = rest.rfind(':');
  // Needs a host and one to five port digits. The limit of five keeps port at 99999 or less, so
  // the sum below cannot overflow before the range test.
  if (colon == std::string::npos || colon == 0 || colon + 1 == rest.size() || colon + 6 < rest.size()) return false;
  out.host = rest.substr(0, colon);
  unsigned port = 0;
  for (size_t i = colon + 1; i < rest.size(); ++i) {
    if (rest[i] < '0' || rest[i] > '9') return false;
    port = port * 10 + static_cast<unsigned>(rest[i] - '0');
  }
  if (port == 0 || port > 65535) return false;
  out.port = static_cast<uint16_t>(port);
  spec = out;
  return true;
}

// Goes from the most telling cause to the least: a hang-up first, then the HTTP status, then the
// plain text for the error code. The status is 0 for SOCKS proxies and when no readable status
// line came.
std::string CProxySocket::DescribeProxyError() const {
  if (lastError_ == PROXY_OK) return ProxyErrorText(PROXY_OK);
  if (hungUp_) return "the proxy hung up in the middle of the handshake";
  if (httpStatus_ == 0) return ProxyErrorText(lastError_);
  std::string status = "HTTP " + std::to_string(httpStatus_);
  if (!httpReason_.empty()) status += " " + httpReason_;
  switch (httpStatus_) {
    case 401:
    case 407:
      // The same status reads differently by login_: credentials that were sent were refused,
      // otherwise they are being asked for.
      return (login_ ? "the HTTP proxy refused the user and password ("
                     : "the HTTP proxy wants a user and password (") +
             status + ")";
    case 403:
      return "the HTTP proxy forbids a tunnel to this server (" + status + ")";
    default:
      if (httpStatus_ >= 500) return "the HTTP proxy failed on its side (" + status + ")";
      return "the HTTP proxy refused the tunnel (" + status + ")";
  }
}

// Returns string literals, so the result is never null and must not be freed.
const char* ProxyErrorText(int error) {
  switch (error) {
    case PROXY_OK:
      return "no error";
    case PROXY_ERROR_CONNECT:
      return "the proxy cannot be reached";
    case PROXY_ERROR_HANDSHAKE:
      return "the proxy refused the request or answered wrongly";
    case PROXY_ERROR_SOCKS5_METHODS:
      return "the SOCKS5 proxy accepts none of the offered methods";
    case PROXY_ERROR_SOCKS5_METHOD:
      return "the SOCKS5 proxy chose an unsupported method";
    case PROXY_ERROR_SOCKS5_LOGIN:
      return "the SOCKS5 proxy refused the user and password";
    case PROXY_ERROR_SOCKS5_NO_LOGIN:
      return "the SOCKS5 proxy wants a user and password";
    case PROXY_ERROR_SOCKS4_NAME:
      return "SOCKS4 needs a target address that resolves here";
    default:
      return "unknown proxy error";
  }
}
