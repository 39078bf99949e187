// The controls in a real host window under an X server (xvfb-run, see
// ui.cmake): xdotool hovers, presses and releases a button inside and
// outside, drags a scroll bar's thumb, presses its track and arrow and turns
// the wheel, drags and presses a slider, picks a menu entry, presses Enter on
// a focused button, and answers message boxes by click and by countdown.
// Screenshots must equal both the engine's composed picture and the golden
// pictures in tests/fixtures/ui/ (ZORP_UPDATE_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/canvas_object.h"
#include "engine/input_module.h"
#include "engine/object_module.h"
#include "engine/orbilon_wnd.h"
#include "engine/page_object.h"
#include "engine/paint_module.h"
#include "engine/resource_module.h"
#include "engine/support/x11_screen.h"
#include "platform/clock.h"
#include "platform/png_file.h"
#include "platform/pump.h"
#include "ui/button_object.h"
#include "ui/menu_item_object.h"
#include "ui/menu_object.h"
#include "ui/message_box_object.h"
#include "ui/scroll_bar_object.h"
#include "ui/slider_object.h"
#include "ui/support/x11_golden.h"
#include "ui/system_boxes.h"
#include "ui/text_button_object.h"
#include "ui/ui_events.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr int kButtonClick = 100, kEnterClick = 101, kMenuFirst = 201, kOk = 301, kCancel = 302;
// Colours of the scene, COLORREF.
constexpr uint32_t kFelt = 0x3A6B1E, kGold = 0x3AA9D4, kIvory = 0xD0EBF5;

// The root page: owner of the scroll bar and the slider, input listener for
// the wheel, receiver of every click; it scrolls the bar as an owner does.
class Host : public CPageObject {
 public:
  CScrollBarObject* bar = nullptr;
  std::vector<int> codes;
  double sliderValue = -1;
  int Count(int code) const {
    int n = 0;
    for (int c : codes) n += c == code;
    return n;
  }
  int OnEvent(const EventRecord* rec) override {
    codes.push_back(rec->code);
    const auto scrollBy = [&](double d) {
      const double p = std::clamp(bar->GetPosition() + d, 0.0, bar->GetTotal() - bar->GetPage());
      bar->SetRange(p, bar->GetPage(), bar->GetTotal(), -1);
    };
    switch (rec->code) {
      case EVENT_SCROLL_UP: scrollBy(-bar->GetLineStep()); return 1;
      case EVENT_SCROLL_DOWN: scrollBy(bar->GetLineStep()); return 1;
      case EVENT_WHEEL_UP: scrollBy(-bar->GetLineStep()); return 1;
      case EVENT_WHEEL_DOWN: scrollBy(bar->GetLineStep()); return 1;
      case EVENT_SLIDER_POS: sliderValue = *reinterpret_cast<const double*>(rec->param1); return 1;
      default: return CPageObject::OnEvent(rec);
    }
  }
};

using ui_test::PumpFor;
using ui_test::PumpUntil;
using ui_test::Xdotool;

class ControlsX11 : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!display || !*display || (driver && std::string(driver) != "x11")) GTEST_SKIP() << "no X display";
    dir_ = fs::path(testing::TempDir()) / ("controls_x11_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    setenv("ZORP_HOME", dir_.c_str(), 1);
    InstallSystemBoxes();
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void ExpectPicture(COrbilonWnd& wnd, const std::string& golden) {
    ui_test::ExpectWindowPicture(wnd, dir_, golden, kWidth, kHeight);
  }

  fs::path dir_;
};

TEST_F(ControlsX11, PlayerDrivesEveryControl) {
  COrbilonWnd wnd;
  ASSERT_TRUE(wnd.Create("controls test", kWindowVisible, 0, platform::Rect{0, 0, kWidth, kHeight}, nullptr));
  auto* host = new Host;
  wnd.StartEngine(host, nullptr);
  GameCore* core = wnd.GetCore();
  auto* resources = dynamic_cast<ResourceModule*>(core->GetModule(MODULE_RESOURCE));
  auto* objects = dynamic_cast<ObjectModule*>(core->GetModule(MODULE_OBJECT));
  ASSERT_NE(resources, nullptr);
  ASSERT_NE(objects, nullptr);
  ASSERT_GT(resources->LoadPack((std::string(ZORP_BINARY_DIR) + "/app/skins/common.obr").c_str()), 0);
  host->SetGlobalInt(PROP_MSGBOX_BACK_COLOR, static_cast<int>(kFelt));
  host->SetGlobalInt(PROP_MSGBOX_BORDER_COLOR, static_cast<int>(kGold));
  host->SetGlobalInt(PROP_MSGBOX_TEXT_COLOR, static_cast<int>(kIvory));
  host->SetGlobalInt(PROP_MSGBOX_BUTTON_COLORKEY, 0xFF00FF);
  const auto picture = [&](const char* name) {
    ImageInfo info;
    host->GetImageInfo(&info, name, 0);
    EXPECT_NE(info.record, nullptr) << name;
    return info;
  };

  CanvasObject* felt = host->CreateCanvas(kWidth, kHeight, kFelt);
  felt->Clear();
  felt->MoveTo(kWidth / 2, kHeight / 2);
  felt->Show();
  felt->Update();

  EventRecord e;
  auto* button = new CButtonObject;  // 10..90 x 15..45
  host->AddObject(button);
  const ImageInfo ok = picture("btn_ok");
  button->Create(&ok, MakeEventRecord(&e, host->GetId(), kButtonClick, 0, 0), 0, OBJ_PIXEL_HIT);
  button->MoveTo(50, 30);
  button->Show();
  button->Update();

  auto* enter = new CButtonObject;  // 10..90 x 55..85
  host->AddObject(enter);
  const ImageInfo start = picture("btn_start");
  enter->Create(&start, MakeEventRecord(&e, host->GetId(), kEnterClick, 0, 0), BUTTON_FOCUSABLE, 0);
  enter->MoveTo(50, 70);
  enter->Show();
  enter->Update();

  auto* bar = new CScrollBarObject;  // track 292..308 x 45..195, arrows above and below
  host->AddObject(bar);
  host->bar = bar;
  bar->Create(host->GetId(), 16, 150, 1, 0);
  bar->SetTrackImage(picture("scroll_track_v"));
  bar->SetThumbImage(picture("scroll_thumb_v"));
  bar->MoveTo(300, 120);
  bar->Show();
  bar->CreateUpButton(picture("scroll_up"));
  bar->CreateDownButton(picture("scroll_down"));
  bar->SetPatternImage(picture("scroll_grip"));
  bar->SetRange(0, 10, 100, 10);
  bar->Update();
  // The wheel reaches the listener.
  host->SubscribeSelf(EVENT_WHEEL_UP);
  host->SubscribeSelf(EVENT_WHEEL_DOWN);
  host->SetInputListener(host->GetId());

  auto* slider = new CSliderObject;  // bar 40..240 x 214..226, fill from 42
  host->AddObject(slider);
  slider->Create(picture("hslider_bar"), picture("hslider_fill"), 0);
  slider->MoveTo(140, 220);
  slider->Show();
  slider->SetThumbImage(picture("slider_thumb"), host->GetId());
  slider->EnableDrag(1);
  slider->Update();

  auto* menu = new CMenuObject;  // 84 x 58 at (170, 80): 128..212 x 51..109
  host->AddObject(menu);
  menu->Create(80, 18, 12, kIvory);
  menu->MoveTo(170, 80);
  menu->Show();
  for (const char* text : {"查看资料", "加为好友", "离开牌桌"}) {
    const int code = kMenuFirst + static_cast<int>(host->codes.size());
    menu->AddItem(text, MakeEventRecord(&e, host->GetId(), code, 0, 0), 0x10243A);
    host->codes.push_back(0);
  }
  host->codes.clear();
  menu->Update();

  for (int i = 0; i < 20; ++i) platform::PumpOnce(10);
  int sx = 0, sy = 0;
  wnd.GetWindow()->ClientToScreen(sx, sy);
  const auto at = [&](int x, int y) { return std::to_string(sx + x) + " " + std::to_string(sy + y); };
  const auto rest = [&] { Xdotool("mousemove --sync " + at(110, 160)); };

  // Button: hover, press, release outside (no click), click inside.
  Xdotool("mousemove --sync " + at(5, 235));
  Xdotool("mousemove --sync " + at(50, 30));
  ASSERT_TRUE(PumpUntil([&] { return button->GetFrame() == CButtonObject::kFrameHover; }));
  ExpectPicture(wnd, "controls_hover");
  Xdotool("mousedown 1");
  ASSERT_TRUE(PumpUntil([&] { return button->GetFrame() == CButtonObject::kFramePressed; }));
  Xdotool("mousemove --sync " + at(60, 32));
  Xdotool("mousemove --sync " + at(150, 30));
  Xdotool("mouseup 1");
  ASSERT_TRUE(PumpUntil([&] { return button->GetFrame() == CButtonObject::kFrameNormal; }));
  PumpFor(200);
  EXPECT_EQ(host->Count(kButtonClick), 0) << "released outside";
  Xdotool("mousemove --sync " + at(50, 30));
  Xdotool("click 1");
  ASSERT_TRUE(PumpUntil([&] { return host->Count(kButtonClick) == 1; }));
  EXPECT_EQ(button->GetFrame(), CButtonObject::kFrameHover);

  // Enter on the focused button.
  Xdotool("mousemove --sync " + at(50, 70));
  Xdotool("click 1");
  ASSERT_TRUE(PumpUntil([&] { return host->Count(kEnterClick) == 1; }));
  Xdotool("key Return");
  ASSERT_TRUE(PumpUntil([&] { return host->Count(kEnterClick) == 2; }));

  // Scroll bar: drag the thumb 45 pixels down, press the track, the arrow and the wheel.
  const int thumbY = static_cast<int>(bar->GetThumb()->GetY());
  Xdotool("mousemove --sync " + at(300, thumbY));
  Xdotool("mousedown 1");
  for (int d = 5; d <= 45; d += 5) Xdotool("mousemove --sync " + at(300, thumbY + d));
  Xdotool("mouseup 1");
  // The thumb starts 1 pixel below the track's top: 46 + 45 - 45 of 135 pixels.
  const double dragged = 46 * 90.0 / 135;
  ASSERT_TRUE(PumpUntil([&] { return std::abs(bar->GetPosition() - dragged) < 1e-6; }))
      << bar->GetPosition() << " thumb at " << bar->GetThumb()->GetY() << " from " << thumbY;
  EXPECT_GE(host->Count(EVENT_SCROLL), 1);
  Xdotool("mousemove --sync " + at(300, 180));
  Xdotool("click 1");
  ASSERT_TRUE(PumpUntil([&] { return bar->GetPosition() == 90; })) << bar->GetPosition();
  Xdotool("mousemove --sync " + at(300, 37));
  Xdotool("click 1");
  ASSERT_TRUE(PumpUntil([&] { return bar->GetPosition() == 80; })) << "up arrow: " << bar->GetPosition() << " codes " << testing::PrintToString(host->codes)
      << " button at " << bar->GetFirstButton()->GetX() << "," << bar->GetFirstButton()->GetY() << " frame "
      << bar->GetFirstButton()->GetFrame();
  Xdotool("click 4");
  ASSERT_TRUE(PumpUntil([&] { return bar->GetPosition() == 70; })) << "wheel: " << bar->GetPosition();

  // Slider: drag the thumb half-way, then press the bar.
  Xdotool("mousemove --sync " + at(42, 220));
  Xdotool("mousedown 1");
  for (int d = 14; d <= 98; d += 14) Xdotool("mousemove --sync " + at(42 + d, 220));
  Xdotool("mouseup 1");
  ASSERT_TRUE(PumpUntil([&] { return slider->GetValue() >= 0.49; })) << slider->GetValue();
  EXPECT_NEAR(slider->GetValue(), 0.5, 1e-9);
  Xdotool("mousemove --sync " + at(189, 220));
  Xdotool("click 1");
  ASSERT_TRUE(PumpUntil([&] { return host->sliderValue == 147.0 / 196; })) << host->sliderValue;

  // Menu: pick the second entry; a press elsewhere takes the focus and hides it.
  Xdotool("mousemove --sync " + at(170, 80));
  ASSERT_TRUE(PumpUntil([&] { return menu->ItemAt(1)->GetSurface()->Style().weight == 700; })) << "bold on hover";
  Xdotool("click 1");
  ASSERT_TRUE(PumpUntil([&] { return host->Count(kMenuFirst + 1) == 1; }));
  rest();
  ExpectPicture(wnd, "controls_used");
  Xdotool("click 1");
  ASSERT_TRUE(PumpUntil([&] { return !menu->IsShown(); }));

  // A message box answered with a click on OK.
  EventRecord okEvent, cancelEvent;
  MakeEventRecord(&okEvent, host->GetId(), kOk, 0, 0);
  MakeEventRecord(&cancelEvent, host->GetId(), kCancel, 0, 0);
  ASSERT_NE(host->ShowMessageBox("确定要离开牌桌吗？", &okEvent, &cancelEvent, 0), 0u);
  CMessageBoxObject* box = nullptr;
  for (SceneObject* o : objects->GetDrawList())
    if (auto* b = dynamic_cast<CMessageBoxObject*>(o->GetParent())) box = b;
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return box->GetAlpha() == 1.0; }));
  ExpectPicture(wnd, "controls_msgbox");
  const int boxId = box->GetId();
  const int okX = static_cast<int>(box->GetOkButton()->GetX()), okY = static_cast<int>(box->GetOkButton()->GetY());
  Xdotool("mousemove --sync " + at(okX, okY));
  Xdotool("click 1");
  ASSERT_TRUE(PumpUntil([&] { return host->Count(kOk) == 1; }));
  ASSERT_TRUE(PumpUntil([&] { return objects->GetObject(boxId) == nullptr; })) << "faded out and removed";
  EXPECT_EQ(host->Count(kCancel), 0);

  // A message box answered by its countdown, once.
  rest();
  ASSERT_NE(host->ShowMessageBox("等待其他玩家", &okEvent, &cancelEvent, 2), 0u);
  ASSERT_TRUE(PumpUntil([&] { return host->Count(kCancel) == 1; }, 8000));
  PumpFor(1500);
  EXPECT_EQ(host->Count(kCancel), 1);
  EXPECT_EQ(host->Count(kOk), 1);
}

}  // namespace
