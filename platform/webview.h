// A web page rendered off screen by WPE WebKit into 0xAARRGGBB pixels that
// the engine blits like any picture, with our pointer and keys forwarded to
// it. Every navigation the page or we start (main frame, sub-frames, links
// that ask for a new window) is put to the listener first, so a filter sees
// them all. GLib's default context, where WebKit's events arrive, is pumped
// from our own message loop by a timer of the view.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One navigation the engine asks about.
struct WebNavigation {
  std::string url;
  // The document the navigation came from as the engine reports it (the
  // Referer it would send); empty when it sends none.
  std::string referrer;
  // The page shown in the view when the navigation starts.
  std::string currentUrl;
  bool newWindow = false;   // a link or script asked for another window
  bool userGesture = false;
};

class WebViewListener {
 public:
  virtual ~WebViewListener() = default;
  // True lets the navigation go on; false cancels it.
  virtual bool OnWebNavigation(const WebNavigation& navigation) = 0;
  // The main frame finished loading a document (also an error page).
  virtual void OnWebLoadFinished(const std::string& url) { (void)url; }
  // The main frame could not load the address. False lets the engine show
  // its error page; true keeps the page as it is. Navigations cancelled by
  // the listener do not come here.
  virtual bool OnWebLoadFailed(const std::string& url, int code, const std::string& message) {
    (void)url, (void)code, (void)message;
    return false;
  }
  // New pixels arrived.
  virtual void OnWebFrame() {}
};

class WebView {
 public:
  // Null when the engine cannot start (the reason in LastWebViewError()).
  static std::unique_ptr<WebView> Create(int width, int height, WebViewListener* listener);
  ~WebView();
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  // Loads an address; extra header lines ("Name: value", one a line) and a
  // POST body are optional. With a body the request is a POST.
  void Load(const std::string& url, const std::string& headers = std::string(),
            const std::vector<uint8_t>& postData = {});
  void LoadHtml(const std::string& html, const std::string& baseUrl);
  void Reload();
  void Stop();
  std::string Url() const;
  bool IsLoading() const;

  void Resize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The last frame, width x height words; white until the first frame.
  const uint32_t* Pixels() const { return pixels_.data(); }
  uint64_t FrameCount() const { return frames_; }

  // Input in view coordinates; buttons 1 left, 2 right, 3 middle.
  void PointerMove(int x, int y);
  void PointerButton(int x, int y, int button, bool pressed);
  void Wheel(int x, int y, int delta);
  // An X keysym (XK_Return 0xff0d, 'a' 0x61...) with its evdev key code.
  void Key(uint32_t keysym, uint32_t evdevCode, bool pressed);
  // A desktop virtual-key code of the keys that edit and move rather than
  // type (Enter, Backspace, Tab, Escape, arrows, Home, End, Page Up/Down,
  // Delete); false for any other key, whose text comes through Char.
  bool VirtualKey(uint32_t vk, bool pressed);
  // A typed character (Unicode code point), pressed and released.
  void Char(uint32_t codepoint);

  // Runs a script in the main frame, in a world of its own that the page's
  // scripts cannot change. The result (as text) comes back later from the
  // pump, unless the view is gone by then; ok is false for a script error.
  void RunScript(const std::string& script,
                 std::function<void(bool ok, const std::string& result)> done = nullptr);

  // Pumps GLib's default context once without waiting; true when it did
  // something. The view's timer calls it; blocking waits may too.
  static bool PumpEngine();

 private:
  WebView() = default;
  friend struct WebViewInternals;

  void* view_ = nullptr;        // WebKitWebView
  void* exportable_ = nullptr;  // wpe_view_backend_exportable_fdo
  void* cancellable_ = nullptr;  // GCancellable of the scripts
  WebViewListener* listener_ = nullptr;
  std::intptr_t pumpHandle_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;
  uint64_t frames_ = 0;
  uint32_t buttons_ = 0;
};

std::string LastWebViewError();

// JSON string literal of UTF-8 text, for building scripts.
std::string JsonQuote(const std::string& utf8);

}  // namespace platform
