// The web view of the game frame: the browser engine's view with a
// navigation call that takes post data and an optional filter that cancels
// every navigation to a host outside the allowed-domain list.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/domain_list.h"
#include "platform/webview.h"

class CFixHtmlView : public platform::WebViewListener {
 public:
  CFixHtmlView();
  ~CFixHtmlView() override;

  // Starts the browser engine's view at the size; false (and no view) when
  // the engine cannot start.
  virtual bool CreateView(int width, int height);
  void DestroyView();
  platform::WebView* GetWebView() const { return view_.get(); }

  // Headers are "Name: value" lines; post data of length 0 counts up to its
  // first zero byte. Target frame and flags are accepted as the callers pass
  // them; the view has one frame to navigate. False without a view.
  bool Navigate(const std::string& url, uint32_t flags = 0, const char* targetFrame = nullptr,
                const char* headers = nullptr, const void* postData = nullptr, uint32_t postLength = 0);
  void Refresh();
  std::string GetLocationURL() const;

  // Called when the page drew a new frame (the owner repaints the control).
  void SetFrameCallback(std::function<void()> callback) { frameCallback_ = std::move(callback); }

  void EnableUrlFilter(int on) { filterOn_ = on; }
  int IsUrlFilterEnabled() const { return filterOn_; }
  void SetDomainListFile(const std::string& path) { domainListFile_ = path; }
  const std::string& GetDomainListFile() const { return domainListFile_; }
  void SetDomainListKey(const DomainListKey& key) { domainListKey_ = key; }

  // Every navigation before it starts; a non-zero cancel stops it.
  virtual void OnBeforeNavigate2(const std::string& url, uint32_t flags, const std::string& targetFrame,
                                 const std::vector<uint8_t>& postData, const std::string& headers, int* cancel);
  virtual void OnDocumentComplete(const std::string& url);
  virtual int IsUrlAllowed(const std::string& url);
  // Reads the list file on every call (it is a few blocks); the number of entries.
  virtual int LoadDomainList(std::vector<std::string>& list);

 protected:
  // The navigation being decided, while OnBeforeNavigate2 runs; else null.
  const platform::WebNavigation* CurrentNavigation() const { return deciding_; }

  bool OnWebNavigation(const platform::WebNavigation& navigation) override;
  void OnWebLoadFinished(const std::string& url) override;
  void OnWebFrame() override;

 private:
  std::string domainListFile_;
  int filterOn_ = 0;
  DomainListKey domainListKey_;
  std::unique_ptr<platform::WebView> view_;
  const platform::WebNavigation* deciding_ = nullptr;
  std::function<void()> frameCallback_;
};
