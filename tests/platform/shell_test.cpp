// Opening links: only http and https addresses reach the opener, as one
// argument; everything a chat line could use to pass an option or run a
// command is refused before anything starts.
#include "platform/shell.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

// The scheme must open the string, in either case, and a host must follow it. A space, a line
// break or a semicolon anywhere refuses the whole address.
TEST(Shell, OnlyHttpAndHttpsAddressesAreOpenable) {
  const struct {
    const char* url;
    bool ok;
  } cases[] = {
      {"http://example.com/a?b=1", true}, {"HTTPS://example.com", true}, {"https://x", true},
      {"", false}, {"-http://x", false}, {"--help", false}, {"file:///etc/passwd", false},
      {"javascript:alert(1)", false}, {"ftp://x", false}, {"http://", false}, {"http:///x", false},
      {"http://a b", false}, {"http://a\nb", false}, {"http://a;rm -rf", false}, {"www.example.com", false},
      {"iexplore http://x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::IsOpenableUrl(c.url), c.ok) << c.url;
}

TEST(Shell, TheOpenerGetsTheAddressAsOneArgument) {
  const fs::path dir = fs::path(testing::TempDir()) / ("shell_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path opener = dir / "opener.sh", log = dir / "args.txt";
  {
    // The script logs each argument in brackets on its own line, so a split address would show.
    // The inner block closes the stream before the script is run, since a file still open for
    // writing may not execute.
    std::ofstream f(opener);
    f << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" << log.string() << "'\n";
  }
  fs::permissions(opener, fs::perms::owner_all);
  setenv("ZORP_URL_OPENER", opener.c_str(), 1);
  EXPECT_FALSE(platform::OpenUrl("-x http://a"));
  EXPECT_FALSE(platform::OpenUrl("file:///etc/passwd"));
  EXPECT_FALSE(fs::exists(log));
  ASSERT_TRUE(platform::OpenUrl("http://example.com/a$(id)`b`&c=1"));
  std::string got;
  // The opener runs as its own process and may finish after OpenUrl returns, so the log is polled
  // for up to about two seconds.
  for (int i = 0; i < 200 && got.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(log);
    std::getline(in, got);
  }
  // $(id) and the backticks arrive literally, which shows that no shell expanded the address.
  EXPECT_EQ(got, "[http://example.com/a$(id)`b`&c=1]");
  unsetenv("ZORP_URL_OPENER");
  fs::remove_all(dir);
}
