#include "net/qmt_lookup.h"

#include <arpa/inet.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "net/qmt_socket.h"

namespace {

// What the lookup's thread and its waiter share; the thread keeps its own
// reference, so a waiter that gave up may go first.
struct LookupState {
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
  int result = 0;
  uint32_t address = 0;
};

}  // namespace

bool QmtNeedsLookup(const char* host) {
  const std::string h = host ? host : "";
  if (h.empty() || h.size() > 127) return false;
  in_addr a{};
  return inet_pton(AF_INET, h.c_str(), &a) != 1;
}

int QmtResolveAddressWaiting(const char* host, int port, uint32_t* address,
                             const std::function<bool()>& keepWaiting, uint32_t sliceMs,
                             const QmtLookup& lookup) {
  if (!QmtNeedsLookup(host)) return QmtResolveAddress(host, port, address);
  const QmtLookup resolve = lookup ? lookup : QmtLookup(QmtResolveAddress);
  if (!keepWaiting) return resolve(host, port, address);
  auto state = std::make_shared<LookupState>();
  try {
    std::thread([state, name = std::string(host), port, resolve] {
      uint32_t found = 0;
      const int result = resolve(name.c_str(), port, &found);
      std::lock_guard<std::mutex> guard(state->lock);
      state->result = result;
      state->address = found;
      state->finished = true;
      state->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the lookup runs here, as it would without a pump.
    return resolve(host, port, address);
  }
  const auto slice = std::chrono::milliseconds(sliceMs ? sliceMs : 1);
  std::unique_lock<std::mutex> lk(state->lock);
  while (!state->finished) {
    lk.unlock();
    const bool keep = keepWaiting();
    lk.lock();
    if (!keep) return 0;
    state->done.wait_for(lk, slice, [&] { return state->finished; });
  }
  if (!state->result) {
    // The lookup's own errno stayed on its thread.
    errno = EINVAL;
    return 0;
  }
  *address = state->address;
  return 1;
}
