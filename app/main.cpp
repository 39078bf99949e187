// The client program. Started by the hall with its "|"-separated command
// line, it runs the game frame: the hall link, the communication thread and
// the main window with the engine. Given only the engine options below, it
// opens the engine host window alone (the engine's display check).
//
// Options: --seconds S   close the window after S seconds (test runs)
//          --fill RRGGBB the colour the window shows while no scene is drawn
//          --size WxH    the client size (default 800x600)
//          --replay FILE play a replay (.vqrep) without hall or server
//          --replay-step N  open it at record N (-1: the last)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/engine_tools.h"
#include "engine/orbilon_wnd.h"
#include "frame/game_comm_thread.h"
#include "frame/game_frame_wnd.h"
#include "game/main_frame.h"
#include "game/zorp_app.h"
#include "game/zorp_frame.h"
#include "net/qmt_log.h"
#include "platform/paths.h"
#include "platform/pump.h"
#include "platform/text.h"
#include "session/game_app.h"
#include "ui/system_boxes.h"

namespace {

struct Options {
  double seconds = 0;  // 0: until closed
  uint32_t fillRgb = 0x000000;
  int width = 800;
  int height = 600;
  bool ok = true;
  bool engineOnly = false;   // an engine option was given
  bool sizeGiven = false;    // --size: the frame window's size instead of the work area
  std::string commandLine;   // everything else, as the hall passed it
  std::string replayFile;    // --replay
  int replayStep = 0;        // --replay-step
};

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if ((!std::strcmp(a, "--seconds") || !std::strcmp(a, "--fill") || !std::strcmp(a, "--size")) && v) o.engineOnly = true;
    if (std::strcmp(a, "--seconds") == 0 && v) {
      o.seconds = std::strtod(v, nullptr);
      ++i;
    } else if (std::strcmp(a, "--fill") == 0 && v) {
      o.fillRgb = static_cast<uint32_t>(std::strtoul(v, nullptr, 16)) & 0xFFFFFF;
      ++i;
    } else if (std::strcmp(a, "--size") == 0 && v) {
      int w = 0, h = 0;
      if (std::sscanf(v, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 8192 && h <= 8192) {
        o.width = w;
        o.height = h;
        o.sizeGiven = true;
      } else {
        o.ok = false;
      }
      ++i;
    } else if (std::strcmp(a, "--replay") == 0 && v) {
      o.replayFile = v;
      ++i;
    } else if (std::strcmp(a, "--replay-step") == 0 && v) {
      char* end = nullptr;
      const long n = std::strtol(v, &end, 10);
      if (!end || *end || n < -1 || n > 1000000) o.ok = false;
      o.replayStep = static_cast<int>(n);
      ++i;
    } else {
      // Anything else is the hall's command line.
      if (!o.commandLine.empty()) o.commandLine += ' ';
      o.commandLine += a;
    }
  }
  if (!o.commandLine.empty() || !o.replayFile.empty()) o.engineOnly = false;
  if (!(o.seconds >= 0 && o.seconds < 1e6)) o.ok = false;
  return o;
}

// The program's main window: closing it ends the message loop.
class MainWindow : public COrbilonWnd {
 public:
  ~MainWindow() override { DestroyWindow(); }
  void OnDestroy() override {
    COrbilonWnd::OnDestroy();
    platform::PostQuit(0);
  }
};

// The game frame's application as this program has it so far: four chairs,
// questions and errors in desktop boxes.
class CClientApp : public CZorpApp {
 public:
  // The window's engine owns the frame once it runs it.
  GameFrameLink* CreateGameFrame() override { return (new CZorpFrame(*this))->Link(); }
  bool AskQuestion(const std::string& text) override {
    QmtLog("question: %s", text.c_str());
    return platform::AskYesNo(nullptr, "zorp", platform::GbkToUtf8(text));
  }
  void ShowErrorBox(const std::string& text) override {
    QmtLog("error: %s", text.c_str());
    platform::ShowMessageBox(nullptr, "zorp", platform::GbkToUtf8(text), platform::BoxKind::Error);
  }
  void ShowInfoBox(const std::string& text) override {
    QmtLog("notice: %s", text.c_str());
    platform::ShowMessageBox(nullptr, "zorp", platform::GbkToUtf8(text), platform::BoxKind::Info);
  }
};

int RunClient(const Options& opt) {
  // The frame's boxes are the UI layer's, as in the engine's own window.
  InstallSystemBoxes();
  CClientApp app;
  app.SetMainWndClass([&opt](CGameApp& a) {
    auto wnd = std::make_unique<CMainFrame>(a);
    if (opt.sizeGiven) wnd->SetInitialSize(opt.width, opt.height);
    return wnd;
  });
  app.SetCommThreadClass([](CGameApp& a) { return std::make_unique<CGameCommThread>(a); });
  app.SetCommandLine(opt.commandLine);
  if (!opt.replayFile.empty()) {
    // Offline: no hall, no server; the table view opens the file.
    app.SetReplayMode(1);
    app.replayFile = opt.replayFile;
    app.replayStep = opt.replayStep;
  }
  int rc = 1;
  // The game's start-up creates the main window itself.
  if (app.InitInstance()) {
    const platform::WindowHandle timer = platform::AllocateHandle();
    if (opt.seconds > 0) {
      platform::SetTimer(timer, 1, static_cast<uint32_t>(opt.seconds * 1000), [&app](platform::WindowHandle h, uint32_t id) {
        platform::KillTimer(h, id);
        if (app.GetMainWnd()) app.GetMainWnd()->PostClose();
      });
    }
    rc = platform::RunMessageLoop();
    platform::RemoveHandle(timer);
  }
  app.ExitInstance();
  app.DestroyMainWnd();
  SetMainWindow(nullptr);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  QmtLogInit("Game", 0xA001D);
  QmtLog("zorp start, %d argument(s)", argc - 1);
  std::printf("zorp: log in %s\n", QmtLogDirectory().c_str());
  const Options opt = ParseOptions(argc, argv);
  if (!opt.ok) {
    std::fprintf(stderr, "zorp: bad option value\n");
    QmtLogTerm();
    return 2;
  }

  int rc = 0;
  if (!opt.engineOnly) {
    rc = RunClient(opt);
  } else {
    MainWindow wnd;
    const platform::Rect rect{0, 0, opt.width, opt.height};
    if (!wnd.Create("Zorp", kWindowVisible | kWindowCaption, 0, rect, nullptr)) {
      std::fprintf(stderr, "zorp: no window: %s\n", platform::LastWindowError().c_str());
      QmtLog("zorp: no window: %s", platform::LastWindowError().c_str());
      rc = 1;
    } else {
      SetMainWindow(wnd.GetWindow());
      // The colour is given as RRGGBB; the engine takes COLORREF (0x00BBGGRR).
      const uint32_t c = opt.fillRgb;
      wnd.SetBackgroundColor(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
      InstallSystemBoxes();
      wnd.StartEngine(nullptr, nullptr);
      const platform::WindowHandle app = platform::AllocateHandle();
      if (opt.seconds > 0) {
        platform::SetTimer(app, 1, static_cast<uint32_t>(opt.seconds * 1000), [&wnd](platform::WindowHandle h, uint32_t id) {
          platform::KillTimer(h, id);
          wnd.DestroyWindow();
        });
      }
      rc = platform::RunMessageLoop();
      platform::RemoveHandle(app);
      SetMainWindow(nullptr);
      std::printf("zorp: %llu engine frames\n", static_cast<unsigned long long>(wnd.GetFrameCount()));
    }
  }
  platform::ShutdownDesktop();
  QmtLog("zorp end");
  QmtLogTerm();
  return rc;
}
