#include "net/qmt_lookup.h"

#include <arpa/inet.h>

#include <cerrno>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "net/qmt_socket.h"
#include "platform/threads.h"

namespace {

// What the lookup's thread and its waiter share; the thread keeps its own
// reference, so a waiter that gave up may go first. The answer is written
// before done is set.
struct LookupState {
  platform::Event done{true, false};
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
      state->result = resolve(name.c_str(), port, &state->address);
      state->done.Set();
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the lookup runs here, as it would without a pump.
    return resolve(host, port, address);
  }
  do {
    if (!keepWaiting()) return 0;
  } while (!state->done.Wait(sliceMs ? sliceMs : 1));
  if (!state->result) {
    // The lookup's own errno stayed on its thread.
    errno = EINVAL;
    return 0;
  }
  *address = state->address;
  return 1;
}
