// The rich-text view and edit box in a real host window under an X server
// (xvfb-run, see ui.cmake), as a player meets them: a chat view of 1,000
// lines kept at its end and scrolled with the wheel, ASCII typed into the
// edit box with xdotool, Chinese pasted from the desktop's clipboard
// (xclip owns it, in UTF-8), a mouse selection copied back to the desktop,
// and Enter submitting the line. Screenshots must equal the engine's
// picture and the golden pictures in tests/fixtures/ui/.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/canvas_object.h"
#include "engine/orbilon_wnd.h"
#include "engine/page_object.h"
#include "engine/resource_module.h"
#include "platform/pump.h"
#include "platform/window.h"
#include "ui/rich_edit_object.h"
#include "ui/rich_text_object.h"
#include "ui/support/x11_golden.h"

namespace fs = std::filesystem;

namespace {

using ui_test::PumpFor;
using ui_test::PumpUntil;
using ui_test::Xdotool;

constexpr int kWidth = 320, kHeight = 240;
constexpr int kSubmit = 777;
constexpr uint32_t kFelt = 0x3A6B1E;
constexpr uint32_t kChatStyle = kDefaultRichTextStyle | RTS_SCROLL_BARS | RTS_KEEP_IN_VIEW | RTS_SELECT | RTS_LINKS;

// The root page: receives the submitted lines (they are its to free).
class Host : public CPageObject {
 public:
  std::vector<std::string> submitted;
  int OnEvent(const EventRecord* rec) override {
    if (rec->code == kSubmit) {
      submitted.emplace_back(reinterpret_cast<const char*>(rec->param1));
      std::free(reinterpret_cast<char*>(rec->param1));
      return 1;
    }
    return CPageObject::OnEvent(rec);
  }
};

std::string PlainText(CRichEditObject* box) {
  char* text = box->GetPlainText();
  std::string s(text ? text : "");
  std::free(text);
  return s;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class RichTextX11 : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!display || !*display || (driver && std::string(driver) != "x11")) GTEST_SKIP() << "no X display";
    dir_ = fs::path(testing::TempDir()) / ("rich_text_x11_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    setenv("ZORP_HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(RichTextX11, PlayerTypesPastesSelectsCopiesSubmitsAndScrolls) {
  COrbilonWnd wnd;
  ASSERT_TRUE(wnd.Create("rich text test", kWindowVisible, 0, platform::Rect{0, 0, kWidth, kHeight}, nullptr));
  auto* host = new Host;
  wnd.StartEngine(host, nullptr);
  auto* resources = dynamic_cast<ResourceModule*>(wnd.GetCore()->GetModule(MODULE_RESOURCE));
  ASSERT_NE(resources, nullptr);
  ASSERT_GT(resources->LoadPack((std::string(ZORP_BINARY_DIR) + "/app/skins/common.obr").c_str()), 0);

  CanvasObject* felt = host->CreateCanvas(kWidth, kHeight, kFelt);
  felt->Clear();
  felt->MoveTo(kWidth / 2, kHeight / 2);
  felt->Show();
  felt->Update();

  auto* chat = new CRichTextObject;  // 10..310 x 10..150
  host->AddObject(chat);
  chat->Create(300, 140, kChatStyle, 0);
  chat->MoveTo(160, 80);
  chat->Show();
  chat->SetFontSize(12);
  for (int i = 1; i <= 1000; ++i) {
    const std::string line = "第" + std::to_string(i) + "行 line <c=255>red<> and <e=b>bold<>\n";
    chat->AppendText(line.c_str());
  }
  chat->Update();

  auto* box = new CRichEditObject;  // 10..310 x 190..210
  host->AddObject(box);
  box->Create(300, 20, RTS_HORIZONTAL | RTS_HISTORY);
  box->MoveTo(160, 200);
  box->Show();
  box->SetSubmitEvent(host->GetId(), kSubmit, 0);
  box->Update();

  for (int i = 0; i < 20; ++i) platform::PumpOnce(10);
  int sx = 0, sy = 0;
  wnd.GetWindow()->ClientToScreen(sx, sy);
  const auto at = [&](int x, int y) { return std::to_string(sx + x) + " " + std::to_string(sy + y); };

  // The view keeps its end in view, with its scroll bar.
  EXPECT_EQ(chat->GetLineCount(), 1000);
  EXPECT_TRUE(chat->IsVScrollBarShown());
  const int end = chat->GetTopInset() + chat->GetContentHeight() - chat->GetTextAreaHeight();
  EXPECT_EQ(chat->GetScrollY(), end);
  ui_test::ExpectWindowPicture(wnd, dir_, "rich_view_end", kWidth, kHeight);

  // A click gives the view the focus; the wheel scrolls it up.
  Xdotool("mousemove --sync " + at(100, 60));
  Xdotool("click 1");
  PumpFor(200);
  for (int i = 0; i < 3; ++i) Xdotool("click 4");
  ASSERT_TRUE(PumpUntil([&] { return chat->GetScrollY() < end; }));
  PumpFor(300);
  ui_test::ExpectWindowPicture(wnd, dir_, "rich_view_scrolled", kWidth, kHeight);

  // Typing into the edit box.
  Xdotool("mousemove --sync " + at(100, 200));
  Xdotool("click 1");
  PumpFor(200);
  Xdotool("type --delay 40 hello");
  ASSERT_TRUE(PumpUntil([&] { return PlainText(box) == "hello"; })) << PlainText(box);

  // Chinese from the desktop's clipboard, in UTF-8, pasted with Ctrl+V.
  ASSERT_EQ(std::system("printf '\xe4\xbd\xa0\xe5\xa5\xbd' | xclip -selection clipboard"), 0);
  PumpFor(200);
  Xdotool("key ctrl+v");
  const std::string typed = std::string("hello") + "你好";
  ASSERT_TRUE(PumpUntil([&] { return PlainText(box) == typed; })) << PlainText(box);
  EXPECT_TRUE(box->IsCaretShown());
  box->HideCaret();  // the blink would make the picture depend on the moment
  ui_test::ExpectWindowPicture(wnd, dir_, "rich_edit_typed", kWidth, kHeight);

  // A mouse selection over "hello", copied to the desktop with Ctrl+C.
  CanvasObject* text = box->GetTextSurface();
  const RichNode* h = box->FirstNode();
  const RichNode* o = box->NodeAtIndex(4);
  ASSERT_NE(o, nullptr);
  const int y = static_cast<int>(text->GetTop()) + h->y + h->height / 2;
  const int x0 = static_cast<int>(text->GetLeft()) + h->x + 1;
  const int x1 = static_cast<int>(text->GetLeft()) + o->x + o->width - 1;
  Xdotool("mousemove --sync " + at(x0, y));
  Xdotool("mousedown 1");
  PumpFor(100);
  for (int x = x0 + 4; x < x1; x += 4) Xdotool("mousemove --sync " + at(x, y));
  Xdotool("mousemove --sync " + at(x1, y));
  PumpFor(100);
  Xdotool("mouseup 1");
  ASSERT_TRUE(PumpUntil([&] { return box->HasSelection(); }));
  PumpFor(200);
  EXPECT_EQ(box->SelectedText(), "hello");
  ui_test::ExpectWindowPicture(wnd, dir_, "rich_edit_selected", kWidth, kHeight);
  Xdotool("key ctrl+c");
  PumpFor(300);
  // The program owns the clipboard now: xclip asks it while the loop runs.
  const fs::path copied = dir_ / "copied.txt";
  ASSERT_EQ(std::system(("xclip -o -selection clipboard > '" + copied.string() + "' 2>/dev/null &").c_str()), 0);
  ASSERT_TRUE(PumpUntil([&] { return ReadFile(copied) == "hello"; }, 5000)) << ReadFile(copied);

  // Enter submits the whole line to the host and keeps it in the history.
  Xdotool("key Return");
  ASSERT_TRUE(PumpUntil([&] { return !host->submitted.empty(); }));
  EXPECT_EQ(host->submitted[0], typed);
  EXPECT_EQ(box->History().size(), 1u);
}

}  // namespace
