// Records what links ask of the application, with a fixed signature.
#pragma once

#include <string>
#include <vector>

#include "session/append_url_query.h"
#include "frame/html_link_actions.h"

class LinkRecorder : public HtmlLinkActions {
 public:
  struct Call {
    std::string what;  // "open" or "sign"
    std::string url;
    bool sign;
  };
  bool offline = false;
  std::vector<Call> calls;

  bool IsOfflineMode() override { return offline; }
  std::string MakeSignedUrl(const std::string& url, bool sign) override {
    calls.push_back({"sign", url, sign});
    return sign ? AppendUrlQuery(url, "uid=7&sign=abc") : url;
  }
  void OpenUrl(const std::string& url, bool sign) override { calls.push_back({"open", url, sign}); }
};
