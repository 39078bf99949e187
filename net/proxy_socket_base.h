// A non-blocking IPv4 TCP socket that reports its progress through virtual
// notices (connected, readable, writable, acceptable, closed), driven by poll.
// It keeps the notice rules of an asynchronous socket: a read notice comes
// again only after a Receive, a write notice once when the connection comes
// up and again only after a Send that would have blocked.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>

// An IPv4 address and port, both in host byte order.
struct ProxyAddress {
  uint32_t address = 0;
  uint16_t port = 0;
};

inline constexpr int PROXY_SOCKET_WOULDBLOCK = EWOULDBLOCK;

class CProxySocketBase {
 public:
  CProxySocketBase() = default;
  virtual ~CProxySocketBase();
  CProxySocketBase(const CProxySocketBase&) = delete;
  CProxySocketBase& operator=(const CProxySocketBase&) = delete;

  // A new stream socket; false when one exists already or none can be made.
  bool Create();
  bool IsOpen() const { return fd_ >= 0; }
  int GetHandle() const { return fd_; }
  // The errno-style code of the last failed call (0 after a success).
  int GetSocketError() const { return socketError_; }
  void SetSocketError(int error) { socketError_ = error; }

  // 1 when connected at once; 0 with PROXY_SOCKET_WOULDBLOCK while the
  // connect is under way (OnConnect follows), 0 with another code on failure.
  int Connect(const ProxyAddress& to);
  virtual int Send(const void* data, int n);
  // Bytes read, 0 when the peer has closed, -1 on failure.
  virtual int Receive(void* data, int n);
  virtual void Close();
  bool Bind(const ProxyAddress& local);
  bool Listen(int backlog);
  // Hands the accepted connection to target (which must not be open).
  bool Accept(CProxySocketBase& target);
  // The local or peer end; false when there is none.
  bool GetLocalAddress(ProxyAddress& out) const;
  bool GetPeerAddress(ProxyAddress& out) const;

  // Takes over a descriptor (made non-blocking; connected when the peer is
  // known); Detach gives the descriptor away and leaves the socket closed.
  bool Attach(int fd);
  int Detach();

  // Waits up to timeoutMs (-1 for ever) for a notice of this socket or input
  // on the extra descriptors (-1 for none) and delivers what is due. Returns
  // 2 when an extra descriptor is readable, 1 when only notices came, 0 on
  // time-out, -1 when there is nothing to wait for.
  int Pump(int timeoutMs, int extraFd = -1, int extraFd2 = -1);

 protected:
  virtual void OnConnect(int /*error*/) {}
  virtual void OnReceive(int /*error*/) {}
  virtual void OnSend(int /*error*/) {}
  virtual void OnAccept(int /*error*/) {}
  virtual void OnClose(int /*error*/) {}

 private:
  int fd_ = -1;
  int socketError_ = 0;
  bool connecting_ = false;
  bool connected_ = false;
  bool listening_ = false;
  bool readArmed_ = false;
  bool writeArmed_ = false;
  bool acceptArmed_ = false;
  bool closeNoticed_ = false;
  bool closePending_ = false;
};

// The dotted form of a host-order IPv4 address.
std::string ProxyFormatAddress(uint32_t address);
// Dotted address or name lookup (IPv4); false when the host does not resolve.
bool ProxyResolveHost(const std::string& host, uint32_t& address);
