// What a link of the advert page asks of the application: signed addresses
// and opening an address outside. The application's own by default; tests
// put a recorder in its place.
#pragma once

#include <string>

class HtmlLinkActions {
 public:
  virtual ~HtmlLinkActions() = default;
  virtual bool IsOfflineMode() = 0;
  virtual std::string MakeSignedUrl(const std::string& url, bool sign) = 0;
  virtual void OpenUrl(const std::string& url, bool sign) = 0;
};

// The running application's (CGameApp::Current()); without one nothing is
// signed or opened.
HtmlLinkActions& ApplicationLinkActions();
