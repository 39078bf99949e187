/*
 * Passes link requests on to the current CGameApp, looked up again at each call, so the one shared
 * object holds no state and may be fetched before the application exists or after it is gone.
 */
#include "frame/html_link_actions.h"

#include "session/game_app.h"

namespace {

class AppLinkActions : public HtmlLinkActions {
 public:
  bool IsOfflineMode() override {
    CGameApp* app = CGameApp::Current();
    return app && app->IsOfflineMode();
  }
  std::string MakeSignedUrl(const std::string& url, bool sign) override {
    CGameApp* app = CGameApp::Current();
    return app ? app->MakeSignedUrl(url, sign) : url;
  }
  void OpenUrl(const std::string& url, bool sign) override {
    if (CGameApp* app = CGameApp::Current()) app->OpenUrl(url, sign);
  }
};

}  // namespace

HtmlLinkActions& ApplicationLinkActions() {
  static AppLinkActions actions;
  return actions;
}
