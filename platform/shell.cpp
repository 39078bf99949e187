#include "platform/shell.h"

#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {

namespace {

constexpr const char* kSchemes[] = {"http://", "https://"};
constexpr const char* kDefaultOpener = "xdg-open";

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsOpenableUrl(std::string_view url) {
  if (url.empty() || url.front() == '-') return false;
  for (const unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return false;
  for (const char* scheme : kSchemes) {
    const size_t n = std::strlen(scheme);
    if (StartsWithNoCase(url, scheme) && url.size() > n && url[n] != '/') return true;
  }
  return false;
}

bool OpenUrl(const std::string& url) {
  if (!IsOpenableUrl(url)) return false;
  const char* opener = std::getenv("ZORP_URL_OPENER");
  if (opener == nullptr || *opener == '\0') opener = kDefaultOpener;
  std::string program(opener), address(url);
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  // The opener may stay until the browser has started: a thread of its own
  // reaps it so the UI thread neither waits nor leaves a zombie.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace platform
