// What the X tests of the real program share: commands' output, a window's
// geometry as xdotool gives it, and waiting for a window of a title.
#pragma once

#include <string>

// The output of a shell command, empty when it fails.
std::string Capture(const std::string& cmd);
// "x y w h" of the window (xdotool's geometry), "-1 -1 -1 -1" without one.
std::string Geometry(const std::string& window);
// The first visible window whose title matches the pattern, within limitMs;
// empty when none came.
std::string FindVisibleWindow(const std::string& titlePattern, int limitMs);
// The first visible window of the program (its class) with that client
// size, within limitMs; empty when none came. For windows whose titles are
// not ASCII (xdotool matches titles in the C locale).
std::string FindVisibleWindowOfSize(const std::string& classPattern, int width, int height, int limitMs);
