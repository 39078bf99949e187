// One address taken out of a navigation of the advert page: its platform
// scheme and the action the scheme stands for.
#pragma once

#include <string>

class CAdvertHtmlCtrl;

class CHtmlLink {
 public:
  CHtmlLink(CAdvertHtmlCtrl* owner, const std::string& url);
  virtual ~CHtmlLink() = default;

  // Schemes compared case-insensitively on the first characters.
  virtual int IsOldScheme();  // "vqnold:": the view shows the signed web address
  virtual int IsNewScheme();  // "vqnnew:": the application opens it outside, signed
  virtual int IsBlank();      // the whole address is "about:blank"
  virtual int IsHttp();
  virtual int IsAppScheme();  // "vqnapp:"
  // Old or new scheme: hands the link to the owner's window, which runs it
  // once the engine's navigation question has been answered; 1 when posted
  // (the owner then keeps the link).
  virtual int Post();
  virtual int Execute();
  // "http" followed by the address from its first ':' on; "http" without one.
  virtual std::string ToHttp();

  const std::string& GetUrl() const { return url_; }

 private:
  int HasPrefix(const char* prefix) const;

  std::string url_;
  CAdvertHtmlCtrl* owner_;
};
