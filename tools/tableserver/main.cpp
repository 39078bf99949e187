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

// Printed to stdout for --help and to stderr after a bad argument. The defaults in brackets are
// plain text: main sets only the delay of 800 and the match start of 60 itself, the rest come from
// ServerOptions, so a changed default has to be changed here too.
const char kUsage[] =
    "usage: tableserver [--port N] [--seed N] [--robots N] [--delay MS] [--bouts N]\n"
    "                   [--key HEX] [--table N] [--minor N] [--safebox N] [--protection N]\n"
    "                   [--match] [--match-players N] [--match-start S] [--match-autoplay]\n"
    "                   [--client-auto-play] [--stack-hand H] [--stack-draws D]\n"
    "                   [--stack-chair N] [--quick-pass]\n"
    "Plays one table of the game on 127.0.0.1; robots fill the chairs nobody takes.\n"
    "An onlooker (a client started with the looker-on flag) watches the chair it\n"
    "names; a robot lets it see its tiles when asked, a player is asked.\n"
    "  --port N     port to listen on (0, the default: a free one, printed)\n"
    "  --seed N     seed of the shuffles (1)\n"
    "  --robots N   robot chairs, 0 to 4 (3); the others wait for players\n"
    "  --delay MS   how long a robot thinks before each move (800)\n"
    "  --bouts N    bouts to play before stopping; 0 plays on (0)\n"
    "  --key HEX    packet key, 32 to 256 hex digits (the built-in key)\n"
    "  --table N    the table's number (1)\n"
    "  --minor N    the minor version the client must have (0; the game is 1.1)\n"
    "  --deposit N  the base silver is N times the table's stake; 0 plays for\n"
    "               score alone (1)\n"
    "  --safebox N  silver in every user's safe box at the start (50000)\n"
    "  --protection N  the users' protection code, 1 to 99999999; 0 (the\n"
    "               default) sets none. A take then needs the result\n"
    "               (random code + N) mod 100000000 of the code it was given\n"
    "  --match      a knock-out match of robot tables and the first client instead\n"
    "  --match-players N  seats of the first round, a multiple of 4 (16)\n"
    "  --match-start S    seconds from the server's start to the match's (60)\n"
    "  --match-autoplay   a robot plays the client's hands in the match\n"
    "  --client-auto-play an auto-playing client makes its own moves (the server\n"
    "               plays for it at once otherwise)\n"
    "  --stack-hand H   a test deal: the 13 or 14 tiles H (\"111m 234p 567s 789s 5z\")\n"
    "               for the first person to enter; a 13-tile hand dealt 14 takes\n"
    "               the first draw with it\n"
    "  --stack-draws D  with --stack-hand: the tiles that chair draws next, in order\n"
    "  --stack-chair N  the chair, 0 to 3, for the stacked hand instead\n"
    "  --quick-pass     a throw that no chair can claim ends its claim wait at once\n";

// Set by the signal handler and polled by main's waiting loops.
std::atomic<bool> g_stop{false};
// Tenths of a second a finished match keeps its connection.
constexpr int kMatchLingerTicks = 200;
// Only raises the flag, because very little may be done inside a signal handler. Printing and
// stopping the server are left to main, which sees the flag on its next turn.
void OnSignal(int) { g_stop = true; }

// Parses a whole number within low to high, both included. On failure *out keeps its old value.
bool Number(const char* text, long long low, long long high, long long* out) {
  char* end = nullptr;
  // Base 0 lets the prefix choose the base: 0x10 is 16 and 010 is 8.
  const long long v = std::strtoll(text, &end, 0);
  // A character left over after the number, as in 12x, refuses the whole text.
  if (!end || *end || v < low || v > high) return false;
  *out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  tableserver::ServerOptions o;
  o.game.robotDelayMs = 800;
  o.matchSettings.startSeconds = 60;
  // Kept as text until the loop ends, because the hand and its draws are parsed together and may
  // be given in either order.
  std::string stackHand, stackDraws;
  bool stacked = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // The switches that take no value are handled, each with its continue, before the check for a
    // value below; after it they would swallow the next argument.
    if (a == "--match") {
      o.match = true;
      continue;
    }
    if (a == "--match-autoplay") {
      o.matchSettings.robotPerson = true;
      continue;
    }
    if (a == "--client-auto-play") {
      o.game.clientAutoPlay = true;
      continue;
    }
    if (a == "--quick-pass") {
      o.game.quickPass = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "tableserver: %s needs a value\n%s", a.c_str(), kUsage);
      return 64;
    }
    // Steps past the value, so the loop goes on with the next option.
    const char* v = argv[++i];
    long long n = 0;
    bool ok = true;
    // In these branches the comma ends the assignment to ok, and the option is stored even when
    // Number failed. That has no effect, since a false ok leaves main right after the chain. For
    // --match-players the robots signed up are one fewer than the seats: 16 players mean 15 robots
    // and one seat for the client.
    if (a == "--port") ok = Number(v, 0, 65535, &n), o.port = static_cast<int>(n);
    else if (a == "--seed") ok = Number(v, 0, INT64_MAX, &n), o.game.seed = static_cast<uint64_t>(n);
    else if (a == "--robots") ok = Number(v, 0, 4, &n), o.game.robots = static_cast<int>(n);
    else if (a == "--delay") ok = Number(v, 0, 60000, &n), o.game.robotDelayMs = static_cast<int>(n);
    else if (a == "--bouts") ok = Number(v, 0, 1000000, &n), o.game.bouts = static_cast<int>(n);
    else if (a == "--key") ok = QmtParseKeyHex(v, o.key);
    else if (a == "--table") ok = Number(v, 0, 100000, &n), o.game.tableNumber = static_cast<int>(n);
    else if (a == "--minor") ok = Number(v, 0, 1000, &n), o.game.versionMinor = static_cast<int>(n);
    else if (a == "--deposit") ok = Number(v, 0, 1000, &n), o.game.depositMultiplier = static_cast<int>(n);
    else if (a == "--safebox") ok = Number(v, 0, 99999999, &n), o.game.safeBox.balance = static_cast<int32_t>(n);
    else if (a == "--protection") ok = Number(v, 0, 99999999, &n), o.game.safeBox.protectionCode = static_cast<int32_t>(n);
    else if (a == "--match-players")
      ok = Number(v, 4, 96, &n) && n % 4 == 0, o.matchSettings.players = static_cast<int>(n),
      o.matchSettings.robotsSignedUp = static_cast<int>(n) - 1;
    else if (a == "--stack-hand") stackHand = v, stacked = true;
    else if (a == "--stack-draws") stackDraws = v, stacked = true;
    else if (a == "--stack-chair") ok = Number(v, 0, 3, &n), o.game.stack.chair = static_cast<int>(n);
    else if (a == "--match-start") ok = Number(v, 1, 86400 * 30, &n), o.matchSettings.startSeconds = static_cast<int>(n);
    else ok = false;
    // Reached by a refused value and by an unknown option alike. Command-line errors return 64; an
    // unusable deal or a failed start returns 2.
    if (!ok) {
      std::fprintf(stderr, "tableserver: bad argument %s %s\n%s", a.c_str(), v, kUsage);
      return 64;
    }
  }
  // --stack-chair alone does not set this flag, as it gives no tiles to parse.
  if (stacked) {
    std::string error;
    if (stackHand.empty()) error = "--stack-draws needs --stack-hand";
    else tableserver::ParseDealStack(stackHand, stackDraws, &o.game.stack, &error);
    // The error text, not a return value, tells whether the deal was accepted.
    if (!error.empty()) {
      std::fprintf(stderr, "tableserver: %s\n", error.c_str());
      return 2;
    }
  }
  // Installed before the server starts, so that a signal arriving during the start still leads
  // through the normal stop at the end.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // Copied only after all arguments are read, so --delay and --seed reach the match wherever they
  // stand on the command line.
  o.matchSettings.robotDelayMs = o.game.robotDelayMs;
  o.matchSettings.seed = o.game.seed;
  tableserver::TableServer server(o);
  if (!server.Start()) {
    std::fprintf(stderr, "tableserver: cannot listen on 127.0.0.1:%d\n", o.port);
    return 2;
  }
  // Asks the server for its port, because with port 0 the number is known only once it listens.
  std::printf("tableserver listening on 127.0.0.1:%d\n", server.Port());
  // Output to a pipe is buffered, so without the flush a program waiting to read the port might
  // not see this line while the server runs.
  std::fflush(stdout);
  // This thread only waits. Each turn lasts about a tenth of a second, which bounds how long a
  // signal goes unnoticed.
  while (!g_stop) {
    if (o.match) {
      bool over = false, person = false;
      // Takes both answers in one call and copies them out, so the printing and the long sleep
      // below happen outside the callback.
      server.WithMatch([&](tableserver::MatchGame& m) {
        over = m.CurrentStage() == tableserver::MatchGame::Stage::kFinished ||
               m.CurrentStage() == tableserver::MatchGame::Stage::kCancelled;
        person = m.PersonEntry() != tableserver::MatchGame::Entry::kNone;
      });
      if (over) {
        // The client still shows the result: the connection stays a while.
        std::printf("tableserver: match over\n");
        std::fflush(stdout);
        // At most 200 waits of 100 ms, 20 seconds in all, and none if no person entered the match.
        // Short waits let a signal cut the time short.
        for (int i = 0; person && i < kMatchLingerTicks && !g_stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // A match ends by its stage, so the bout checks below are passed over.
      continue;
    }
    // With a bout limit there is no sleep in this loop, so the pace comes from WaitFinished.
    // Without one, only a signal ends the loop.
    if (o.game.bouts > 0 && server.WaitFinished(100)) break;
    if (o.game.bouts == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Every way out of the loop comes through here: a signal, a match that is over or the last bout.
  // The count is read before the server is stopped.
  std::printf("tableserver: %d bouts played\n", server.BoutsPlayed());
  server.Stop();
  return 0;
}
