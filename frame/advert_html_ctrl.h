// The advert bar's web view: the platform's link schemes become actions, a
// page that failed to load is noticed, and a link can be clicked by its text.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "frame/html_ctrl.h"

class CHtmlLink;
class HtmlLinkActions;

// Posted to the control's own handle with the link in wParam, so the link's
// action runs after the engine's navigation question has been answered.
constexpr uint32_t WM_HTML_LINK = 0x85B9;

class CAdvertHtmlCtrl : public CHtmlCtrl {
 public:
  CAdvertHtmlCtrl();
  ~CAdvertHtmlCtrl() override;

  void OnBeforeNavigate2(const std::string& url, uint32_t flags, const std::string& targetFrame,
                         const std::vector<uint8_t>& postData, const std::string& headers, int* cancel) override;
  void OnDocumentComplete(const std::string& url) override;

  // Clicks every link of the page whose text is the given (GBK) text.
  virtual void ClickElementByText(const std::string& text);
  virtual void NavigateErrorSink(const std::string& url, const std::string& frame, int statusCode, bool* cancel);
  virtual void OnNavigateError(const std::string& url, const std::string& frame, int statusCode, int* cancel);

  int IsLoadFailed() const { return loadFailed_; }
  int IsLoaded() const { return loaded_; }

  // The link's part: takes the link, to be run from the message; false
  // (the caller keeps it) when it cannot be posted.
  bool PostHtmlLink(CHtmlLink* link);
  // Runs and deletes a posted link; links not posted by this control are ignored.
  void OnHtmlLink(CHtmlLink* link);
  size_t PendingLinkCount() const { return pending_.size(); }
  // Whether an address may carry the user's signature: its host is on the
  // domain list, whatever the filter's setting.
  bool IsUrlSignable(const std::string& url);

  HtmlLinkActions& GetLinkActions() const { return *actions_; }
  void SetLinkActions(HtmlLinkActions* actions);
  platform::WindowHandle GetHandle() const { return handle_; }

 protected:
  bool OnWebLoadFailed(const std::string& url, int code, const std::string& message) override;

 private:
  // A scheme link counts only when the shown page or a frame of its origin
  // holds it, not a frame of another site inside the page.
  void PostIfPageLink(const std::string& url);

  int loadFailed_ = 0;
  int loaded_ = 0;
  platform::WindowHandle handle_ = 0;
  std::set<CHtmlLink*> pending_;
  HtmlLinkActions* actions_;
};
