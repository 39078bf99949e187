// The FTP upload of match replays against a small FTP server on loopback:
// passive binary transfer to directory + name, refused logins, the posted
// result, and a password that never reaches the log.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_log.h"
#include "engine/engine_tools.h"
#include "engine/support/test_home.h"
#include "platform/pump.h"

namespace {

// Binds to port 0 so the kernel picks a free port, then reads the chosen one back with
// getsockname. On a bind or listen failure it returns -1 and leaves *port as it was.
int Listen(uint16_t* port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 4) != 0) {
    close(s);
    return -1;
  }
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  *port = ntohs(a.sin_port);
  return s;
}

// One control session at a time; records the commands and the stored bytes.
class FakeFtpServer {
 public:
  // Listening starts before the thread does, so Port() is valid as soon as the constructor
  // returns, and a client may connect before Serve reaches accept.
  explicit FakeFtpServer(std::string password) : password_(std::move(password)) {
    listen_ = Listen(&port_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakeFtpServer() {
    // Set first, so that Serve leaves its loop after a running session instead of accepting
    // another one.
    stop_ = true;
    // Wakes an accept that is blocked in Serve; the join below waits for that thread to return.
    shutdown(listen_, SHUT_RDWR);
    close(listen_);
    thread_.join();
  }
  uint16_t Port() const { return port_; }
  std::vector<std::string> Commands() {
    std::lock_guard<std::mutex> g(m_);
    return commands_;
  }
  std::string Stored() {
    std::lock_guard<std::mutex> g(m_);
    return stored_;
  }

 private:
  static void Say(int c, const std::string& line) {
    const std::string out = line + "\r\n";
    (void)!write(c, out.data(), out.size());
  }
  // Reads one byte at a time so that nothing past the line end is taken from the socket. CR is
  // dropped and LF ends the line. A closed connection gives false, even when part of a line was
  // read.
  static bool ReadLine(int c, std::string& line) {
    line.clear();
    char ch;
    while (read(c, &ch, 1) == 1) {
      if (ch == '\n') return true;
      if (ch != '\r') line += ch;
    }
    return false;
  }
  void Serve() {
    while (!stop_) {
      int c = accept(listen_, nullptr, nullptr);
      if (c < 0) return;
      Session(c);
      close(c);
    }
  }
  void Session(int c) {
    Say(c, "220 ready");
    // The passive listener, -1 until the client asks for one. It belongs to this session and is
    // closed at its end.
    int data = -1;
    std::string line;
    while (ReadLine(c, line)) {
      {
        std::lock_guard<std::mutex> g(m_);
        commands_.push_back(line);
      }
      // Without a space, find gives npos and substr returns the whole line: "CWD replays" splits
      // into "CWD" and "replays", while "PWD" stays whole with an empty argument.
      const std::string verb = line.substr(0, line.find(' '));
      const std::string arg = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
      if (verb == "USER") {
        Say(c, "331 password please");
      } else if (verb == "PASS") {
        // Only the reply depends on the password. No login state is kept, so a STOR after a 530
        // would still be taken; the refused-login test therefore shows that the uploader itself
        // stops.
        Say(c, arg == password_ ? "230 logged in" : "530 login incorrect");
      } else if (verb == "PWD") {
        Say(c, "257 \"/\"");
      } else if (verb == "CWD" || verb == "TYPE") {
        Say(c, verb == "CWD" ? "250 ok" : "200 ok");
      } else if (verb == "EPSV" || verb == "PASV") {
        uint16_t p = 0;
        // Each request gets a new listener on a new port; the previous one is closed first so its
        // descriptor does not leak.
        if (data >= 0) close(data);
        data = Listen(&p);
        // EPSV names the port alone. PASV sends it as two bytes, high one first: port 50000
        // becomes 195,80, since 195 * 256 + 80 = 50000.
        if (verb == "EPSV")
          Say(c, "229 Entering Extended Passive Mode (|||" + std::to_string(p) + "|)");
        else
          Say(c, "227 Entering Passive Mode (127,0,0,1," + std::to_string(p >> 8) + "," + std::to_string(p & 0xFF) + ")");
      } else if (verb == "STOR" && data >= 0) {
        Say(c, "150 send it");
        int d = accept(data, nullptr, nullptr);
        // The transfer has no length field: the client closing the data connection marks the end
        // of the file.
        std::string bytes;
        char buf[4096];
        ssize_t n;
        while (d >= 0 && (n = read(d, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
        if (d >= 0) close(d);
        {
          // Stored before the 226 goes out, so a client that has seen the reply can rely on
          // Stored() holding the whole file. A later upload replaces the bytes.
          std::lock_guard<std::mutex> g(m_);
          stored_ = bytes;
        }
        Say(c, "226 stored");
      } else if (verb == "QUIT") {
        Say(c, "221 bye");
        break;
      } else {
        Say(c, "502 not here");
      }
    }
    if (data >= 0) close(data);
  }

  std::string password_;
  int listen_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  // Started in the constructor body, when the members below are already built, and joined in the
  // destructor before they are destroyed.
  std::thread thread_;
  // Guards commands_ and stored_, which the server thread writes and the test thread copies out.
  std::mutex m_;
  std::vector<std::string> commands_;
  std::string stored_;
};

class FtpUploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = (dir / "match.rep").string();
    // The length is given because the first byte is zero and would end a C string. CR LF and 0x1A
    // are bytes that a text-mode transfer could change.
    content.assign("\x00\x01\r\n\x1A binary", 12);
    std::ofstream(file, std::ios::binary) << content;
  }
  // The block is on the heap because the thread test gives it away; the other tests put it in a
  // unique_ptr.
  FtpUploadBlock* Block(uint16_t port, const char* password) {
    auto* b = new FtpUploadBlock();
    std::snprintf(b->host, sizeof b->host, "127.0.0.1");
    // The trailing slash is deliberate input: the upload test expects the command "CWD replays"
    // without it.
    std::snprintf(b->remoteDir, sizeof b->remoteDir, "replays/");
    std::snprintf(b->remoteName, sizeof b->remoteName, "m1.rep");
    std::snprintf(b->localPath, sizeof b->localPath, "%s", file.c_str());
    std::snprintf(b->user, sizeof b->user, "uploader");
    std::snprintf(b->password, sizeof b->password, "%s", password);
    b->port = port;
    return b;
  }
  std::string ErrorLog() {
    std::ifstream f(ErrorLogPath(platform::Now()), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Declared before dir, which is a reference into it.
  TestHome home{"zorp_ftp_"};
  const std::filesystem::path& dir = home.Path();
  std::string file;
  std::string content;
};

TEST_F(FtpUploadTest, PassiveBinaryUploadToDirectoryAndName) {
  FakeFtpServer server("s3cret");
  std::unique_ptr<FtpUploadBlock> b(Block(server.Port(), "s3cret"));
  EXPECT_EQ(FtpUploadFile(*b), 1);
  EXPECT_EQ(server.Stored(), content) << "the bytes arrive unchanged";
  const std::vector<std::string> cmds = server.Commands();
  auto has = [&](const std::string& c) {
    for (const auto& x : cmds)
      if (x == c) return true;
    return false;
  };
  EXPECT_TRUE(has("TYPE I")) << "binary mode";
  EXPECT_TRUE(has("CWD replays"));
  EXPECT_TRUE(has("STOR m1.rep"));
  EXPECT_TRUE(has("EPSV") || has("PASV")) << "passive mode";
  // rfind with position 0 looks only at the start of the command, so 0 means it begins with PORT.
  for (const auto& x : cmds) EXPECT_NE(x.rfind("PORT", 0), 0u) << "never active mode";
}

TEST_F(FtpUploadTest, RefusedLoginFailsWithoutLoggingThePassword) {
  FakeFtpServer server("right");
  std::unique_ptr<FtpUploadBlock> b(Block(server.Port(), "wrong-pw-123"));
  EXPECT_EQ(FtpUploadFile(*b), 0);
  EXPECT_TRUE(server.Stored().empty());
  const std::string log = ErrorLog();
  // Shows that the failure was logged, so the missing password below is not due to an empty log.
  EXPECT_NE(log.find("FTP upload"), std::string::npos);
  EXPECT_EQ(log.find("wrong-pw-123"), std::string::npos);

  // A missing local file fails before any connection.
  std::unique_ptr<FtpUploadBlock> none(Block(server.Port(), "right"));
  // The password is the right one here, so a refused login cannot be the cause of the failure.
  std::snprintf(none->localPath, sizeof none->localPath, "%s", (dir / "missing").c_str());
  EXPECT_EQ(FtpUploadFile(*none), 0);
}

TEST_F(FtpUploadTest, ThreadPostsTheBlockAndResultToTheWindow) {
  FakeFtpServer server("pw");
  const platform::WindowHandle wnd = platform::AllocateHandle();
  FtpUploadBlock* got = nullptr;
  // Neither 0 nor 1, so a handler that never stored a result would show.
  std::intptr_t result = -1;
  platform::SetMessageProc(wnd, [&](uint32_t m, std::intptr_t w, std::intptr_t l) -> std::intptr_t {
    EXPECT_EQ(m, 0x8123u);
    got = reinterpret_cast<FtpUploadBlock*>(w);
    result = l;
    return 0;
  });
  FtpUploadBlock* b = Block(server.Port(), "pw");
  b->window = wnd;
  b->message = 0x8123;
  std::thread t(FtpUploadThread, b);
  while (!got) platform::PumpOnce(1000);
  // Joined before done is read, so the thread has finished with the block by then.
  t.join();
  EXPECT_EQ(got, b);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(got->done, 1u);
  delete got;  // the window's handler owns it
  platform::RemoveHandle(wnd);

  // A window that has gone: the thread frees the block itself (no leak).
  FtpUploadBlock* orphan = Block(server.Port(), "pw");
  // The handle was removed just above, so the message has no receiver. After the start the test
  // must not touch the block again.
  orphan->window = wnd;
  std::thread(FtpUploadThread, orphan).join();
}

}  // namespace
