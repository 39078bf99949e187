/*
 * Starts, watches and stops the processes of a desktop test and drives their windows through shell
 * commands. A start merges the run's own variables into the inherited environment, forks, and
 * sends the child's output to a log file. What happens later is learned by polling: WaitUntil
 * repeats a look at a log or at xdotool's output until it succeeds or time runs out. Server, hall
 * and client each have one record of pid and log, and starting one again stops its predecessor
 * first. A StartServer call has to come before StartHall when the hall needs the port.
 */
#include "support/real_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace zorp_test {

std::string Capture(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    // Longer lines arrive in pieces of at most 255 characters and are joined by the append.
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  return out;
}

std::string CaptureLine(const std::string& cmd) {
  std::string out = Capture(cmd);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  // For a missing file this only sets fail bits, so the result is an empty string and nothing is
  // thrown.
  s << in.rdbuf();
  return s.str();
}

bool WaitUntil(const std::function<bool()>& done, int limitMs, int stepMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
  }
  // One last look after the deadline: a limit of 0 still asks once, and a change during the final
  // sleep is not missed. A slow done() is not interrupted, so the call can outlast limitMs.
  return done();
}

bool Xdotool(const std::string& args) {
  const std::string cmd = "xdotool " + args;
  const int status = std::system(cmd.c_str());
  EXPECT_EQ(status, 0) << cmd;
  return status == 0;
}

bool MoveTo(int x, int y) { return Xdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y)); }

bool Click(int x, int y) {
  // One xdotool run does both steps; --sync holds the click back until the pointer has moved.
  return Xdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

bool Type(const std::string& text, int delayMs) {
  // The single quotes keep the shell from expanding characters such as $ or * in the text.
  return Xdotool("type --delay " + std::to_string(delayMs) + " '" + text + "'");
}

bool Key(const std::string& keys) { return Xdotool("key " + keys); }

std::string Geometry(const std::string& window) {
  const std::string g = Capture("xdotool getwindowgeometry --shell " + window + " 2>/dev/null");
  int x = -1, y = -1, w = -1, h = -1;
  // Goes line by line; a sscanf whose prefix does not match leaves its variable alone, so the
  // order of the lines does not matter. "X=10", "Y=20", "WIDTH=800", "HEIGHT=600" give "10 20 800
  // 600", and a value that never appears stays -1.
  for (const char* line = g.c_str(); line && *line; line = std::strchr(line, '\n') ? std::strchr(line, '\n') + 1 : nullptr) {
    std::sscanf(line, "X=%d", &x), std::sscanf(line, "Y=%d", &y);
    std::sscanf(line, "WIDTH=%d", &w), std::sscanf(line, "HEIGHT=%d", &h);
  }
  return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h);
}

namespace {

std::string FirstWindow(const std::string& search, int limitMs) {
  std::string window;
  // Each poll overwrites window, so after a timeout it holds the last, empty answer.
  WaitUntil([&] { return !(window = CaptureLine("xdotool search --onlyvisible " + search + " 2>/dev/null | head -1")).empty(); },
            limitMs, 50);
  return window;
}

}  // namespace

std::string FindVisibleWindow(const std::string& titlePattern, int limitMs) {
  return FirstWindow("--name '" + titlePattern + "'", limitMs);
}

std::string FindVisibleWindowOfSize(const std::string& classPattern, int width, int height, int limitMs) {
  // Compared with the end of Geometry's text. The leading blank makes the width match whole: " 800
  // 600" fits "10 20 800 600" but not "10 20 1800 600".
  const std::string size = " " + std::to_string(width) + " " + std::to_string(height);
  std::string found;
  WaitUntil(
      [&] {
        const std::string ids = Capture("xdotool search --onlyvisible --classname '" + classPattern + "' 2>/dev/null");
        std::istringstream in(ids);
        for (std::string id; std::getline(in, id);) {
          const std::string g = Geometry(id);
          if (!id.empty() && g.size() >= size.size() && g.compare(g.size() - size.size(), size.size(), size) == 0)
            return !(found = id).empty();
        }
        return false;
      },
      limitMs, 50);
  return found;
}

bool AnyVisibleWindow(const std::string& titlePattern) {
  return !Capture("xdotool search --onlyvisible --name '" + titlePattern + "' 2>/dev/null").empty();
}

std::string GameLogIn(const fs::path& home) {
  std::string all;
  // With the error code a home that does not exist yet gives an empty loop instead of an
  // exception. Directory order is unspecified, so the joined logs need not be in order of date.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(home, ec))
    if (e.path().filename().string().rfind("Game2", 0) == 0) all += ReadText(e.path());
  return all;
}

// The rectangle must lie inside the screen, as nothing is checked here. With screenW 100, x 10 and
// y 2, the part's pixel i 1, j 1 comes from index (2 + 1) * 100 + 10 + 1 = 311.
std::vector<uint32_t> Crop(const std::vector<uint32_t>& screen, int screenW, int x, int y, int w, int h) {
  std::vector<uint32_t> part(static_cast<size_t>(w) * h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      part[static_cast<size_t>(j) * w + i] = screen[static_cast<size_t>(y + j) * screenW + x + i];
  return part;
}

// ---- RealProgram -------------------------------------------------------------

RealProgram::RealProgram(const std::string& name)
    : name_(name), root_(fs::path(testing::TempDir()) / (name + "_" + std::to_string(::getpid()))), home_(root_ / "home") {
  std::error_code ec;
  // A folder left by an earlier process with the same name and pid would mix old logs into this
  // run.
  fs::remove_all(root_, ec);
  fs::create_directories(home_);
  // Hall and client meet in a private folder of the run, never the desktop's.
  fs::create_directories(root_ / "run");
  // A runtime directory is expected to be open to its owner only.
  fs::permissions(root_ / "run", fs::perms::owner_all);
  server_.log = root_ / "server.log";
  hall_.log = root_ / "hall.log";
  client_.log = root_ / "client.log";
}

RealProgram::~RealProgram() {
  // Must come before the removal, since running processes still write below root_.
  StopAll();
  if (!testing::Test::HasFailure()) {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
}

void RealProgram::SetHome(const fs::path& home) {
  // Running processes keep the home they were started with, but GameLog() reads the new one from
  // now on.
  home_ = home;
  fs::create_directories(home_);
}

fs::path RealProgram::Artefacts(const std::string& sub) const {
  const fs::path dir = fs::path(ZORP_ARTEFACTS) / name_ / sub;
  fs::create_directories(dir);
  return dir;
}

std::vector<std::string> RealProgram::Environment() const {
  // The sanitizers' leak report belongs to the test, not to processes ended
  // by a signal; no sound card under Xvfb.
  return {"ZORP_HOME=" + home_.string(), "XDG_RUNTIME_DIR=" + (root_ / "run").string(), "ASAN_OPTIONS=detect_leaks=0",
          "SDL_AUDIODRIVER=dummy"};
}

bool RealProgram::Start(Child& child, const std::vector<std::string>& args) {
  // The test runs threads (servers, sinks): everything the child needs is
  // made before the fork, the child only redirects and executes.
  const std::vector<std::string> extra = Environment();
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    // The length includes the '=', so only whole names match: "ZORP_HOME=/old" gives 10 and is
    // replaced, while "ZORP_HOME2=/x" is kept. Dropping the inherited entry leaves no duplicate
    // name for the child to pick from.
    const size_t n = eq ? static_cast<size_t>(eq - *e) + 1 : std::strlen(*e);
    bool replaced = false;
    for (const std::string& x : extra) replaced = replaced || x.compare(0, n, *e, n) == 0;
    if (!replaced) env.emplace_back(*e);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  // These arrays only point into args and env, which must stay unchanged until the fork.
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  // Truncating here, before the child exists, means a later look at the log cannot find lines of
  // an earlier start. The descriptor closes on exec; the copies made by dup2 stay open.
  const int fd = ::open(child.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    ADD_FAILURE() << "cannot write " << child.log;
    return false;
  }
  std::fflush(nullptr);  // the child must not write the parent's buffered lines again
  // Parent and child both call setpgid, so the group exists whichever runs first, and before Stop
  // can signal it.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Its own process group: a stop reaches whatever it started too.
    ::setpgid(0, 0);
    ::dup2(fd, STDOUT_FILENO);
    ::dup2(fd, STDERR_FILENO);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(fd);
  if (pid < 0) {
    ADD_FAILURE() << "cannot start " << args[0];
    return false;
  }
  ::setpgid(pid, pid);
  child.pid = pid;
  // True means the fork worked; a program that cannot be executed shows only as a child that exits
  // with 127.
  return true;
}

void RealProgram::Stop(Child& child) {
  if (child.pid <= 0) return;
  const pid_t pid = child.pid;
  // Cleared first, so a second Stop does nothing and cannot signal a pid that was reused.
  child.pid = -1;
  // A negative pid addresses the whole group; the single process is the fallback when that fails.
  if (::kill(-pid, SIGTERM) != 0) ::kill(pid, SIGTERM);
  // The process itself, then what it started (the hall's client).
  bool gone = WaitUntil([&] { return ::waitpid(pid, nullptr, WNOHANG) != 0; }, 5000, 50);
  // Signal 0 delivers nothing and fails once the group is empty. Both waits have their own 5 s, so
  // a stop may take about 10 s before SIGKILL.
  gone = gone && WaitUntil([&] { return ::kill(-pid, 0) != 0; }, 5000, 50);
  if (!gone) {
    if (::kill(-pid, SIGKILL) != 0) ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
}

int RealProgram::StartServer(const std::vector<std::string>& options, int limitMs) {
  Stop(server_);
  // Port 0 lets the system choose a free one, which is then read from the server's log.
  std::vector<std::string> args = {ZORP_TABLESERVER_PATH, "--port", "0"};
  args.insert(args.end(), options.begin(), options.end());
  if (!Start(server_, args)) return -1;
  int port = -1;
  WaitUntil(
      [&] {
        const std::string log = ServerLog();
        const std::string mark = "listening on 127.0.0.1:";
        const size_t at = log.find(mark);
        return at != std::string::npos && std::sscanf(log.c_str() + at + mark.size(), "%d", &port) == 1;
      },
      limitMs);
  return port;
}

bool RealProgram::StartHall(int port, const std::vector<std::string>& options) {
  // Only hall_ is filled in: the client started by the hall has no pid in client_, so ClientPid(),
  // EndClient() and WaitClientWindow() do not concern it.
  Stop(hall_);
  std::vector<std::string> args = {ZORP_HALL_PATH, "--client", ZORP_CLIENT_PATH, "--port", std::to_string(port)};
  args.insert(args.end(), options.begin(), options.end());
  return Start(hall_, args);
}

bool RealProgram::StartClient(const std::vector<std::string>& options) {
  Stop(client_);
  std::vector<std::string> args = {ZORP_CLIENT_PATH};
  args.insert(args.end(), options.begin(), options.end());
  return Start(client_, args);
}

void RealProgram::EndHall() {
  // The pid is kept and the process not reaped, so a later StopHall() still clears up the hall and
  // its group.
  if (hall_.pid > 0) ::kill(hall_.pid, SIGTERM);
}

void RealProgram::EndClient() {
  if (client_.pid > 0) ::kill(client_.pid, SIGTERM);
}

void RealProgram::StopServer() { Stop(server_); }
void RealProgram::StopHall() { Stop(hall_); }
void RealProgram::StopClient() { Stop(client_); }

void RealProgram::StopAll() {
  // The hall's group includes the client it started. The server goes last, after the processes
  // that may be using it.
  Stop(hall_);
  Stop(client_);
  Stop(server_);
}

std::string RealProgram::Logs() const {
  return "server:\n" + ServerLog() + "\nhall:\n" + HallLog() + "\nclient:\n" + ClientLog();
}

std::string RealProgram::GameLog() const { return GameLogIn(home_); }

bool RealProgram::WaitGameLog(const std::string& line, int limitMs) const {
  // Reads all logs anew at each poll and matches any part of the text, so a line already there
  // from an earlier start in the same home counts too.
  return WaitUntil([&] { return GameLog().find(line) != std::string::npos; }, limitMs);
}

std::string RealProgram::WaitWindow(int limitMs) const { return FindVisibleWindow(kWindowTitle, limitMs); }

std::string RealProgram::WaitClientWindow(int limitMs) const {
  return FirstWindow("--pid " + std::to_string(client_.pid), limitMs);
}

bool RealProgram::WaitWindowGone(int limitMs) const {
  // A window that never appeared counts as gone, so wait for it to come first.
  return WaitUntil([&] { return !AnyVisibleWindow(kWindowTitle); }, limitMs);
}

bool RealProgram::WaitClientWindowGone(int limitMs) const {
  const std::string search = "xdotool search --onlyvisible --pid " + std::to_string(client_.pid) + " 2>/dev/null";
  return WaitUntil([&] { return Capture(search).empty(); }, limitMs);
}

}  // namespace zorp_test
