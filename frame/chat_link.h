// What a click on a link in a chat view may open. Links come from other
// players' lines as well as from our own, so only web addresses (http and
// https, checked again by the platform) and our own screenshot folder are
// ever handed to the desktop; every other text is refused.
#pragma once

#include <string>

enum class ChatLinkKind { kRefused, kWeb, kScreenshotFolder };

// How the link text would be opened, given the screenshot folder.
ChatLinkKind ClassifyChatLink(const std::string& text, const std::string& screenshotFolder);

// Opens it; false when refused or the opener failed.
bool OpenChatLink(const std::string& text, const std::string& screenshotFolder);
