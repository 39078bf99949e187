/*
 * Runs one blocking libcurl transfer on the caller's thread. HttpGet keeps the callback and cancel
 * flag in a Transfer on its stack, and libcurl hands that pointer back to WriteBlock and Progress
 * while curl_easy_perform runs. Either can stop the transfer by its return value, which comes back
 * as a curl error and is judged with the HTTP status at the end.
 */
#include "platform/http_get.h"

#include <curl/curl.h>

#include <mutex>

namespace platform {

namespace {

struct Transfer {
  const std::function<bool(const uint8_t*, size_t)>* onData;
  const std::atomic<bool>* cancel;
  bool refused = false;
};

size_t WriteBlock(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (!(*t->onData)(reinterpret_cast<const uint8_t*>(data), n)) {
    t->refused = true;
    return 0;  // ends the transfer
  }
  return n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* t = static_cast<Transfer*>(user);
  return t->cancel && t->cancel->load() ? 1 : 0;
}

}  // namespace

bool HttpGet(const HttpGetRequest& r, const std::function<bool(const uint8_t*, size_t)>& onData,
             std::string* error) {
  // Threads that make their first call together wait here until the one global set-up is done.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (r.url.rfind("http://", 0) != 0) {
    if (error) *error = "not an http address";
    return false;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    if (error) *error = "no curl handle";
    return false;
  }
  Transfer t{&onData, r.cancel};
  curl_easy_setopt(curl, CURLOPT_URL, r.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBlock);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  // libcurl calls Progress only when this is 0; otherwise the cancel flag would go unread.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, r.connectSeconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, r.timeoutSeconds);
  const CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  // Redirects are not followed, so a 302 fails here. The body of a 404 has already gone through
  // onData by this point.
  if (rc != CURLE_OK || status < 200 || status >= 300) {
    if (error) *error = t.refused ? "body refused" : rc != CURLE_OK ? curl_easy_strerror(rc) : "status " + std::to_string(status);
    return false;
  }
  return true;
}

}  // namespace platform
