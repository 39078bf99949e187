/*
 * Finds the folders the program lives in and may write to, and does small path work on strings
 * with '/' between names. WritableDir builds on the others: it tries an environment variable, then
 * ProgramDir, then a per-user data folder, and creates the one it picks unless that is the
 * program's own. It caches nothing, so a changed environment shows in the next call.
 */
#include "platform/paths.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <filesystem>

namespace platform {
namespace fs = std::filesystem;

namespace {
std::string WithSlash(std::string p) {
  if (p.empty() || p.back() != '/') p.push_back('/');
  return p;
}
}  // namespace

std::string ProgramDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "./";
  return WithSlash(exe.parent_path().string());
}

std::string WritableDir() {
  if (const char* home = std::getenv("ZORP_HOME"); home && *home) {
    MakeDirs(home);
    return WithSlash(home);
  }
  std::string dir = ProgramDir();
  if (access(dir.c_str(), W_OK) == 0) return dir;
  std::string base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    base = std::string(h) + "/.local/share";
  } else {
    base = "/tmp";
  }
  std::string out = JoinPath(base, "zorp");
  MakeDirs(out);
  return WithSlash(out);
}

std::string ToNativePath(std::string_view path) {
  std::string out(path);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

std::string JoinPath(std::string_view a, std::string_view b) {
  // An empty a gives b back untouched, leading '/' included; otherwise "/x/" and "/y" give "/x/y".
  if (a.empty()) return std::string(b);
  std::string out(a);
  if (out.back() != '/') out.push_back('/');
  while (!b.empty() && b.front() == '/') b.remove_prefix(1);
  out.append(b);
  return out;
}

bool FileExists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirs(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // The disk decides, not ec, so a folder that was already there counts as success.
  return DirectoryExists(path);
}

}  // namespace platform
