// The side bar as a player meets it: the real program, started by the
// scripted hall against a table server of the test (xvfb-run, see
// side_x11.cmake), driven with xdotool on its 1024 x 720 window. A face
// picked from the face panel reaches the other player and shows in the own
// chat as its picture; silver is taken from the safe box with the server's
// one-use protection code (a wrong result is refused and nothing moves) and
// saved back after the confirmation. Then the amount inputs in a real host
// window take a table of typed key sequences: letters, Shift+digit, signs
// and blanks are refused, the maximum length holds, and the values out of
// range or beyond 32 bits read as no amount. The advert tab shows a page of
// a local site of the test, fitted to the bar, and takes the player's click.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas_object.h"
#include "engine/orbilon_wnd.h"
#include "engine/page_object.h"
#include "engine/resource_module.h"
#include "engine/support/x11_screen.h"
#include "frame/amount_text.h"
#include "frame/digit_combo_box.h"
#include "frame/digit_input_box.h"
#include "frame/domain_list.h"
#include "frame/input_history_list.h"
#include "frame/support/game_server.h"
#include "frame/support/local_site.h"
#include "frame/support/table_peer.h"
#include "platform/pump.h"
#include "platform/window.h"
#include "ui/button_object.h"
#include "ui/menu_item_object.h"
#include "support/real_program.h"
#include "ui/support/x11_golden.h"

namespace fs = std::filesystem;

namespace {

using ui_test::PumpFor;
using ui_test::PumpUntil;
using ui_test::Xdotool;

constexpr int32_t kHallUser = 1001;  // the scripted hall's user
constexpr int32_t kProtection = 1234;
constexpr int32_t kStartBalance = 50000;

// Where the player clicks in the 1024 x 720 window: the side bar's system
// buttons, the face panel above them, the quick-deposit menu, and the
// dialogs centred in the window.
struct Point {
  int x, y;
};
constexpr Point kFaceButton{793, 669}, kSafeBoxButton{922, 669};
constexpr Point kFaceCell{700, 460};  // column 2, row 2 of the first page
// The face panel: ten columns by eight rows of 36-pixel cells.
constexpr int kPanelLeft = 610, kPanelTop = 370, kPanelWidth = 360, kPanelHeight = 288;
constexpr Point kSafeBoxItem{900, 643};
constexpr Point kTakeButton{408, 432}, kSaveButton{522, 432};
constexpr Point kDepositOk{464, 438};
constexpr Point kKeyInput{606, 405}, kKeyOk{432, 461};
constexpr Point kNoticeOk{512, 404}, kConfirmOk{466, 404};
// The chat lines under the welcome text.
constexpr int kChatLeft = 776, kChatTop = 405, kChatWidth = 238, kChatHeight = 60;

void Click(Point p) {
  Xdotool("mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y));
  ::usleep(150000);
  Xdotool("click 1");
  ::usleep(600000);
}

void Type(const std::string& text) {
  Xdotool("type --delay 40 '" + text + "'");
  ::usleep(300000);
}

bool WaitFor(const std::function<bool()>& done, int tenths = 100) { return zorp_test::WaitUntil(done, tenths * 100); }

// The pixels of a part of the screen.
std::vector<uint32_t> Shot(const fs::path& dir, const char* name, int x, int y, int w, int h) {
  const fs::path file = dir / (std::string(name) + ".png");
  std::vector<uint32_t> pixels;
  EXPECT_TRUE(zorp_test::GrabScreen(x, y, w, h, file.string(), pixels)) << file;
  return pixels;
}

size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  size_t n = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
  return n;
}

class SideBarX11 : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display";
    run_ = std::make_unique<zorp_test::RealProgram>("side_bar_x11");
    home_ = run_->Root();
  }
  void TearDown() override {
    if (!window_.empty()) {
      // The window's close button; the hall ends with the client.
      Xdotool("mousemove --sync 1009 13");
      ::usleep(200000);
      Xdotool("click 1");
      run_->WaitWindowGone(5000);
    }
    run_.reset();
  }
  // The program, started by the hall, with its window up.
  void StartProgram(int port) {
    ASSERT_TRUE(run_->StartHall(port, {"--timeout", "60"}));
    window_ = run_->WaitWindow(10000);
    ASSERT_FALSE(window_.empty()) << run_->HallLog();
    // The game data, the welcome line and the safe box's button.
    ::usleep(2500000);
  }
  std::unique_ptr<zorp_test::RealProgram> run_;
  fs::path home_;
  std::string window_;
};

#if defined(ZORP_REAL_PROGRAM)
// The advert bar in the 1024 x 720 window: its first tab, then the page over
// the score table's place down to the divider that lies over the bar's
// lowest rows.
constexpr Point kAdvertTab{817, 38};
constexpr int kPageLeft = 777, kPageTop = 50, kPageWidth = 242, kPageHeight = 134;
// The test page's colours (0xRRGGBB).
constexpr uint32_t kPageYellow = 0xF0E030, kPageBlue = 0x2060C0, kPageRed = 0xD02010, kPageGreen = 0x10A040;

bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 24) return false;
  return true;
}

size_t CountNear(const std::vector<uint32_t>& px, uint32_t colour) {
  size_t n = 0;
  for (uint32_t p : px) n += Near(p, colour);
  return n;
}

TEST_F(SideBarX11, TheAdvertPageShowsInTheBarAndTakesTheClick) {
  // The page: a blue block in the top-left corner, a line of dark text, a
  // red strip along the bottom across the whole width, on yellow; a press
  // turns the yellow green.
  const fs::path site = home_ / "site";
  WriteTextFile((site / "advert.html").string(),
                "<html><head><style>html,body{margin:0;height:100%;background:#f0e030;overflow:hidden}"
                "#b{position:absolute;left:0;top:0;width:60px;height:40px;background:#2060c0}"
                "#t{position:absolute;left:70px;top:8px;font:bold 16px sans-serif;color:#000}"
                "#f{position:fixed;left:0;right:0;bottom:0;height:6px;background:#d02010}"
                "</style></head><body><div id='b'></div><div id='t'>ZORP ADVERT</div><div id='f'></div>"
                "<script>document.addEventListener('mousedown',function(){"
                "document.body.style.background='#10a040';});</script></body></html>");
  LocalSite local(site.string());
  ASSERT_GT(local.Port(), 0);
  // The advert address and a domain list that lets our site's host open,
  // in the program's own folder.
  const fs::path home = run_->Home();
  std::ofstream(home / "hqlr.ini") << "[SYSTEM]\nExePath=" << (home / "hall.bin").string() << "\n";
  fs::create_directories(home / "Share/advert");
  ASSERT_TRUE(WriteDomainList((home / "Share/advert/domain.dat").string(), DefaultDomainListKey(), {"127.0.0.1"}));
  // The advert comes back by itself only after a minute: the hover brings it.
  std::ofstream(home / "zorp.ini") << "[ADVERT]\nWWW3=" << local.Url("/advert.html")
                                   << "\n[GAMESET]\nAdvertACSencond=60\n";
  GameServerFixture server;
  ASSERT_TRUE(server.Started());
  StartProgram(server.Port());
  const std::vector<uint32_t> table = Shot(home_, "advert_score", kPageLeft, kPageTop, kPageWidth, kPageHeight);
  EXPECT_LT(CountNear(table, kPageYellow), 20u) << "the bar starts on the score table";
  // Over the advert tab: the page, fitted to the bar.
  Xdotool("mousemove --sync " + std::to_string(kAdvertTab.x) + " " + std::to_string(kAdvertTab.y));
  std::vector<uint32_t> page;
  const auto at = [&](int x, int y) { return page[static_cast<size_t>(y) * kPageWidth + x]; };
  EXPECT_TRUE(WaitFor([&] {
    page = Shot(home_, "advert_page", kPageLeft, kPageTop, kPageWidth, kPageHeight);
    return page.size() == static_cast<size_t>(kPageWidth) * kPageHeight && CountNear(page, kPageYellow) > 10000;
  }, 100)) << "the page in the bar";
  ASSERT_EQ(page.size(), static_cast<size_t>(kPageWidth) * kPageHeight);
  EXPECT_TRUE(Near(at(30, 20), kPageBlue)) << std::hex << at(30, 20);
  // The page's own bottom strip across the whole bar: the view has the
  // bar's width and height.
  for (int x : {0, kPageWidth / 2, kPageWidth - 1})
    EXPECT_TRUE(Near(at(x, kPageHeight - 1), kPageRed)) << x << " " << std::hex << at(x, kPageHeight - 1);
  EXPECT_TRUE(Near(at(kPageWidth / 2, kPageHeight - 8), kPageYellow)) << std::hex << at(kPageWidth / 2, kPageHeight - 8);
  size_t ink = 0;
  for (int y = 6; y < 30; ++y)
    for (int x = 70; x < 200; ++x) ink += (at(x, y) & 0xFF) < 0x60 && ((at(x, y) >> 16) & 0xFF) < 0x60;
  EXPECT_GT(ink, 100u) << "the page's text";
  // A click into the page reaches it.
  Click({kPageLeft + 150, kPageTop + 60});
  EXPECT_TRUE(WaitFor([&] {
    page = Shot(home_, "advert_clicked", kPageLeft, kPageTop, kPageWidth, kPageHeight);
    return CountNear(page, kPageGreen) > 10000;
  }, 50)) << "the press went on to the page";
}

TEST_F(SideBarX11, APickedFaceReachesThePeerAndShowsInTheChat) {
  GameServerFixture server;
  ASSERT_TRUE(server.Started());
  TablePeer peer;
  std::string text;
  ASSERT_TRUE(peer.Join(server.Port(), &text)) << text;
  StartProgram(server.Port());
  const std::vector<uint32_t> before = Shot(home_, "chat_before", kChatLeft, kChatTop, kChatWidth, kChatHeight);
  Click(kFaceButton);
  // The mouse over a face of the left columns: the face plays in a preview
  // box on the panel's right, one cell in from its top-right corner.
  const std::vector<uint32_t> open = Shot(home_, "panel_open", kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight);
  Xdotool("mousemove --sync " + std::to_string(kFaceCell.x) + " " + std::to_string(kFaceCell.y));
  ::usleep(800000);
  const std::vector<uint32_t> hovered =
      Shot(home_, "panel_hovered", kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight);
  size_t right = 0, left = 0;
  for (size_t i = 0; i < std::min(open.size(), hovered.size()); ++i) {
    if ((open[i] & 0xFFFFFF) == (hovered[i] & 0xFFFFFF)) continue;
    const bool inRight = static_cast<int>(i % kPanelWidth) >= kPanelWidth - 80;
    ++(inRight ? right : left);
  }
  EXPECT_GT(right, 1200u) << "the preview's 48-pixel face at the right";
  EXPECT_LT(left, right / 4) << "only the hover frame changes elsewhere";
  Click(kFaceCell);
  // The line is the face's code: '#' and two double-byte characters.
  std::string heard;
  ASSERT_TRUE(WaitFor([&] {
    for (const std::string& line : peer.ChatLines())
      if (line.size() == 5 && line[0] == '#' && static_cast<unsigned char>(line[1]) >= 0x81) heard = line;
    return !heard.empty();
  })) << "the other player hears the picked face";
  ::usleep(800000);
  // The panel closed and the face's picture (a 48-pixel face, not its five
  // bytes of text) stands in the own chat.
  const std::vector<uint32_t> closed = Shot(home_, "panel_closed", 610, 368, 160, 100);
  const std::vector<uint32_t> after = Shot(home_, "chat_after", kChatLeft, kChatTop, kChatWidth, kChatHeight);
  EXPECT_GT(Differing(before, after), 600u) << "the face's picture in the chat";
  size_t felt = 0;
  for (uint32_t p : closed) felt += ((p >> 8) & 0xFF) > ((p >> 16) & 0xFF) + 40;  // green felt, not the white grid
  EXPECT_GT(felt, closed.size() / 2) << "the face panel closed";
  peer.Leave();
}

TEST_F(SideBarX11, SilverTakenWithTheServersCodeAndSavedBack) {
  GameServerFixture server(7, 2, kProtection);
  ASSERT_TRUE(server.Started());
  StartProgram(server.Port());
  ASSERT_EQ(server.SafeBoxBalance(kHallUser), kStartBalance);
  // The quick-deposit menu, its "保 险 箱" and the safe box's take button.
  Click(kSafeBoxButton);
  Click(kSafeBoxItem);
  Click(kTakeButton);
  // A wrong calculation result: the server refuses it, nothing moves.
  Type("300");
  Click(kDepositOk);
  ASSERT_TRUE(WaitFor([&] { return server.ExpectedKey(kHallUser) >= 0; })) << "no code was issued";
  const int32_t right = server.ExpectedKey(kHallUser);
  Click(kKeyInput);
  Type(std::to_string(right == 1 ? 2 : 1));
  Click(kKeyOk);
  EXPECT_TRUE(WaitFor([&] { return server.ExpectedKey(kHallUser) < 0; })) << "the refused code is used up";
  EXPECT_EQ(server.SafeBoxBalance(kHallUser), kStartBalance) << "a wrong result takes nothing";
  Click(kNoticeOk);
  // Again, with the result the new code asks for: 300 come out.
  Click(kTakeButton);
  Click(kDepositOk);  // the input keeps its 300
  ASSERT_TRUE(WaitFor([&] { return server.ExpectedKey(kHallUser) >= 0; })) << "no new code was issued";
  const int32_t key = server.ExpectedKey(kHallUser);
  Click(kKeyInput);
  Type(std::to_string(key));
  Click(kKeyOk);
  ASSERT_TRUE(WaitFor([&] { return server.SafeBoxBalance(kHallUser) == kStartBalance - 300; }, 50))
      << server.SafeBoxBalance(kHallUser);
  // The notice's OK closes the safe box; it opens again with its new balance.
  Click(kNoticeOk);
  Click(kSafeBoxButton);
  Click(kSafeBoxItem);
  const std::vector<uint32_t> box = Shot(home_, "safe_box", 312, 220, 400, 300);
  EXPECT_FALSE(box.empty());
  // Saving 100 asks first; its OK sends the request.
  Click(kSaveButton);
  Type("100");
  Click(kDepositOk);
  EXPECT_EQ(server.SafeBoxBalance(kHallUser), kStartBalance - 300) << "nothing is saved before the confirmation";
  Click(kConfirmOk);
  EXPECT_TRUE(WaitFor([&] { return server.SafeBoxBalance(kHallUser) == kStartBalance - 200; }, 50))
      << server.SafeBoxBalance(kHallUser);
  Click(kNoticeOk);
}
#endif

// ---- The amount inputs in a real host window --------------------------------

constexpr int kWidth = 320, kHeight = 240;

class AmountInputX11 : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!display || !*display || (driver && std::string(driver) != "x11")) GTEST_SKIP() << "no X display";
    dir_ = fs::path(testing::TempDir()) / ("amount_input_x11_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    setenv("ZORP_HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

struct KeyCase {
  const char* keys;      // xdotool key names, typed one by one
  const char* shown;     // what the input holds then
  int64_t amount;        // its value as an amount, -1 for none
  int64_t keyResult;     // as a calculation result (11-digit input), -1 for none
};

TEST_F(AmountInputX11, TypedKeySequences) {
  COrbilonWnd wnd;
  ASSERT_TRUE(wnd.Create("amount test", kWindowVisible, 0, platform::Rect{0, 0, kWidth, kHeight}, nullptr));
  auto* host = new CPageObject;
  wnd.StartEngine(host, nullptr);
  auto* resources = dynamic_cast<ResourceModule*>(wnd.GetCore()->GetModule(MODULE_RESOURCE));
  ASSERT_NE(resources, nullptr);
  for (const char* pack : {"/app/skins/common.obr", "/app/skins/side.obr"})
    ASSERT_GT(resources->LoadPack((std::string(ZORP_BINARY_DIR) + pack).c_str()), 0) << pack;
  CanvasObject* felt = host->CreateCanvas(kWidth, kHeight, 0x3A6B1E);
  felt->Clear();
  felt->MoveTo(kWidth / 2, kHeight / 2);
  felt->Show();
  felt->Update();
  auto* amount = new CDigitComboBox;  // the save and take dialogs' input
  host->AddObject(amount);
  amount->SetWidth(100);
  amount->SetMaxLength(8);
  amount->MoveTo(80, 40);
  amount->Show();
  amount->Update();
  auto* result = new CDigitInputBox;  // the key-result dialog's input
  host->AddObject(result);
  result->SetWidth(120);
  result->SetMaxLength(11);
  result->MoveTo(220, 40);
  result->Show();
  result->Update();
  for (int i = 0; i < 20; ++i) platform::PumpOnce(10);
  int sx = 0, sy = 0;
  wnd.GetWindow()->ClientToScreen(sx, sy);
  const auto at = [&](int x, int y) { return std::to_string(sx + x) + " " + std::to_string(sy + y); };

  const KeyCase cases[] = {
      {"1 2 3", "123", 123, 123},
      {"a b c", "", -1, -1},                                  // letters
      {"shift+1 shift+2 shift+3", "", -1, -1},                // '!', '@', '#': digit keys with Shift
      {"1 shift+5 0", "10", 10, 10},
      {"minus 5 plus", "5", 5, 5},                            // signs
      {"space 4 period 2 comma", "42", 42, 42},               // blanks and separators
      {"0", "0", -1, -1},                                     // below the range
      {"0 0 7", "007", 7, 7},
      {"9 9 9 9 9 9 9 9", "99999999", 99999999, 99999999},   // the largest amount
      {"1 2 3 4 5 6 7 8 9", "12345678", 12345678, 123456789},  // the ninth digit: amounts stop at eight
      {"2 1 4 7 4 8 3 6 4 7", "21474836", 21474836, 2147483647},
      {"2 1 4 7 4 8 3 6 4 8", "21474836", 21474836, -1},      // one past 32 bits
      {"9 9 9 9 9 9 9 9 9 9 9 9", "99999999", 99999999, -1},  // eleven digits held, beyond 32 bits
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.keys);
    for (int which = 0; which < 2; ++which) {
      CDigitInputBox* box = which == 0 ? static_cast<CDigitInputBox*>(amount) : result;
      box->Clear();
      Xdotool("mousemove --sync " + at(which == 0 ? 70 : 220, 40));
      Xdotool("click 1");
      PumpFor(150);
      std::string keys = c.keys;
      for (size_t start = 0; start < keys.size();) {
        size_t end = keys.find(' ', start);
        if (end == std::string::npos) end = keys.size();
        Xdotool("key " + keys.substr(start, end - start));
        PumpFor(40);
        start = end + 1;
      }
      PumpFor(200);
      const std::string text = box->GetText();
      if (which == 0) {
        EXPECT_EQ(text, c.shown);
        const auto v = ParseAmount(text);
        EXPECT_EQ(v ? *v : -1, c.amount);
      } else {
        // The result input holds up to eleven digits.
        const auto v = ParseKeyResult(text);
        EXPECT_EQ(v ? *v : -1, c.keyResult) << text;
      }
    }
  }

  // The drop-down list keeps the last six amounts; a pick replaces the text.
  for (int v = 1; v <= 7; ++v) amount->AddHistory(std::to_string(v * 100));
  ASSERT_EQ(amount->History().size(), 6u);
  EXPECT_EQ(amount->History().front(), "200");
  amount->Clear();
  CButtonObject* drop = amount->GetButton();
  ASSERT_NE(drop, nullptr);
  Xdotool("mousemove --sync " + at(static_cast<int>(drop->GetX()), static_cast<int>(drop->GetY())));
  Xdotool("click 1");
  ASSERT_TRUE(PumpUntil([&] { return amount->GetList()->IsShown() != 0; }));
  CMenuItemObject* last = amount->GetList()->ItemAt(5);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->GetText(), "700");
  EXPECT_EQ(amount->GetList()->FindItem("100"), nullptr);
  Xdotool("mousemove --sync " + at(static_cast<int>(last->GetX()), static_cast<int>(last->GetY())));
  PumpFor(150);
  Xdotool("click 1");
  ASSERT_TRUE(PumpUntil([&] { return amount->GetText() == "700"; })) << amount->GetText();
  EXPECT_FALSE(amount->GetList()->IsShown());
}

}  // namespace
