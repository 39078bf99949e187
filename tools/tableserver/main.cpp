// tableserver: one table of this game on 127.0.0.1 for the client to play
// against, robots in the chairs nobody takes.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "net/qmt_key.h"
#include "tableserver/table_server.h"

namespace {

const char kUsage[] =
    "usage: tableserver [--port N] [--seed N] [--robots N] [--delay MS] [--bouts N]\n"
    "                   [--key HEX] [--table N] [--minor N]\n"
    "Plays one table of the game on 127.0.0.1; robots fill the chairs nobody takes.\n"
    "  --port N     port to listen on (0, the default: a free one, printed)\n"
    "  --seed N     seed of the shuffles (1)\n"
    "  --robots N   robot chairs, 0 to 4 (3); the others wait for players\n"
    "  --delay MS   how long a robot thinks before each move (800)\n"
    "  --bouts N    bouts to play before stopping; 0 plays on (0)\n"
    "  --key HEX    packet key, 32 to 256 hex digits (the built-in key)\n"
    "  --table N    the table's number (1)\n"
    "  --minor N    the minor version the client must have (0; the game is 1.1)\n";

std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }

bool Number(const char* text, long long low, long long high, long long* out) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 0);
  if (!end || *end || v < low || v > high) return false;
  *out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  tableserver::ServerOptions o;
  o.game.robotDelayMs = 800;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "tableserver: %s needs a value\n%s", a.c_str(), kUsage);
      return 64;
    }
    const char* v = argv[++i];
    long long n = 0;
    bool ok = true;
    if (a == "--port") ok = Number(v, 0, 65535, &n), o.port = static_cast<int>(n);
    else if (a == "--seed") ok = Number(v, 0, INT64_MAX, &n), o.game.seed = static_cast<uint64_t>(n);
    else if (a == "--robots") ok = Number(v, 0, 4, &n), o.game.robots = static_cast<int>(n);
    else if (a == "--delay") ok = Number(v, 0, 60000, &n), o.game.robotDelayMs = static_cast<int>(n);
    else if (a == "--bouts") ok = Number(v, 0, 1000000, &n), o.game.bouts = static_cast<int>(n);
    else if (a == "--key") ok = QmtParseKeyHex(v, o.key);
    else if (a == "--table") ok = Number(v, 0, 100000, &n), o.game.tableNumber = static_cast<int>(n);
    else if (a == "--minor") ok = Number(v, 0, 1000, &n), o.game.versionMinor = static_cast<int>(n);
    else ok = false;
    if (!ok) {
      std::fprintf(stderr, "tableserver: bad argument %s %s\n%s", a.c_str(), v, kUsage);
      return 64;
    }
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  tableserver::TableServer server(o);
  if (!server.Start()) {
    std::fprintf(stderr, "tableserver: cannot listen on 127.0.0.1:%d\n", o.port);
    return 2;
  }
  std::printf("tableserver listening on 127.0.0.1:%d\n", server.Port());
  std::fflush(stdout);
  while (!g_stop) {
    if (o.game.bouts > 0 && server.WaitFinished(100)) break;
    if (o.game.bouts == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::printf("tableserver: %d bouts played\n", server.BoutsPlayed());
  server.Stop();
  return 0;
}
