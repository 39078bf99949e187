// The advert bar's web view on the real engine (WPE WebKit, off screen),
// with pages of a local site on 127.0.0.1: the page's pixels, its links and
// their schemes, the domain filter, frames of another origin, a page that
// does not load, post data and keys.
#include "frame/advert_html_ctrl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "frame/domain_list.h"
#include "frame/screenshot.h"
#include "frame/support/link_recorder.h"
#include "frame/support/local_site.h"
#include "platform/clock.h"
#include "platform/jpeg_file.h"
#include "platform/pump.h"
#include "platform/text.h"
#include "platform/window.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 300;
constexpr int kHeight = 200;

bool WaitFor(const std::function<bool()>& done, uint32_t ms = 20000) {
  const uint32_t start = platform::TickCount();
  while (!done()) {
    if (platform::TickCount() - start > ms) return false;
    platform::PumpOnce(5);
  }
  return true;
}

void Settle(uint32_t ms) {
  const uint32_t start = platform::TickCount();
  while (platform::TickCount() - start < ms) platform::PumpOnce(5);
}

uint32_t Rgb(uint32_t pixel) { return pixel & 0xFFFFFF; }

// Notes every navigation the filter judged and whether it went on.
class RecordingCtrl : public CAdvertHtmlCtrl {
 public:
  std::vector<std::pair<std::string, int>> judged;
  void OnBeforeNavigate2(const std::string& url, uint32_t flags, const std::string& targetFrame,
                         const std::vector<uint8_t>& postData, const std::string& headers, int* cancel) override {
    CAdvertHtmlCtrl::OnBeforeNavigate2(url, flags, targetFrame, postData, headers, cancel);
    judged.emplace_back(url, *cancel);
  }
  bool WasCancelled(const std::string& url) const {
    for (const auto& j : judged) {
      if (j.first == url && j.second) return true;
    }
    return false;
  }
};

class AdvertView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // CTest runs each case as its own process, side by side: a folder each.
    root_ = new fs::path(fs::path(ZORP_BINARY_DIR) / "tests" / ("advert_site_" + std::to_string(getpid())));
    fs::remove_all(*root_);
    other_ = new LocalSite((*root_ / "b").string());
    site_ = new LocalSite((*root_ / "a").string());
    const std::string a = site_->Url("");
    const std::string b = other_->Url("");
    // The page's own scheme links are relative to its host; the frame of
    // the other origin tries the same schemes.
    // The source's narrow texts are GBK, as the program's; pages are UTF-8.
    WriteTextFile((*root_ / "a/index.html").string(), platform::GbkToUtf8(
                  "<html><head><meta charset='utf-8'><style>body{margin:0;background:#ff0000}"
                  "a{display:block;position:absolute;left:0;width:120px;height:30px;font:12px sans-serif}"
                  "</style></head><body>"
                  "<a id='n' style='top:0;background:#00ff00' href='vqnnew:" + a.substr(5) + "/new.html'>新页</a>"
                  "<a style='top:40px' href='vqnold:" + a.substr(5) + "/old.html'>旧页</a>"
                  "<a style='top:80px' href='vqnapp:run'>app</a>"
                  "<a style='top:120px' href='" + a + "/second.html'>second</a>"
                  "<a style='top:160px' href='http://localhost:" + std::to_string(site_->Port()) +
                  "/second.html'>outside</a>"
                  "<a style='left:130px;top:0' href='vqnnew://evil.example/steal'>evil</a>"
                  "<a style='left:130px;top:160px' target='_blank' href='" + a + "/second.html'>window</a>"
                  "<a style='left:200px;top:160px' target='_blank' href='http://localhost:" +
                  std::to_string(site_->Port()) + "/old.html'>outside window</a>"
                  "<input id='t' style='position:absolute;left:130px;top:40px;width:100px'>"
                  "<iframe style='position:absolute;left:130px;top:80px;width:60px;height:40px' src='" + b +
                  "/inner.html'></iframe>"
                  "<iframe style='position:absolute;left:200px;top:80px;width:60px;height:40px' src='" + a +
                  "/same.html'></iframe>"
                  "<iframe style='position:absolute;left:270px;top:80px;width:20px;height:20px' src='http://localhost:" +
                  std::to_string(site_->Port()) + "/blocked.html'></iframe>"
                  "</body></html>"));
    WriteTextFile((*root_ / "b/inner.html").string(),
                  "<html><body><a id='x' href='vqnnew:" + a.substr(5) + "/fromframe'>x</a><script>"
                  "document.getElementById('x').click();"
                  "setTimeout(function(){location.href='vqnold:" + a.substr(5) + "/fromframe2';},50);"
                  "</script></body></html>");
    WriteTextFile((*root_ / "a/same.html").string(),
                  "<html><body><a id='s' href='vqnnew:" + a.substr(5) + "/samepage'>s</a>"
                  "<script>document.getElementById('s').click();</script></body></html>");
    WriteTextFile((*root_ / "a/old.html").string(), "<html><body style='background:#0000ff'></body></html>");
    WriteTextFile((*root_ / "a/second.html").string(), "<html><body style='background:#ffff00'></body></html>");
    WriteDomainList((*root_ / "domain.dat").string(), DefaultDomainListKey(), {"127.0.0.1"});
  }
  static void TearDownTestSuite() {
    delete site_;
    delete other_;
    fs::remove_all(*root_);
    delete root_;
  }

  void SetUp() override {
    ASSERT_GT(site_->Port(), 0);
    ASSERT_GT(other_->Port(), 0);
    ctrl_.SetDomainListFile((*root_ / "domain.dat").string());
    ctrl_.EnableUrlFilter(1);
    ctrl_.SetLinkActions(&recorder_);
    ASSERT_TRUE(ctrl_.Create(0, platform::Rect{20, 10, 20 + kWidth, 10 + kHeight})) << platform::LastWebViewError();
  }

  // Loads the page and waits until its pixels are there.
  void LoadIndex() {
    ctrl_.Navigate(site_->Url("/index.html"));
    ASSERT_TRUE(WaitFor([&] { return ctrl_.IsLoaded() && Rgb(Pixel(250, 190)) == 0xFF0000; }))
        << ctrl_.GetLocationURL() << " " << std::hex << Pixel(250, 190);
    Settle(300);  // the frames' own scripts
  }
  uint32_t Pixel(int x, int y) const { return ctrl_.GetWebView()->Pixels()[y * kWidth + x]; }
  std::string Script(const std::string& script) {
    std::string out;
    bool done = false;
    ctrl_.GetWebView()->RunScript(script, [&](bool ok, const std::string& r) {
      out = ok ? r : "<error>";
      done = true;
    });
    WaitFor([&] { return done; });
    return out;
  }
  bool Opened(const std::string& url, bool sign) const {
    for (const auto& c : recorder_.calls) {
      if (c.what == "open" && c.url == url && c.sign == sign) return true;
    }
    return false;
  }
  bool Mentions(const std::string& part) const {
    for (const auto& c : recorder_.calls) {
      if (c.url.find(part) != std::string::npos) return true;
    }
    return false;
  }

  static fs::path* root_;
  static LocalSite* site_;
  static LocalSite* other_;
  LinkRecorder recorder_;
  RecordingCtrl ctrl_;
};

fs::path* AdvertView::root_ = nullptr;
LocalSite* AdvertView::site_ = nullptr;
LocalSite* AdvertView::other_ = nullptr;

TEST_F(AdvertView, ThePageIsRenderedIntoTheWindowAndItsScreenshot) {
  int frames = 0;
  ctrl_.SetFrameCallback([&] { ++frames; });
  LoadIndex();
  EXPECT_GT(frames, 0);
  EXPECT_EQ(ctrl_.IsLoadFailed(), 0);
  EXPECT_EQ(Rgb(Pixel(60, 15)), 0x00FF00u);  // the first link's box
  // The control's pixels drawn into a window's picture, shown, captured.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  struct Handler : platform::WindowHandler {
  } handler;
  platform::WindowOptions options;
  options.width = 340;
  options.height = 220;
  auto window = platform::Window::Create(options, &handler);
  ASSERT_NE(window, nullptr) << platform::LastWindowError();
  std::vector<uint32_t> picture(340 * 220, 0xFF404040);
  ctrl_.DrawInto(picture.data(), 340, 220, 340);
  window->Present(picture.data(), 340, 220, 340, nullptr, 0);
  const std::string path = (*root_ / "shot.jpg").string();
  ASSERT_EQ(CaptureScreenToJpeg(window.get(), path, 75), 1);
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(platform::ReadJpegFile(path, rgb, w, h));
  ASSERT_EQ(w, 340);
  auto at = [&](int x, int y) { return &rgb[(y * 340 + x) * 3]; };
  EXPECT_GT(at(20 + 250, 10 + 190)[0], 200);  // the page's red
  EXPECT_LT(at(20 + 250, 10 + 190)[1], 60);
  EXPECT_GT(at(20 + 60, 10 + 15)[1], 200);    // the link's green
  EXPECT_LT(at(5, 5)[0], 100);                // our own grey around it
  EXPECT_GT(at(5, 5)[0], 40);
}

TEST_F(AdvertView, SchemeLinksRunTheirActionsOnlyForThePagesOwnOrigin) {
  LoadIndex();
  const std::string host = "http://127.0.0.1:" + std::to_string(site_->Port());
  // A link of a frame of the page's origin counts; one of another site's
  // frame (clicked or by script) does not.
  EXPECT_TRUE(Opened(host + "/samepage", true));
  EXPECT_FALSE(Mentions("fromframe"));
  // Our pointer on the new-scheme link: opened outside, signed.
  ctrl_.OnMouseMove(20 + 60, 10 + 15);
  ctrl_.OnMouseButton(20 + 60, 10 + 15, 1, true);
  ctrl_.OnMouseButton(20 + 60, 10 + 15, 1, false);
  ASSERT_TRUE(WaitFor([&] { return Opened(host + "/new.html", true); }));
  EXPECT_EQ(ctrl_.GetLocationURL(), site_->Url("/index.html"));  // the first navigation was cancelled
  // A host outside the list is opened without the user's signature.
  ctrl_.ClickElementByText("evil");
  ASSERT_TRUE(WaitFor([&] { return Opened("http://evil.example/steal", false); }));
  // The old scheme: the view shows the signed web address.
  ctrl_.ClickElementByText("旧页");
  ASSERT_TRUE(WaitFor([&] { return ctrl_.GetLocationURL() == host + "/old.html?uid=7&sign=abc"; }))
      << ctrl_.GetLocationURL();
  EXPECT_TRUE(WaitFor([&] { return Rgb(Pixel(150, 100)) == 0x0000FFu; }));
  EXPECT_EQ(ctrl_.PendingLinkCount(), 0u);
}

TEST_F(AdvertView, NavigationsOutsideTheListAreCancelled) {
  LoadIndex();
  ctrl_.ClickElementByText("outside");
  ctrl_.ClickElementByText("app");
  Settle(800);
  EXPECT_EQ(ctrl_.GetLocationURL(), site_->Url("/index.html"));
  EXPECT_EQ(Rgb(Pixel(250, 190)), 0xFF0000u);
  // A link that asks for a window of its own opens in the view, filtered.
  ctrl_.ClickElementByText("outside window");
  Settle(800);
  EXPECT_EQ(ctrl_.GetLocationURL(), site_->Url("/index.html"));
  ctrl_.ClickElementByText("window");
  ASSERT_TRUE(WaitFor([&] { return ctrl_.GetLocationURL() == site_->Url("/second.html"); }));
  LoadIndex();
  ctrl_.ClickElementByText("second");
  ASSERT_TRUE(WaitFor([&] { return ctrl_.GetLocationURL() == site_->Url("/second.html"); }));
  // Our own navigations pass the same filter.
  ctrl_.Navigate("http://localhost:" + std::to_string(site_->Port()) + "/old.html");
  Settle(800);
  EXPECT_EQ(ctrl_.GetLocationURL(), site_->Url("/second.html"));
  // A sub-frame of a host outside the list never loads.
  const std::string outside = "http://localhost:" + std::to_string(site_->Port());
  EXPECT_TRUE(ctrl_.WasCancelled(outside + "/blocked.html"));
  // A redirect to such a host is judged as a navigation of its own.
  ctrl_.Navigate(site_->Url("/redirect?to=" + outside + "/old.html"));
  Settle(800);
  EXPECT_TRUE(ctrl_.WasCancelled(outside + "/old.html"));
  EXPECT_EQ(ctrl_.GetLocationURL().find("localhost"), std::string::npos);
  // With the filter off every host may be shown.
  ctrl_.EnableUrlFilter(0);
  ctrl_.Navigate("http://localhost:" + std::to_string(site_->Port()) + "/old.html");
  EXPECT_TRUE(WaitFor([&] { return ctrl_.GetLocationURL().find("localhost") != std::string::npos; }));
}

TEST_F(AdvertView, APageThatDoesNotLoadShowsTheEnginesErrorPage) {
  const std::string url = "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/ob.htm";
  ctrl_.Navigate(url);
  ASSERT_TRUE(WaitFor([&] { return ctrl_.IsLoadFailed() != 0; }));
  // The error page is drawn (its text on white) and never counts as loaded.
  EXPECT_TRUE(WaitFor([&] {
    for (int i = 0; i < kWidth * kHeight; ++i) {
      if ((ctrl_.GetWebView()->Pixels()[i] & 0xFF) < 0x80) return true;
    }
    return false;
  }));
  Settle(300);
  EXPECT_EQ(ctrl_.IsLoaded(), 0);
}

TEST_F(AdvertView, PostDataAndKeysReachThePage) {
  const char body[] = "a=1&b=x+y&c=%E6%96%B0";
  ctrl_.Navigate(site_->Url("/echo"), 0, nullptr, nullptr, body, 0);
  ASSERT_TRUE(WaitFor([&] { return ctrl_.GetLocationURL() == site_->Url("/echo"); }));
  ASSERT_TRUE(WaitFor([&] { return Script("var e=document.getElementById('body');e?e.textContent:''") != ""; }));
  EXPECT_EQ(Script("document.getElementById('body').textContent"), "a=1&b=x+y&c=%E6%96%B0");
  LoadIndex();
  ctrl_.OnMouseButton(20 + 150, 10 + 50, 1, true);
  ctrl_.OnMouseButton(20 + 150, 10 + 50, 1, false);
  Settle(100);
  ctrl_.OnKey('a', 30, true);
  ctrl_.OnKey('a', 30, false);
  ctrl_.OnKey('b', 48, true);
  ctrl_.OnKey('b', 48, false);
  EXPECT_TRUE(WaitFor([&] { return Script("document.getElementById('t').value") == "ab"; }, 5000));
  // The window's own messages: typed characters (Chinese too) and editing keys.
  ctrl_.OnChar(0x65B0);  // 新
  ctrl_.OnChar('c');
  EXPECT_TRUE(ctrl_.OnVirtualKey(0x08, true));  // Backspace
  ctrl_.OnVirtualKey(0x08, false);
  EXPECT_FALSE(ctrl_.OnVirtualKey('A', true));  // letters come as characters
  EXPECT_TRUE(WaitFor([&] { return Script("document.getElementById('t').value") == "ab\xE6\x96\xB0"; }, 5000))
      << Script("document.getElementById('t').value");
}

}  // namespace
