/*
 * Sorts the text of a clicked link into web address, screenshot folder or refusal, and opens only
 * the first two.
 */
#include "frame/chat_link.h"

#include "platform/shell.h"

namespace {

// The size test leaves a lone "/" alone, so the root never turns into an empty string; "/a/b//"
// becomes "/a/b".
std::string WithoutTrailingSlashes(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

ChatLinkKind ClassifyChatLink(const std::string& text, const std::string& screenshotFolder) {
  if (platform::IsOpenableUrl(text)) return ChatLinkKind::kWeb;
  // The whole path must match, so files and subfolders inside the folder are refused, and an unset
  // folder matches nothing.
  if (!text.empty() && text.front() == '/' && !screenshotFolder.empty() &&
      text.find("/../") == std::string::npos && text.find("/./") == std::string::npos &&
      WithoutTrailingSlashes(text) == WithoutTrailingSlashes(screenshotFolder))
    return ChatLinkKind::kScreenshotFolder;
  return ChatLinkKind::kRefused;
}

bool OpenChatLink(const std::string& text, const std::string& screenshotFolder) {
  switch (ClassifyChatLink(text, screenshotFolder)) {
    case ChatLinkKind::kWeb: return platform::OpenUrl(text);
    case ChatLinkKind::kScreenshotFolder: return platform::OpenFolder(screenshotFolder);
    case ChatLinkKind::kRefused: break;
  }
  return false;
}
