// Starting other programs: the browser for a web address, and programs by
// path with an argument list. No shell ever runs in between, so a text from a
// chat line or a page can neither run a command nor pass an option.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// True when the address may be opened: "http://" or "https://" (either case)
// and a host after it, no control bytes or blanks, no leading '-'.
bool IsOpenableUrl(std::string_view url);

// Starts the opener with the address and does not wait for it; false when
// the address is refused or the opener cannot be started. The program run is
// ZORP_URL_OPENER when set (tests record the call), else "xdg-open".
bool OpenUrl(const std::string& url);

// Opens a folder that exists, by its absolute path, with the same opener;
// false for a relative path, a path holding control bytes, or no folder.
bool OpenFolder(const std::string& path);

// Starts the program with the arguments (argv[0] is the path); the child is
// not waited for. Returns the child's pid, 0 on failure.
int SpawnProgram(const std::string& path, const std::vector<std::string>& args);

// The running program's own path.
std::string ExecutablePath();

}  // namespace platform
