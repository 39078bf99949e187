// Connections through a SOCKS4, SOCKS4A, SOCKS5 or HTTP CONNECT proxy:
// CProxySocket runs the proxy's handshake as the socket's notices come in;
// CProxyConnectSocket waits for the tunnel with one overall deadline.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/proxy_socket_base.h"
#include "platform/threads.h"

enum ProxyType : int {
  PROXY_NONE = 0,
  PROXY_SOCKS4 = 1,
  PROXY_SOCKS4A = 2,
  PROXY_SOCKS5 = 3,
  PROXY_HTTP = 4,
};

enum ProxyMode : int {
  PROXY_MODE_NONE = 0,     // no handshake runs; data belongs to the user
  PROXY_MODE_CONNECT = 1,
  PROXY_MODE_BIND = 2,
};

enum ProxyError : int {
  PROXY_OK = 0,
  PROXY_ERROR_CONNECT = 1,        // the connection to the proxy cannot be made
  PROXY_ERROR_HANDSHAKE = 2,      // a request, reply or read failed
  PROXY_ERROR_SOCKS5_METHODS = 3, // bad version or no acceptable method
  PROXY_ERROR_SOCKS5_METHOD = 4,  // a method other than none or login
  PROXY_ERROR_SOCKS5_LOGIN = 5,   // user and password refused
  PROXY_ERROR_SOCKS5_NO_LOGIN = 6, // login asked for but none set
  PROXY_ERROR_SOCKS4_NAME = 7,    // SOCKS4 target name does not resolve
};

// The longest HTTP reply header taken before the handshake fails.
inline constexpr size_t PROXY_HTTP_REPLY_MAX = 8192;

class CProxySocket : public CProxySocketBase {
 public:
  CProxySocket() = default;
  ~CProxySocket() override;

  void SetProxyType(int type);
  void SetProxy(int type, const std::string& host, uint16_t port);
  void SetProxyWithLogin(int type, const std::string& host, uint16_t port,
                         const std::string& user, const std::string& password);

  // Connect to the target through the proxy (directly without one). The
  // result is the connect's: 0 with PROXY_SOCKET_WOULDBLOCK while it runs.
  virtual int ConnectAddress(const ProxyAddress& target);
  virtual int ConnectHost(const std::string& host, uint16_t port);
  // Gives the tunnel's descriptor to target (the accept of a bound socket
  // without a proxy).
  virtual int AcceptTunnel(CProxySocketBase& target);
  // Connects to the proxy to have it bind a port for a connection from address.
  virtual int ListenViaProxy(const ProxyAddress& address);
  virtual int Listen();
  virtual void OnProxyError(int /*mode*/) {}
  virtual void OnProxyBound(uint32_t /*address*/, uint16_t /*port*/) {}

  // Refused with PROXY_SOCKET_WOULDBLOCK while a handshake runs.
  int Send(const void* data, int n) override;
  int Receive(void* data, int n) override;
  void Close() override;

  int GetProxyError() const { return lastError_; }
  // The details of the last handshake's failure: the status code of an HTTP
  // proxy's answer (0 before its status line was whole) and whether the
  // proxy hung up in the middle of the handshake.
  int GetHttpStatus() const { return httpStatus_; }
  bool ProxyHungUp() const { return hungUp_; }
  // The last handshake's failure in a short English sentence, with the
  // HTTP status where there was one; "no error" when there was none.
  std::string DescribeProxyError() const;
  int GetProxyType() const { return proxyType_; }
  int GetMode() const { return mode_; }
  int GetStep() const { return step_; }

 protected:
  void OnConnect(int error) override;
  void OnReceive(int error) override;
  void OnClose(int error) override;
  // Local name lookup of a target host; a seam for tests.
  virtual bool ResolveHost(const std::string& host, uint32_t& address);
  // The name lookups (of the target and of the proxy) run on a thread of
  // their own while keepWaiting runs every sliceMs; false from it gives the
  // lookup up as a name that did not resolve. Empty: plain lookups.
  void SetLookupWait(std::function<bool()> keepWaiting, int sliceMs);

 private:
  int ConnectToProxy();
  // ProxyResolveHost, through the lookup wait when one is set.
  bool LookUp(const std::string& host, uint32_t& address);
  // The first request of the handshake, and the SOCKS5 request proper.
  std::vector<uint8_t> BuildSocks4Request() const;
  std::vector<uint8_t> BuildSocks5Greeting() const;
  std::vector<uint8_t> BuildSocks5Login() const;
  std::vector<uint8_t> BuildSocks5Request() const;
  std::string BuildHttpRequest() const;
  bool SendWhole(const void* data, size_t n);
  void Fail(int error);
  // Reads towards reply_.size() == want; false when the read failed (the
  // handshake has then failed); done says whether the bytes are complete.
  bool ReadReply(size_t want, bool& done, int error);
  // The SOCKS5 reply whose length its address type tells; false until whole
  // (or when the handshake has failed).
  bool ReadSocks5Reply(bool& done);
  void ReceiveSocks4();
  void ReceiveSocks5();
  void ReceiveHttp();
  void TunnelReady();

  std::string targetHost_;
  std::vector<uint8_t> reply_;
  std::string httpReply_;
  int step_ = 0;
  int mode_ = PROXY_MODE_NONE;
  uint16_t targetPort_ = 0;     // host byte order
  uint32_t targetAddress_ = 0;  // host byte order; 0 = only the name is known
  int lastError_ = PROXY_OK;
  int httpStatus_ = 0;
  std::string httpReason_;  // the status line's reason text, printable ASCII only
  bool hungUp_ = false;
  int proxyType_ = PROXY_NONE;
  std::string proxyHost_;
  uint16_t proxyPort_ = 0;
  std::string user_;
  std::string password_;
  bool login_ = false;
  std::function<bool()> lookupWait_;
  int lookupSliceMs_ = 10;
};

// A proxy written as "socks4|socks4a|socks5|http://[user:password@]host:port".
struct ProxySpec {
  int type = PROXY_NONE;
  std::string host;
  uint16_t port = 0;
  std::string user;
  std::string password;
};
// False (and spec untouched) when the text is not of that form.
bool ProxyParseSpec(const std::string& text, ProxySpec& spec);
// A short English description of a ProxyError code, for tools and logs.
const char* ProxyErrorText(int error);

// Connects through a proxy and waits until the tunnel stands.
class CProxyConnectSocket : public CProxySocket {
 public:
  CProxyConnectSocket();
  ~CProxyConnectSocket() override;

  // 1 when the tunnel to host:port stands within seconds (the socket is then
  // open and connected; Detach hands its descriptor on), 0 otherwise with the
  // socket closed. Ends early when the handshake fails, on Cancel, or when
  // the message pump asks to quit.
  int ConnectWithTimeout(const std::string& host, uint16_t port, int proxyType,
                         const std::string& proxyHost, uint16_t proxyPort,
                         const std::string& user, const std::string& password, int seconds);

  // Ends a wait in progress (or the next one) from any thread.
  void Cancel();
  // While waiting, pump() runs first, whenever wakeFd (-1 for none) turns
  // readable and at least every sliceMs (0 for no slices), so the thread's
  // own messages keep moving; it returns false when the thread was asked to
  // quit.
  void SetMessagePump(int wakeFd, std::function<bool()> pump, int sliceMs = 10);

  void OnProxyError(int /*mode*/) override {}
  void OnProxyBound(uint32_t /*address*/, uint16_t /*port*/) override {}

 protected:
  void OnSend(int error) override;

 private:
  platform::Event ready_{false, false};
  int sendNotices_ = 0;
  int cancelFd_ = -1;
  std::atomic<bool> cancelled_{false};
  int pumpFd_ = -1;
  int pumpSliceMs_ = 0;
  std::function<bool()> pump_;
};
