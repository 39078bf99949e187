// A listener on 127.0.0.1 whose accept queue is full, as a server too busy
// to accept: the kernel drops the handshake of every further connect, so it
// neither succeeds nor fails until its own time-out. Unlike an address that
// routing may or may not drop, this holds on any machine.
#pragma once

#include <vector>

namespace qmt_test {

class FullListener {
 public:
  FullListener();
  ~FullListener();
  FullListener(const FullListener&) = delete;
  FullListener& operator=(const FullListener&) = delete;

  bool ok() const { return port_ > 0; }
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::vector<int> fillers_;
};

}  // namespace qmt_test
