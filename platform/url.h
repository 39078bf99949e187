// Web addresses taken apart by libcurl's parser, so that what a filter
// judges is the host the engine will really contact.
#pragma once

#include <string>

namespace platform {

struct UrlParts {
  std::string scheme;  // lower case
  std::string host;    // lower case, without a trailing dot; IPv6 in brackets
  std::string port;    // empty for the scheme's default
  bool hasUserInfo = false;
};

// False for text the parser refuses or that names no host.
bool ParseUrl(const std::string& url, UrlParts& parts);

}  // namespace platform
