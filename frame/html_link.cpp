/*
 * Sorts an address by its scheme and carries out what the scheme asks. Post hands an old or new
 * scheme link to the owner, and Execute later does the work: the new scheme opens the address
 * outside, the old one navigates the owner's view. Both use the address rewritten to http.
 */
#include "frame/html_link.h"

#include <cctype>

#include "frame/advert_html_ctrl.h"
#include "frame/html_link_actions.h"

namespace {

constexpr const char* kOldScheme = "vqnold:";
constexpr const char* kNewScheme = "vqnnew:";
constexpr const char* kAppScheme = "vqnapp:";
constexpr const char* kHttpScheme = "http:";
constexpr const char* kBlank = "about:blank";

bool SameLetters(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // The cast matters: tolower is undefined for a negative char, which bytes above 0x7F are where
    // char is signed.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

CHtmlLink::CHtmlLink(CAdvertHtmlCtrl* owner, const std::string& url) : url_(url), owner_(owner) {}

int CHtmlLink::HasPrefix(const char* prefix) const {
  const size_t n = std::char_traits<char>::length(prefix);
  // The length is tested first, so SameLetters never reads past the end of a short address.
  return url_.size() >= n && SameLetters(url_.c_str(), prefix, n) ? 1 : 0;
}

int CHtmlLink::IsOldScheme() { return HasPrefix(kOldScheme); }
int CHtmlLink::IsNewScheme() { return HasPrefix(kNewScheme); }
int CHtmlLink::IsBlank() {
  const size_t n = std::char_traits<char>::length(kBlank);
  return url_.size() == n && SameLetters(url_.c_str(), kBlank, n) ? 1 : 0;
}
int CHtmlLink::IsHttp() { return HasPrefix(kHttpScheme); }
int CHtmlLink::IsAppScheme() { return HasPrefix(kAppScheme); }

int CHtmlLink::Post() {
  if (!owner_ || (!IsOldScheme() && !IsNewScheme())) return 0;
  return owner_->PostHtmlLink(this) ? 1 : 0;
}

std::string CHtmlLink::ToHttp() {
  const size_t colon = url_.find(':');
  return colon == std::string::npos ? std::string("http") : "http" + url_.substr(colon);
}

int CHtmlLink::Execute() {
  if (!owner_) return 1;
  HtmlLinkActions& actions = owner_->GetLinkActions();
  const std::string address = ToHttp();
  // The user id and its signature go only to hosts of the domain list.
  const bool sign = !actions.IsOfflineMode() && owner_->IsUrlSignable(address);
  if (IsNewScheme()) {
    actions.OpenUrl(address, sign);
  } else if (IsOldScheme()) {
    owner_->Navigate(actions.MakeSignedUrl(address, sign));
  }
  // The result is 1 in every case, also without an owner or with another scheme, so it does not
  // tell whether anything was opened.
  return 1;
}
