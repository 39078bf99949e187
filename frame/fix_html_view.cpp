/*
 * Owns one platform web view and turns its listener callbacks into the overridable browser events
 * of this class. CreateView passes this object as the listener, so a navigation comes back through
 * OnWebNavigation, which lets OnBeforeNavigate2 set a cancel flag and answers with its inverse.
 * With the filter on, that step reloads the domain list and matches the address against it.
 * Without a view, Navigate and Refresh do nothing and GetLocationURL gives an empty string.
 */
#include "frame/fix_html_view.h"

#include <cstring>

#include "frame/url_filter.h"
#include "net/qmt_log.h"

CFixHtmlView::CFixHtmlView() : domainListKey_(DefaultDomainListKey()) {}

CFixHtmlView::~CFixHtmlView() { DestroyView(); }

bool CFixHtmlView::CreateView(int width, int height) {
  if (view_) return true;
  view_ = platform::WebView::Create(width, height, this);
  if (!view_) QmtLog("web view: %s", platform::LastWebViewError().c_str());
  return view_ != nullptr;
}

void CFixHtmlView::DestroyView() { view_.reset(); }

bool CFixHtmlView::Navigate(const std::string& url, uint32_t, const char*, const char* headers, const void* postData,
                            uint32_t postLength) {
  if (!view_) return false;
  std::vector<uint8_t> body;
  if (postData) {
    const auto* bytes = static_cast<const uint8_t*>(postData);
    const size_t n = postLength ? postLength : std::strlen(static_cast<const char*>(postData));
    body.assign(bytes, bytes + n);
  }
  view_->Load(url, headers ? headers : "", body);
  return true;
}

void CFixHtmlView::Refresh() {
  if (view_) view_->Reload();
}

std::string CFixHtmlView::GetLocationURL() const { return view_ ? view_->Url() : std::string(); }

void CFixHtmlView::OnBeforeNavigate2(const std::string& url, uint32_t, const std::string&,
                                     const std::vector<uint8_t>&, const std::string&, int* cancel) {
  // The flag is written just to refuse; an allowed address leaves the caller's value alone.
  if (filterOn_ && !IsUrlAllowed(url) && cancel) *cancel = 1;
}

void CFixHtmlView::OnDocumentComplete(const std::string&) {}

int CFixHtmlView::IsUrlAllowed(const std::string& url) {
  std::vector<std::string> list;
  LoadDomainList(list);
  return IsUrlInDomainList(url, list) ? 1 : 0;
}

int CFixHtmlView::LoadDomainList(std::vector<std::string>& list) {
  return ReadDomainList(domainListFile_, domainListKey_, list);
}

bool CFixHtmlView::OnWebNavigation(const platform::WebNavigation& navigation) {
  int cancel = 0;
  // The previous pointer is put back afterwards, so a navigation decided inside another one does
  // not leave CurrentNavigation null for the outer decision.
  const platform::WebNavigation* outer = deciding_;
  deciding_ = &navigation;
  OnBeforeNavigate2(navigation.url, 0, std::string(), {}, std::string(), &cancel);
  deciding_ = outer;
  return cancel == 0;
}

void CFixHtmlView::OnWebLoadFinished(const std::string& url) { OnDocumentComplete(url); }

void CFixHtmlView::OnWebFrame() {
  if (frameCallback_) frameCallback_();
}
