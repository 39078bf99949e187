/*
 * Runs a Python web server as a child process and learns its port from the first line it prints.
 * The constructor makes a pipe, forks and reads the child's standard output up to the line feed;
 * the destructor ends the child. The two free functions need no site: one writes a file, the other
 * asks the kernel for a port number.
 */
#include "local_site.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// http.server's file handler, and a POST that answers with a page showing
// the body it got.
constexpr const char* kServer = R"(
import functools, html, http.server, sys
import urllib.parse
class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path == '/redirect':
            self.send_response(302)
            self.send_header('Location', urllib.parse.parse_qs(url.query)['to'][0])
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        super().do_GET()
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0))).decode('latin-1')
        page = ('<html><body><pre id="body">%s</pre></body></html>' % html.escape(body)).encode()
        self.send_response(200)
        self.send_header('Content-Type', 'text/html')
        self.send_header('Content-Length', str(len(page)))
        self.end_headers()
        self.wfile.write(page)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Handler, directory=sys.argv[1]))
print('Serving HTTP on 127.0.0.1 port %d' % server.server_address[1], flush=True)
server.serve_forever()
)";

}  // namespace

LocalSite::LocalSite(const std::string& folder) {
  int out[2];
  if (pipe(out) != 0) return;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    if (FILE* null = std::fopen("/dev/null", "w")) dup2(fileno(null), 2);
    close(out[0]);
    close(out[1]);
    execlp("python3", "python3", "-u", "-c", kServer, folder.c_str(), static_cast<char*>(nullptr));
    // Reached only when execlp fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent; the pipe then closes without a line and port_ stays 0.
    _exit(127);
  }
  // The parent must drop its write end, or the read below would never see end of file when the
  // child dies before printing.
  close(out[1]);
  if (pid < 0) {
    close(out[0]);
    return;
  }
  pid_ = pid;
  // "Serving HTTP on 127.0.0.1 port 41234 (http://127.0.0.1:41234/) ..."
  std::string line;
  // The read blocks until the child prints, which it does after binding its socket, so a port
  // found here already takes connections.
  char c = 0;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  const size_t at = line.find(" port ");
  // " port " is six characters, so the digits start at at + 6, and atoi stops at the first
  // character that is no digit.
  if (at != std::string::npos) port_ = std::atoi(line.c_str() + at + 6);
}

LocalSite::~LocalSite() {
  // pid_ is still 0 when the pipe or the fork failed, and kill with 0 would signal the test's own
  // process group.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::string LocalSite::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void WriteTextFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The stream is a temporary, closed at the end of this statement, so the text is written out
  // before the function returns.
  std::ofstream(path, std::ios::binary) << text;
}

int UnusedPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  // The port in addr is still 0, which lets the kernel choose a free one; getsockname then tells
  // which.
  if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  close(s);
  return port;
}
