// One HTTP GET over libcurl whose body is handed on block by block, so the
// caller can refuse it early, and which a flag set from another thread ends
// within about a second.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

struct HttpGetRequest {
  std::string url;  // http:// only
  long connectSeconds = 10;
  long timeoutSeconds = 60;
  const std::atomic<bool>* cancel = nullptr;  // set: the transfer ends
};

// onData receives each block of the body; false from it ends the transfer.
// True when the whole body arrived with a 2xx status.
bool HttpGet(const HttpGetRequest& request, const std::function<bool(const uint8_t*, size_t)>& onData,
             std::string* error = nullptr);

}  // namespace platform
