// Starting other programs: the browser for a web address, and programs by
// path with an argument list. No shell runs in between.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Opens an http or https address with xdg-open; false for any other scheme
// or when the program cannot be started.
bool OpenInBrowser(const std::string& url);
// Starts the program with the arguments (argv[0] is the path); the child is
// not waited for. Returns the child's pid, 0 on failure.
int SpawnProgram(const std::string& path, const std::vector<std::string>& args);
// The running program's own path.
std::string ExecutablePath();

}  // namespace platform
