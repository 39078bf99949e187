// libFuzzer target: proxy handshake replies from arbitrary bytes. A proxy
// stand-in listens on loopback inside this process; for each input the
// client connects to it, the stand-in sends the input as its whole answer
// and hangs up, and the client's notices run until the handshake ends. The
// first byte chooses the proxy kind, a login, CONNECT or BIND and a target
// given by name.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/proxy_socket.h"

namespace {

class FuzzSocket : public CProxySocket {
 protected:
  // Names never reach the resolver, so no input starts a lookup.
  bool ResolveHost(const std::string& host, uint32_t& address) override {
    return host.find_first_not_of("0123456789.") == std::string::npos && ProxyResolveHost(host, address);
  }
};

int g_listener = -1;
uint16_t g_port = 0;

bool Listen() {
  g_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (g_listener < 0) return false;
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof sa;
  if (bind(g_listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(g_listener, 8) != 0 ||
      getsockname(g_listener, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    return false;
  }
  g_port = ntohs(sa.sin_port);
  return true;
}

// Both ends close with a reset, so no connection lingers in TIME_WAIT and
// the loopback ports never run out.
void CloseWithReset(int fd) {
  linger l{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_listener < 0 && !Listen()) std::abort();
  if (size == 0) return 0;
  static const int kTypes[] = {PROXY_SOCKS4, PROXY_SOCKS4A, PROXY_SOCKS5, PROXY_HTTP};
  const int type = kTypes[data[0] & 3];
  const bool login = data[0] & 4;
  const bool bind = data[0] & 8;
  const bool byName = data[0] & 16;

  FuzzSocket s;
  if (!s.Create()) std::abort();
  CloseWithReset(s.GetHandle());
  if (login) {
    s.SetProxyWithLogin(type, "127.0.0.1", g_port, "player", "secret");
  } else {
    s.SetProxy(type, "127.0.0.1", g_port);
  }
  const ProxyAddress target{0x7F000001u, 0x1234};
  if (bind) {
    if (!s.ListenViaProxy(target)) return 0;
  } else if (byName) {
    s.ConnectHost("game.zorp.test", 0x1234);
  } else {
    s.ConnectAddress(target);
  }
  if (s.GetMode() == PROXY_MODE_NONE) return 0;  // refused before connecting

  const int peer = accept4(g_listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (peer < 0) std::abort();
  size_t at = 1;
  while (at < size) {
    const ssize_t w = send(peer, data + at, size - at, MSG_NOSIGNAL);
    if (w <= 0) break;
    at += static_cast<size_t>(w);
  }
  shutdown(peer, SHUT_WR);
  // Every reply ends the handshake: complete, refused, or cut off by the
  // hang-up. The bound limits a handshake that would wait for ever.
  int rounds = 0;
  while (s.IsOpen() && s.GetMode() != PROXY_MODE_NONE && rounds < 200) {
    s.Pump(20);
    ++rounds;
  }
  if (rounds == 200) std::abort();
  if (s.GetMode() == PROXY_MODE_NONE && s.GetStep() != 0) std::abort();
  CloseWithReset(peer);
  close(peer);
  s.Close();
  return 0;
}
