#include "frame/advert_html_ctrl.h"

#include <cctype>
#include <memory>

#include "frame/html_link.h"
#include "frame/html_link_actions.h"
#include "frame/url_filter.h"
#include "platform/pump.h"
#include "platform/text.h"

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The engine's page for a cancelled or failed navigation.
constexpr const char* kCancelPage = "navcancl.";

}  // namespace

CAdvertHtmlCtrl::CAdvertHtmlCtrl() : actions_(&ApplicationLinkActions()) {
  handle_ = platform::AllocateHandle();
  platform::SetMessageProc(handle_, [this](uint32_t message, std::intptr_t wparam, std::intptr_t) -> std::intptr_t {
    if (message == WM_HTML_LINK) OnHtmlLink(reinterpret_cast<CHtmlLink*>(wparam));
    return 0;
  });
}

CAdvertHtmlCtrl::~CAdvertHtmlCtrl() {
  // Links still on their way die with the control; their messages go with
  // the handle.
  platform::RemoveHandle(handle_);
  for (CHtmlLink* link : pending_) delete link;
  pending_.clear();
  DestroyView();
}

void CAdvertHtmlCtrl::SetLinkActions(HtmlLinkActions* actions) {
  actions_ = actions ? actions : &ApplicationLinkActions();
}

void CAdvertHtmlCtrl::PostIfPageLink(const std::string& url) {
  platform::WebView* view = GetWebView();
  if (!view) return;
  // The engine does not say which frame a navigation comes from, so the
  // link must be one of the page's own: an anchor of the main document or
  // of a frame of the same origin (a frame of another site is out of reach
  // of this script, and its links never count).
  const std::string script =
      "(function(u){function has(d){try{var l=d.links;for(var i=0;i<l.length;i++)if(l[i].href===u)return true;"
      "var f=d.querySelectorAll('iframe,frame');for(var j=0;j<f.length;j++){var c=null;try{c=f[j].contentDocument;}"
      "catch(e){}if(c&&has(c))return true;}}catch(e){}return false;}return has(document)?'yes':'no';})(" +
      platform::JsonQuote(url) + ")";
  view->RunScript(script, [this, url](bool ok, const std::string& result) {
    if (!ok || result != "yes") return;
    auto link = std::make_unique<CHtmlLink>(this, url);
    if (link->Post()) link.release();  // the message carries it now
  });
}

void CAdvertHtmlCtrl::OnBeforeNavigate2(const std::string& url, uint32_t flags, const std::string& targetFrame,
                                        const std::vector<uint8_t>& postData, const std::string& headers,
                                        int* cancel) {
  CHtmlLink link(this, url);
  if (link.IsOldScheme() || link.IsNewScheme()) {
    // Never a page to load; the action runs only for the page's own links.
    if (cancel) *cancel = 1;
    PostIfPageLink(url);
    return;
  }
  if (Lower(url).find(kCancelPage) != std::string::npos) loadFailed_ = 1;
  CFixHtmlView::OnBeforeNavigate2(url, flags, targetFrame, postData, headers, cancel);
}

void CAdvertHtmlCtrl::OnDocumentComplete(const std::string& url) {
  if (!url.empty() && Lower(url).find("about:blank") == std::string::npos && !loadFailed_) loaded_ = 1;
}

bool CAdvertHtmlCtrl::PostHtmlLink(CHtmlLink* link) {
  if (!link) return false;
  pending_.insert(link);
  if (platform::PostWindowMessage(handle_, WM_HTML_LINK, reinterpret_cast<std::intptr_t>(link), 0)) return true;
  pending_.erase(link);
  return false;
}

void CAdvertHtmlCtrl::OnHtmlLink(CHtmlLink* link) {
  if (!pending_.erase(link)) return;
  std::unique_ptr<CHtmlLink> owned(link);
  owned->Execute();
}

bool CAdvertHtmlCtrl::IsUrlSignable(const std::string& url) {
  std::vector<std::string> list;
  LoadDomainList(list);
  return IsUrlInDomainList(url, list) && url != "about:blank";
}

void CAdvertHtmlCtrl::ClickElementByText(const std::string& text) {
  platform::WebView* view = GetWebView();
  if (!view) return;
  // Runs in a script world of our own, so the page cannot change what
  // "click" or "innerText" do for us.
  view->RunScript(
      "(function(t){var l=document.links;for(var i=0;i<l.length;i++){var e=l[i];"
      "if(e instanceof HTMLElement&&e.innerText===t)e.click();}})(" +
      platform::JsonQuote(platform::GbkToUtf8(text)) + ");");
}

void CAdvertHtmlCtrl::NavigateErrorSink(const std::string& url, const std::string& frame, int statusCode,
                                        bool* cancel) {
  int flag = cancel && *cancel ? 1 : 0;
  OnNavigateError(url, frame, statusCode, &flag);
  if (cancel) *cancel = flag != 0;
}

void CAdvertHtmlCtrl::OnNavigateError(const std::string&, const std::string&, int, int* cancel) {
  if (cancel) *cancel = 0;  // the engine shows its error page
  loadFailed_ = 1;
}

bool CAdvertHtmlCtrl::OnWebLoadFailed(const std::string& url, int code, const std::string&) {
  bool cancel = false;
  NavigateErrorSink(url, std::string(), code, &cancel);
  return cancel;  // not cancelled: the engine shows its error page
}
