#include "platform/url.h"

#include <curl/curl.h>

#include <cctype>

namespace platform {

namespace {

std::string Take(CURLU* handle, CURLUPart part, unsigned flags) {
  char* text = nullptr;
  if (curl_url_get(handle, part, &text, flags) != CURLUE_OK || !text) return std::string();
  std::string out(text);
  curl_free(text);
  return out;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

bool ParseUrl(const std::string& url, UrlParts& parts) {
  parts = UrlParts();
  CURLU* handle = curl_url();
  if (!handle) return false;
  // Only absolute addresses with a scheme of their own; no guessing.
  const CURLUcode rc = curl_url_set(handle, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
  bool ok = rc == CURLUE_OK;
  if (ok) {
    parts.scheme = Lower(Take(handle, CURLUPART_SCHEME, 0));
    // Percent-encoded hosts are decoded (the parser refuses what cannot be).
    parts.host = Lower(Take(handle, CURLUPART_HOST, CURLU_URLDECODE));
    parts.port = Take(handle, CURLUPART_PORT, 0);
    parts.hasUserInfo = !Take(handle, CURLUPART_USER, 0).empty() || !Take(handle, CURLUPART_PASSWORD, 0).empty();
    // One trailing dot names the same host written absolute.
    if (!parts.host.empty() && parts.host.back() == '.') parts.host.pop_back();
    ok = !parts.scheme.empty() && !parts.host.empty();
  }
  curl_url_cleanup(handle);
  if (!ok) parts = UrlParts();
  return ok;
}

}  // namespace platform
