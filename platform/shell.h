// Opening a link in the desktop's browser: only http and https addresses,
// handed to xdg-open as one argument (no shell ever sees the text), so a
// link from a chat line cannot run a command or pass an option.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// True when the address may be opened: "http://" or "https://" (either case)
// and a host after it, no control bytes or blanks, no leading '-'.
bool IsOpenableUrl(std::string_view url);

// Starts the opener with the address and does not wait for it; false when
// the address is refused or the opener cannot be started. The program run is
// ZORP_URL_OPENER when set (tests record the call), else "xdg-open".
bool OpenUrl(const std::string& url);

}  // namespace platform
