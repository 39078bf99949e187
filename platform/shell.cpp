/*
 * Starts other programs through posix_spawn with an argument list, after checking what is to be
 * opened. OpenUrl and OpenFolder test their text and pass it as the single argument to the opener,
 * which is looked up in PATH; SpawnProgram runs the given path without that lookup. All three go
 * through Spawn, which returns as soon as the child has started and leaves reaping it to a
 * detached thread.
 */
#include "platform/shell.h"

#include <errno.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {

namespace {

constexpr const char* kSchemes[] = {"http://", "https://"};
constexpr const char* kDefaultOpener = "xdg-open";

// Only s is folded to lower case, so prefix must already be in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

int Spawn(const std::string& file, const std::vector<std::string>& args, bool searchPath) {
  std::vector<std::string> all;
  all.push_back(file);
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers aim into all, so it must be complete before this loop and stay unchanged until
  // the spawn returns.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = searchPath ? posix_spawnp(&pid, file.c_str(), nullptr, nullptr, argv.data(), environ)
                            : posix_spawn(&pid, file.c_str(), nullptr, nullptr, argv.data(), environ);
  // posix_spawn reports an error through its return value, not as a pid; 0 can stand for failure
  // since no child has that pid.
  if (rc != 0) return 0;
  // Nobody waits for these children (an opener may stay until the browser has
  // started): a thread of its own reaps each so no zombie is left.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return pid;
}

// The desktop's opener, or the recorder a test names.
std::string Opener() {
  const char* opener = std::getenv("ZORP_URL_OPENER");
  return opener == nullptr || *opener == '\0' ? kDefaultOpener : opener;
}

}  // namespace

bool IsOpenableUrl(std::string_view url) {
  if (url.empty() || url.front() == '-') return false;
  // Read as unsigned, so UTF-8 bytes from 0x80 up do not look negative and count as control bytes.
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
  return Spawn(Opener(), {url}, true) != 0;
}

bool OpenFolder(const std::string& path) {
  // A path that begins with '/' also cannot be taken for an option by the opener.
  if (path.empty() || path.front() != '/') return false;
  for (const unsigned char c : path)
    if (c < 0x20 || c == 0x7F) return false;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return Spawn(Opener(), {path}, true) != 0;
}

int SpawnProgram(const std::string& path, const std::vector<std::string>& args) {
  if (path.empty()) return 0;
  return Spawn(path, args, false);
}

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  // readlink adds no terminating zero, so the string is built from the returned length.
  return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace platform
