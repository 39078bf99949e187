/*
 * Finds installed proxy programs, writes configurations for them and runs them as child processes
 * until their port accepts connections. Each Start function looks up its programs, then hands
 * StartOnFreePort a callback that fills a RunningProxy with files and processes; a text returned
 * by the callback ends the attempts, an empty one leads to a wait on the last process. When a
 * RunningProxy is destroyed its processes go before its folder, because members are destroyed in
 * reverse order. Failures to start come back as text in error.
 */
#include "net/support/proxy_daemons.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "net/support/proxy_fake.h"

extern char** environ;

namespace proxytest {
namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "zorp-proxy-XXXXXX").string();
  // mkdtemp fills in the X's in place, so the pattern is the real path only after the call. On
  // failure path_ stays empty, which must be checked before Write is used.
  if (mkdtemp(pattern.data())) path_ = pattern;
  // Daemons that drop to "nobody" still write their logs here.
  if (!path_.empty()) chmod(path_.c_str(), 0777);
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) fs::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& content, unsigned mode) const {
  const std::string path = path_ + "/" + name;
  {
    // The inner block closes the stream, so the content is flushed before a program is given the
    // path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
  }
  // The mode is set explicitly because the one a new file gets from the stream depends on the
  // umask.
  chmod(path.c_str(), mode);
  return path;
}

std::string FindProgram(const std::string& name) {
  std::string dirs = getenv("PATH") ? getenv("PATH") : "";
  // The system folders come last, so PATH wins; they are added because daemons often live in sbin
  // folders that an ordinary user's PATH leaves out.
  dirs += ":/usr/sbin:/sbin:/usr/bin:/bin";
  std::stringstream ss(dirs);
  std::string dir;
  while (std::getline(ss, dir, ':')) {
    // With PATH unset the list starts with a colon, so its first entry is empty and is skipped
    // here.
    if (dir.empty()) continue;
    const std::string path = dir + "/" + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

// Needs a non-empty argv whose first word is a path, since posix_spawn does not search PATH. When
// the spawn fails pid_ stays -1 and Started() is false.
Daemon::Daemon(const std::vector<std::string>& argv, const std::string& logPath) : logPath_(logPath) {
  std::vector<char*> args;
  // The pointers borrow the strings in argv, which outlive the spawn call.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // The actions run in the order they were added, so descriptor 2 copies 1 after that has been
  // opened on the log.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
}

// Asks with SIGTERM, then polls 300 times at 10 ms, about 3 seconds, before using SIGKILL, which a
// process cannot ignore. Both ways out after the signal reap the child, so no zombie remains.
Daemon::~Daemon() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  for (int i = 0; i < 300; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

// This changes state: an ended child is reaped here and pid_ becomes -1, so later calls and the
// destructor do not touch an id that the system may have given to another process. The exit status
// is dropped.
bool Daemon::Running() {
  if (pid_ <= 0) return false;
  if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

bool Daemon::WaitListening(uint16_t port, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    // Ends the wait early when the process has quit, for instance because it could not bind its
    // port.
    if (!Running()) return false;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The probe is a real connection that is closed at once, so the server sees one client that
    // sends nothing before the test's own.
    const bool up = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    close(fd);
    if (up) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string Daemon::Log() const {
  std::ifstream in(logPath_, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs a short command to its end; true when it exits with 0.
bool RunToEnd(const std::vector<std::string>& argv, const std::string& logPath) {
  Daemon child(argv, logPath);
  if (!child.Started()) return false;
  // Up to 3000 rounds of 5 ms, about 15 seconds; a child still running after that counts as failed
  // and is stopped by the Daemon destructor.
  for (int i = 0; i < 3000 && child.Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return !child.Running() && child.Log().find("error") == std::string::npos;
}

// Starts what build(dir, port) describes and waits for it on the port; a few
// tries, since a free port may be taken between the choice and the bind.
template <typename Build>
RunningProxy StartOnFreePort(const std::string& what, Build build) {
  RunningProxy proxy;
  for (int attempt = 0; attempt < 3; ++attempt) {
    proxy = RunningProxy{};
    proxy.dir = std::make_unique<TempDir>();
    if (proxy.dir->Path().empty()) {
      proxy.error = what + ": no temporary folder";
      return proxy;
    }
    proxy.port = UnusedPort();
    // A text from build ends the attempts at once; only a port that does not come up is tried
    // again, with a new folder and a new port.
    proxy.error = build(proxy);
    if (!proxy.error.empty()) return proxy;
    // Only the last process is awaited, so it has to be the one serving proxy.port. A process
    // started before it, such as sshd, must be awaited inside build.
    if (!proxy.processes.empty() && proxy.processes.back()->WaitListening(proxy.port)) return proxy;
    // The log is copied into the text now, because the next round drops the folder that holds it.
    proxy.error = what + " did not come up on port " + std::to_string(proxy.port) + ":\n" +
                  (proxy.processes.empty() ? "" : proxy.processes.back()->Log());
  }
  return proxy;
}

std::string Missing(const std::string& program) {
  return program + " is not installed (the proxy tests need it; scripts/deps installs it)";
}

}  // namespace

RunningProxy StartDanted(const std::string& user, const std::string& password) {
  const std::string danted = FindProgram("danted");
  if (danted.empty()) return RunningProxy{Missing("danted"), 0, nullptr, {}};
  const bool root = geteuid() == 0;
  return StartOnFreePort("danted", [&](RunningProxy& p) -> std::string {
    const std::string dir = p.dir->Path();
    std::string conf = "logoutput: " + dir + "/danted.log\n"
                       "internal: 127.0.0.1 port = " + std::to_string(p.port) + "\n"
                       "external: 127.0.0.1\n"
                       "clientmethod: none\n"
                       "socksmethod: " + std::string(user.empty() ? "none" : "username") + "\n";
    // Switching users takes root, so these lines are left out in an ordinary user's run.
    if (root) conf += "user.privileged: root\nuser.unprivileged: nobody\n";
    conf += "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
            "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 command: connect }\n";
    const std::string confPath = p.dir->Write("danted.conf", conf);
    const std::string log = dir + "/danted.out";
    if (user.empty()) {
      p.processes.push_back(std::make_unique<Daemon>(std::vector<std::string>{danted, "-f", confPath, "-N", "1"}, log));
      return "";
    }
    // danted checks users against the system's password files. The test's
    // user lives only in copies of them, mounted over the real ones in a
    // mount namespace of danted's own.
    if (!root) return "danted with a login needs root (a private mount namespace over /etc/shadow)";
    const std::string unshare = FindProgram("unshare");
    const std::string openssl = FindProgram("openssl");
    if (unshare.empty()) return Missing("unshare");
    if (openssl.empty()) return Missing("openssl");
    const std::string hashLog = dir + "/hash.out";
    // Passing the password in a file keeps it out of openssl's argument list, which other users
    // can see in the process table.
    const std::string passFile = p.dir->Write("pass.txt", password + "\n", 0600);
    if (!RunToEnd({openssl, "passwd", "-6", "-in", passFile}, hashLog)) return "openssl passwd failed";
    // The output ends in a newline, which would split the shadow entry into two lines.
    std::string hash = ReadFile(hashLog);
    while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\r')) hash.pop_back();
    // The new user is appended to the real entries, so names the configuration refers to, such as
    // root and nobody, still resolve. The x in the second field points to the shadow file for the
    // hash.
    const std::string passwdPath =
        p.dir->Write("passwd", ReadFile("/etc/passwd") + user + ":x:64999:65534::/nonexistent:/usr/sbin/nologin\n");
    const std::string shadowPath =
        p.dir->Write("shadow", ReadFile("/etc/shadow") + user + ":" + hash + ":20000:0:99999:7:::\n", 0600);
    // The mounts exist only in the namespace made by unshare -m and vanish with it. The && chain
    // keeps danted from starting without its files, and exec lets it take over the shell's process
    // id, so the Daemon signals danted itself.
    const std::string script = "mount --bind '" + passwdPath + "' /etc/passwd && mount --bind '" + shadowPath +
                               "' /etc/shadow && exec '" + danted + "' -f '" + confPath + "' -N 1";
    p.processes.push_back(std::make_unique<Daemon>(std::vector<std::string>{unshare, "-m", "--", "/bin/sh", "-c", script}, log));
    return "";
  });
}

RunningProxy StartMicrosocks(const std::string& user, const std::string& password) {
  const std::string microsocks = FindProgram("microsocks");
  if (microsocks.empty()) return RunningProxy{Missing("microsocks"), 0, nullptr, {}};
  return StartOnFreePort("microsocks", [&](RunningProxy& p) -> std::string {
    // All settings go on the command line, so the folder holds nothing but the output log.
    p.processes.push_back(std::make_unique<Daemon>(
        std::vector<std::string>{microsocks, "-i", "127.0.0.1", "-p", std::to_string(p.port), "-u", user, "-P", password},
        p.dir->Path() + "/microsocks.out"));
    return "";
  });
}

RunningProxy StartTinyproxy(const std::string& user, const std::string& password) {
  const std::string tinyproxy = FindProgram("tinyproxy");
  if (tinyproxy.empty()) return RunningProxy{Missing("tinyproxy"), 0, nullptr, {}};
  return StartOnFreePort("tinyproxy", [&](RunningProxy& p) -> std::string {
    const std::string dir = p.dir->Path();
    std::string conf = "Port " + std::to_string(p.port) + "\n"
                       "Listen 127.0.0.1\n"
                       "Timeout 60\n"
                       "Allow 127.0.0.1\n"
                       "MaxClients 20\n"
                       "BasicAuth " + user + " " + password + "\n"
                       "LogFile \"" + dir + "/tinyproxy.log\"\n"
                       "LogLevel Info\n";
    if (geteuid() == 0) conf += "User nobody\nGroup nogroup\n";
    const std::string confPath = p.dir->Write("tinyproxy.conf", conf);
    // With -d tinyproxy stays in the foreground. If it detached, the Daemon would see its child
    // exit and WaitListening would give up.
    p.processes.push_back(
        std::make_unique<Daemon>(std::vector<std::string>{tinyproxy, "-d", "-c", confPath}, dir + "/tinyproxy.out"));
    return "";
  });
}

RunningProxy StartSshSocks() {
  const std::string sshd = FindProgram("sshd");
  const std::string ssh = FindProgram("ssh");
  const std::string keygen = FindProgram("ssh-keygen");
  if (sshd.empty()) return RunningProxy{Missing("sshd"), 0, nullptr, {}};
  if (ssh.empty()) return RunningProxy{Missing("ssh"), 0, nullptr, {}};
  if (keygen.empty()) return RunningProxy{Missing("ssh-keygen"), 0, nullptr, {}};
  const passwd* me = getpwuid(geteuid());
  if (!me) return RunningProxy{"no user name for this process", 0, nullptr, {}};
  const std::string userName = me->pw_name;
  // sshd refuses to start without its privilege-separation folder.
  if (geteuid() == 0) mkdir("/run/sshd", 0755);
  return StartOnFreePort("ssh -D", [&](RunningProxy& p) -> std::string {
    const std::string dir = p.dir->Path();
    // One pair identifies the server, the other logs the client in; the empty passphrase lets both
    // be used without a prompt.
    for (const char* key : {"host_key", "client_key"}) {
      if (!RunToEnd({keygen, "-q", "-t", "ed25519", "-N", "", "-f", dir + "/" + key}, dir + "/keygen.out"))
        return "ssh-keygen failed";
    }
    p.dir->Write("authorized_keys", ReadFile(dir + "/client_key.pub"), 0600);
    const uint16_t sshPort = UnusedPort();
    // StrictModes is off because TempDir makes the folder writable for everyone, and sshd would
    // otherwise refuse the authorized_keys file in it. With passwords off, the client key is the
    // way in.
    const std::string conf = "Port " + std::to_string(sshPort) + "\n"
                             "ListenAddress 127.0.0.1\n"
                             "HostKey " + dir + "/host_key\n"
                             "PidFile " + dir + "/sshd.pid\n"
                             "AuthorizedKeysFile " + dir + "/authorized_keys\n"
                             "StrictModes no\n"
                             "PasswordAuthentication no\n"
                             "KbdInteractiveAuthentication no\n"
                             "UsePAM no\n"
                             "PermitRootLogin prohibit-password\n"
                             "AllowTcpForwarding yes\n";
    const std::string confPath = p.dir->Write("sshd_config", conf);
    p.processes.push_back(
        std::make_unique<Daemon>(std::vector<std::string>{sshd, "-D", "-e", "-f", confPath}, dir + "/sshd.out"));
    // ssh tries to connect only once by default, so sshd must already be accepting when it starts.
    if (!p.processes.back()->WaitListening(sshPort)) return "sshd did not come up:\n" + p.processes.back()->Log();
    // ExitOnForwardFailure makes ssh quit when the -D port is taken, so WaitListening fails
    // quickly and another port is tried. BatchMode prevents prompts that nobody would answer, and
    // /dev/null as configuration keeps the user's own ssh settings out. The host key is new on
    // each attempt, so there is no known key to compare it with.
    p.processes.push_back(std::make_unique<Daemon>(
        std::vector<std::string>{ssh, "-N", "-F", "/dev/null", "-D", "127.0.0.1:" + std::to_string(p.port), "-p",
                                 std::to_string(sshPort), "-i", dir + "/client_key", "-o", "BatchMode=yes", "-o",
                                 "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o",
                                 "ExitOnForwardFailure=yes", "-o", "LogLevel=ERROR", userName + "@127.0.0.1"},
        dir + "/ssh.out"));
    return "";
  });
}

}  // namespace proxytest
