/*
 * Asks the X server about windows by running xdotool through the shell and reading what it prints.
 * Capture runs each command; the two Find functions poll with it about every 50 ms and return a
 * window id as text, the form that Geometry takes.
 */
#include "program_x11.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

std::string Capture(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  return out;
}

std::string Geometry(const std::string& window) {
  const std::string g = Capture("xdotool getwindowgeometry --shell " + window + " 2>/dev/null");
  int x = -1, y = -1, w = -1, h = -1;
  // Each line is tried against all four patterns. A sscanf that does not match leaves its variable
  // alone, so the order of the lines does not matter and a missing value stays -1.
  for (const char* line = g.c_str(); line && *line; line = std::strchr(line, '\n') ? std::strchr(line, '\n') + 1 : nullptr) {
    std::sscanf(line, "X=%d", &x), std::sscanf(line, "Y=%d", &y);
    std::sscanf(line, "WIDTH=%d", &w), std::sscanf(line, "HEIGHT=%d", &h);
  }
  return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h);
}

std::string FindVisibleWindow(const std::string& titlePattern, int limitMs) {
  std::string window;
  // Only the sleeps are counted, so the time xdotool takes comes on top of limitMs; with 0 there
  // is still one try.
  for (int waited = 0; window.empty() && waited <= limitMs; waited += 50) {
    window = Capture("xdotool search --onlyvisible --name '" + titlePattern + "' 2>/dev/null | head -1");
    while (!window.empty() && (window.back() == '\n' || window.back() == ' ')) window.pop_back();
    if (window.empty()) ::usleep(50000);
  }
  return window;
}

std::string FindVisibleWindowOfSize(const std::string& classPattern, int width, int height, int limitMs) {
  // The leading space makes the width match as a whole number: " 400 300" is not the end of "0 0
  // 1400 300".
  const std::string size = " " + std::to_string(width) + " " + std::to_string(height);
  for (int waited = 0; waited <= limitMs; waited += 50) {
    const std::string ids = Capture("xdotool search --onlyvisible --classname '" + classPattern + "' 2>/dev/null");
    for (size_t at = 0; at < ids.size();) {
      const size_t end = ids.find('\n', at);
      const std::string id = ids.substr(at, end == std::string::npos ? std::string::npos : end - at);
      const std::string g = Geometry(id);
      if (!id.empty() && g.size() >= size.size() && g.compare(g.size() - size.size(), size.size(), size) == 0) return id;
      if (end == std::string::npos) break;
      at = end + 1;
    }
    ::usleep(50000);
  }
  return {};
}
