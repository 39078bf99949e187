// A web view's page in the engine's scene (WPE WebKit off screen, a page of a
// local site on 127.0.0.1, the controls' headless engine): each new frame of
// the page reaches the composed view, the picture follows the control's
// rectangle, and the pointer, wheel and typed characters that reach the picture go
// on to the page.
#include "frame/html_picture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "engine/object_module.h"
#include "frame/html_ctrl.h"
#include "frame/support/local_site.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "ui/support/ui_scene.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSceneW = 320, kSceneH = 240;
// The page's own colours: a blue block on yellow; a press turns the page
// green, a typed 'r' turns the block red.
constexpr uint32_t kBlue = 0x2060C0, kYellow = 0xF0E030, kGreen = 0x10A040, kRed = 0xD02010;

uint32_t Rgb(uint32_t pixel) { return pixel & 0xFFFFFF; }

class HtmlPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(ZORP_BINARY_DIR) / "tests" / ("html_picture_" + std::to_string(getpid()));
    fs::remove_all(root_);
    WriteTextFile((root_ / "page.html").string(),
                  "<html><head><style>html,body{margin:0;height:100%;background:#f0e030}"
                  "#b{position:absolute;left:0;top:0;width:100px;height:60px;background:#2060c0}"
                  "#w{position:absolute;left:0;top:100px;width:100%;height:20px;background:#2060c0}"
                  "#f{position:fixed;left:0;right:0;bottom:0;height:6px;background:#d02010}"
                  "</style></head><body><div id='b'></div><div id='w'></div><div id='f'></div><div style='position:absolute;top:0;width:1px;height:2000px'></div><script>"
                  "document.addEventListener('mousedown',function(){document.body.style.background='#10a040';});"
                  "document.addEventListener('keypress',function(e){if(e.key==='r')"
                  "document.getElementById('b').style.background='#d02010';});"
                  "</script></body></html>");
    site_ = std::make_unique<LocalSite>(root_.string());
    ASSERT_GT(site_->Port(), 0);
    scene_.Objects()->SetCamera(kSceneW / 2.0, kSceneH / 2.0);
    ASSERT_TRUE(ctrl_.Create(0, platform::Rect{0, 0, 10, 10})) << platform::LastWebViewError();
    picture_ = scene_.Add(new CHtmlPicture);
    ASSERT_TRUE(picture_->IsRegistered());
    picture_->Attach(&ctrl_);
    picture_->Place(platform::Rect{40, 30, 240, 180});
    picture_->ShowPage(true);
  }
  void TearDown() override {
    ctrl_.Destroy();
    site_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // The browser engine's events pumped, the scene composed, until done.
  bool WaitFor(const std::function<bool()>& done, uint32_t ms = 20000) {
    const uint32_t start = platform::TickCount();
    for (;;) {
      platform::PumpOnce(5);
      scene_.RunFor(5);
      if (done()) return true;
      if (platform::TickCount() - start > ms) return false;
    }
  }
  uint32_t Shown(int x, int y) {
    const std::vector<uint32_t> px = scene_.Shown();
    return px.empty() ? 0xBAD : Rgb(px[static_cast<size_t>(y) * kSceneW + x]);
  }
  void LoadPage() {
    ctrl_.Navigate(site_->Url("/page.html"));
    ASSERT_TRUE(WaitFor([&] { return Shown(40 + 150, 30 + 80) == kYellow && Shown(40 + 50, 30 + 30) == kBlue; }))
        << std::hex << Shown(40 + 150, 30 + 80) << " " << Shown(40 + 50, 30 + 30) << " view "
        << ctrl_.GetWebView()->Pixels()[80 * 200 + 150] << " picture " << picture_->GetPixels()[80 * 200 + 150]
        << " shown " << picture_->IsShown() << " frames " << picture_->FramesTaken() << " url " << ctrl_.GetLocationURL();
  }
  // An input event as the input module hands it to the picture.
  void Send(int code, int x, int y, uint8_t character = 0) {
    MouseState m;
    m.x = x;
    m.y = y;
    m.character[0] = character;
    EventRecord e;
    picture_->OnEvent(MakeEventRecord(&e, picture_->GetId(), code, 0, reinterpret_cast<std::intptr_t>(&m)));
  }

  fs::path root_;
  std::unique_ptr<LocalSite> site_;
  CHtmlCtrl ctrl_;  // outlives the scene and its picture
  ui_test::UiScene scene_{kSceneW, kSceneH};
  CHtmlPicture* picture_ = nullptr;
};

TEST_F(HtmlPictureTest, NewFramesOfThePageReachTheComposedView) {
  const uint32_t background = Shown(5, 5);
  LoadPage();
  EXPECT_GT(picture_->FramesTaken(), 1u);
  // Only the control's rectangle shows the page.
  EXPECT_EQ(Shown(5, 5), background);
  EXPECT_EQ(Shown(245, 100), background);
  EXPECT_EQ(Shown(40, 30), kBlue) << "the page's top-left pixel on the rectangle's";
  EXPECT_EQ(Shown(39, 30), background);
  // Hidden, the page leaves the scene and takes no input.
  picture_->ShowPage(false);
  ASSERT_TRUE(WaitFor([&] { return Shown(40 + 150, 30 + 80) == background; }));
  EXPECT_FALSE(ctrl_.IsWindowVisible());
  picture_->ShowPage(true);
  ASSERT_TRUE(WaitFor([&] { return Shown(40 + 150, 30 + 80) == kYellow; }));
}

TEST_F(HtmlPictureTest, ThePictureFollowsTheControlsRectangle) {
  LoadPage();
  // Wider and lower: the page lays itself out again at the new width (its
  // full-width bar reaches the new right edge).
  picture_->Place(platform::Rect{10, 50, 310, 230});
  EXPECT_EQ(ctrl_.GetRect().left, 10);
  EXPECT_EQ(ctrl_.GetWebView()->Width(), 300);
  EXPECT_EQ(ctrl_.GetWebView()->Height(), 180);
  EXPECT_EQ(picture_->GetPixelWidth(), 300);
  ASSERT_TRUE(WaitFor([&] { return Shown(10 + 295, 50 + 110) == kBlue && Shown(10 + 50, 50 + 30) == kBlue; }))
      << std::hex << Shown(10 + 295, 50 + 110);
  EXPECT_EQ(Shown(10 + 150, 50 + 80), kYellow);
  // The page's own bottom edge (a strip fixed there) on the rectangle's.
  EXPECT_EQ(Shown(10 + 150, 50 + 179), kRed) << std::hex << Shown(10 + 150, 50 + 179);
  EXPECT_EQ(Shown(10 + 150, 50 + 174), kRed) << std::hex << Shown(10 + 150, 50 + 174);
  EXPECT_EQ(Shown(10 + 150, 50 + 173), kYellow);
}

TEST_F(HtmlPictureTest, PointerAndCharactersGoOnToThePage) {
  LoadPage();
  // A press in the scene's coordinates lands on the page at its own.
  Send(EVENT_MOUSE_MOVE, 40 + 150, 30 + 80);
  Send(EVENT_LBUTTON_DOWN, 40 + 150, 30 + 80);
  Send(EVENT_LBUTTON_UP, 40 + 150, 30 + 80);
  ASSERT_TRUE(WaitFor([&] { return Shown(40 + 150, 30 + 80) == kGreen; })) << std::hex << Shown(40 + 150, 30 + 80);
  Send(EVENT_CHAR, 0, 0, 'r');
  ASSERT_TRUE(WaitFor([&] { return Shown(40 + 50, 30 + 30) == kRed; })) << std::hex << Shown(40 + 50, 30 + 30);
  // The wheel turned towards the player scrolls the page down: the block
  // at the page's top goes up and out of the rectangle.
  for (int i = 0; i < 3; ++i) Send(EVENT_WHEEL_DOWN, 40 + 150, 30 + 80);
  ASSERT_TRUE(WaitFor([&] { return Shown(40 + 50, 30 + 5) != kRed; })) << std::hex << Shown(40 + 50, 30 + 5);
  EXPECT_EQ(Shown(40 + 50, 30 + 5), kGreen) << "the page's background under the scrolled-off block";
}

}  // namespace
