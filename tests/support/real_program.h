// The real program as the X tests drive it: our table server on a free port,
// the scripted hall that starts the client, or the client alone; the
// client's window, the pointer and the keys through xdotool, screenshots,
// the program's log lines, and one clean stop of every process a test
// started. Each run keeps its files in a folder of its own (kept when the
// test failed) and the pictures a test wants kept under <build>/artefacts/.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zorp_test {

namespace fs = std::filesystem;

// The output of a shell command, empty when it fails.
std::string Capture(const std::string& cmd);
// The same without its trailing line ends and blanks.
std::string CaptureLine(const std::string& cmd);
// A whole file, empty when it cannot be read.
std::string ReadText(const fs::path& file);
// Asks done every stepMs until it holds or limitMs passed; done's last answer.
bool WaitUntil(const std::function<bool()>& done, int limitMs, int stepMs = 100);

// ---- The desktop, through xdotool --------------------------------------------

// Runs "xdotool <args>"; a failing command fails the running test (not
// fatally) and gives false.
bool Xdotool(const std::string& args);
bool MoveTo(int x, int y);
// Moves there and clicks the left button.
bool Click(int x, int y);
// Types the text (no single quotes in it), delayMs between the keys.
bool Type(const std::string& text, int delayMs);
// Presses the keys, xdotool's names ("Return", "shift+1").
bool Key(const std::string& keys);

// "x y w h" of the window as xdotool gives it, "-1 -1 -1 -1" without one.
std::string Geometry(const std::string& window);
// The first visible window whose title matches the pattern, within limitMs;
// empty when none came.
std::string FindVisibleWindow(const std::string& titlePattern, int limitMs);
// The first visible window of the program (its class) with that client
// size, within limitMs; empty when none came. For windows whose titles are
// not ASCII (xdotool matches titles in the C locale).
std::string FindVisibleWindowOfSize(const std::string& classPattern, int width, int height, int limitMs);
// Whether a visible window has a title that matches the pattern.
bool AnyVisibleWindow(const std::string& titlePattern);

// The program's daily logs (Game2*) in that home, as one text.
std::string GameLogIn(const fs::path& home);

// The w x h part at (x, y) of a screen of screenW pixels a row.
std::vector<uint32_t> Crop(const std::vector<uint32_t>& screen, int screenW, int x, int y, int w, int h);

// ---- The processes of one run ------------------------------------------------

class RealProgram {
 public:
  // The client's window title.
  static constexpr const char* kWindowTitle = "^zorp$";

  // name: the run's folder <test temp dir>/<name>_<pid> (logs; home/, the
  // program's ZORP_HOME; run/, where hall and client meet) and its
  // artefacts' folder <build>/artefacts/<name>.
  explicit RealProgram(const std::string& name);
  // Stops every process still running; removes the run's folder unless the
  // test failed.
  ~RealProgram();
  RealProgram(const RealProgram&) = delete;
  RealProgram& operator=(const RealProgram&) = delete;

  const fs::path& Root() const { return root_; }
  const fs::path& Home() const { return home_; }
  // Another home for the hall or client started next (created).
  void SetHome(const fs::path& home);
  // <build>/artefacts/<name>/<sub>, created.
  fs::path Artefacts(const std::string& sub = {}) const;

  // tools/tableserver with these options on a free port; the port it listens
  // on, -1 when it said none within limitMs (ServerLog() tells why). A
  // server still running from before is stopped first.
  int StartServer(const std::vector<std::string>& options, int limitMs = 10000);
  // The scripted hall with "--client <the program> --port <port>" and these
  // options; the hall starts the client.
  bool StartHall(int port, const std::vector<std::string>& options);
  // The client alone (a replay) with these options.
  bool StartClient(const std::vector<std::string>& options);
  pid_t ClientPid() const { return client_.pid; }

  // SIGTERM to the hall alone, as a hall that goes; the client sees it go.
  void EndHall();
  // SIGTERM to the client alone, as a user ending it.
  void EndClient();
  // Each process with all it started: SIGTERM, SIGKILL after 5 s.
  void StopServer();
  void StopHall();
  void StopClient();
  void StopAll();

  std::string ServerLog() const { return ReadText(server_.log); }
  std::string HallLog() const { return ReadText(hall_.log); }
  std::string ClientLog() const { return ReadText(client_.log); }
  // The three, for a failure's message.
  std::string Logs() const;
  // The program's daily logs (Game2*) in its home, as one text.
  std::string GameLog() const;
  // Waits until the daily log holds the line.
  bool WaitGameLog(const std::string& line, int limitMs) const;

  // The program's window, within limitMs; empty when none came.
  std::string WaitWindow(int limitMs = 10000) const;
  // The window of the client started alone.
  std::string WaitClientWindow(int limitMs = 10000) const;
  // Waits until the program shows no window; whether it went.
  bool WaitWindowGone(int limitMs) const;
  bool WaitClientWindowGone(int limitMs) const;

 private:
  struct Child {
    pid_t pid = -1;
    fs::path log;
  };
  bool Start(Child& child, const std::vector<std::string>& args);
  static void Stop(Child& child);
  std::vector<std::string> Environment() const;

  std::string name_;
  fs::path root_, home_;
  Child server_, hall_, client_;
};

}  // namespace zorp_test
