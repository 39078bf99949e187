/*
 * Decides whether an address may be shown and whether two addresses share an origin. Both public
 * URL checks parse with the platform's parser and refuse what it cannot parse; the domain check
 * then compares the host with the list.
 */
#include "frame/url_filter.h"

#include <algorithm>

#include "platform/url.h"

namespace {

bool IsIpLiteral(const std::string& host) {
  if (!host.empty() && host.front() == '[') return true;  // IPv6
  return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

}  // namespace

bool IsHostInDomainList(const std::string& host, const std::vector<std::string>& list) {
  // An empty label (".a.com", "a..com", "a.com.") is no host name.
  if (host.empty() || host.front() == '.' || host.back() == '.' || host.find("..") != std::string::npos) return false;
  const bool literal = IsIpLiteral(host);
  for (const std::string& entry : list) {
    if (entry.empty() || entry.front() == '.' || entry.back() == '.') continue;
    if (host == entry) return true;
    if (literal) continue;
    // For "a.example.com" (13) and "example.com" (11) the tail from index 2 is compared, and index
    // 1 must be the dot.
    if (host.size() > entry.size() && host.compare(host.size() - entry.size(), entry.size(), entry) == 0 &&
        host[host.size() - entry.size() - 1] == '.') {
      return true;
    }
  }
  return false;
}

bool IsUrlInDomainList(const std::string& url, const std::vector<std::string>& list) {
  if (url == "about:blank") return true;
  platform::UrlParts parts;
  if (!platform::ParseUrl(url, parts)) return false;
  if (parts.scheme != "http" && parts.scheme != "https") return false;
  if (parts.hasUserInfo) return false;
  return IsHostInDomainList(parts.host, list);
}

bool IsSameOrigin(const std::string& a, const std::string& b) {
  platform::UrlParts pa, pb;
  if (!platform::ParseUrl(a, pa) || !platform::ParseUrl(b, pb)) return false;
  auto port = [](const platform::UrlParts& p) {
    if (!p.port.empty()) return p.port;
    return std::string(p.scheme == "https" ? "443" : p.scheme == "http" ? "80" : "");
  };
  return pa.scheme == pb.scheme && pa.host == pb.host && port(pa) == port(pb);
}
