// zorphall: a scripted game hall. It starts the client with the hall's
// command line, answers its ready post with the start data and its sign
// requests, prints what the client tells the hall, and ends with the client.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/bytes.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "session/hall_link.h"
#include "tools/hall/scripted_hall.h"

namespace {

void Usage() {
  std::printf(
      "usage: zorphall --client PATH [options] [-- client options]\n"
      "  --uid N --table N --chair N --lookon 0|1   the user the hall starts (1001, 7, 1, 0)\n"
      "  --server HOST --port N                      the game server (127.0.0.1, 0 = the default)\n"
      "  --fields N                                  fields of the command line (12)\n"
      "  --sign TEXT                                 the signature the hall answers with\n"
      "  --robot-seats                               the table server's robots sit in the other chairs\n"
      "  --no-start                                  do not answer the ready post\n"
      "  --vanish-after MS                           close the hall window MS after the start data\n"
      "  --timeout S                                 kill the client after S seconds (0: never)\n"
      "  --match                                     start the client in match mode (its game ini's\n"
      "                                              [Test] IsMatch=1) and answer with a match\n");
}

const char* KindName(HallEvent::Kind k) {
  switch (k) {
    case HallEvent::Ready: return "ready";
    case HallEvent::MatchReady: return "match-ready";
    case HallEvent::SignRequest: return "sign-request";
    case HallEvent::Exit: return "exit";
    case HallEvent::ExitInGame: return "exit-in-game";
    case HallEvent::OpenUrl: return "open-url";
    case HallEvent::StartSent: return "start-sent";
    case HallEvent::SignSent: return "sign-sent";
    default: return "other";
  }
}

}  // namespace

int main(int argc, char** argv) {
  HallScriptOptions o;
  std::string client;
  int vanishAfter = -1;
  double timeout = 0;
  bool match = false;
  std::vector<std::string> clientArgs;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Null when the option is the last argument; an option that needs a value then matches no
    // branch and ends as unknown, with status 2.
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    // Takes the next argument as a number and steps over it. The result tells the long condition
    // below whether the option was consumed, which is why that branch has an empty body.
    auto num = [&](int32_t& out) {
      if (!v) return false;
      out = std::atoi(v);
      ++i;
      return true;
    };
    if (a == "--help") {
      Usage();
      return 0;
    } else if (a == "--") {
      // Everything after -- goes to the client untouched, even words that are options here.
      for (++i; i < argc; ++i) clientArgs.push_back(argv[i]);
    } else if (a == "--client" && v) {
      client = v, ++i;
    } else if (a == "--server" && v) {
      o.server = v, ++i;
    } else if (a == "--sign" && v) {
      o.signature = v, ++i;
    } else if (a == "--uid" ? num(o.userId) : a == "--table" ? num(o.table) : a == "--chair" ? num(o.chair)
               : a == "--lookon" ? num(o.lookOn) : a == "--port" ? num(o.port) : false) {
    } else if (a == "--fields" && v) {
      o.fields = std::atoi(v), ++i;
    } else if (a == "--match") {
      match = true;
    } else if (a == "--robot-seats") {
      o.robotSeats = true;
    } else if (a == "--no-start") {
      o.answerReady = false;
    } else if (a == "--vanish-after" && v) {
      vanishAfter = std::atoi(v), ++i;
    } else if (a == "--timeout" && v) {
      timeout = std::atof(v), ++i;
    } else {
      std::fprintf(stderr, "zorphall: unknown option %s\n", a.c_str());
      Usage();
      return 2;
    }
  }
  if (client.empty()) {
    Usage();
    return 2;
  }
  // Written before the launch, so the setting is in place when the client starts; nothing here
  // sets it back afterwards.
  if (match && !platform::IniWriteInt(platform::WritableDir() + o.gameName + ".ini", "Test", "IsMatch", 1)) {
    std::fprintf(stderr, "zorphall: cannot write the game ini under %s\n", platform::WritableDir().c_str());
    return 1;
  }
  ScriptedHall hall(o);
  // The hall must be open before the command line is built, since the line carries its window
  // handle.
  if (!hall.Open()) {
    std::fprintf(stderr, "zorphall: no hall window in %s\n", platform::HallDirectory().c_str());
    return 1;
  }
  std::printf("hall %u: %s\n", hall.Handle(), hall.CommandLine().c_str());
  // Success means only that the fork worked. A client path that cannot be executed shows up later,
  // as a child that ended with 127.
  if (!hall.Launch(client, clientArgs)) {
    std::fprintf(stderr, "zorphall: cannot start %s\n", client.c_str());
    return 1;
  }
  // Events returns the whole log each time; this index marks how much of it is already printed.
  size_t printed = 0;
  bool vanished = false;
  int code = 0;
  const auto started = std::chrono::steady_clock::now();
  for (;;) {
    // The client's end is checked before the log is copied, so events recorded up to that moment
    // are still printed before the loop breaks. The 50 ms wait also paces the loop.
    const bool ended = hall.WaitClient(50, &code);
    const std::vector<HallEvent> events = hall.Events();
    for (; printed < events.size(); ++printed) {
      const HallEvent& e = events[printed];
      std::printf("%s sender=%u w=%u l=%u bytes=%zu", KindName(e.kind), e.sender, e.wparam, e.lparam, e.data.size());
      if (e.kind == HallEvent::StartSent || e.kind == HallEvent::SignSent) {
        std::printf(" delivered=%d result=%u", e.delivered ? 1 : 0, e.result);
      }
      // The length check covers the three numbers read here, the last of which ends at byte 16.
      if ((e.kind == HallEvent::Exit || e.kind == HallEvent::ExitInGame) && e.data.size() >= 36) {
        std::printf(" user=%d table=%d chair=%d", platform::GetLeI32(&e.data[4]), platform::GetLeI32(&e.data[8]),
                    platform::GetLeI32(&e.data[12]));
      }
      std::printf("\n");
      // Flushed for each event so that a reader on a pipe sees the line at once.
      std::fflush(stdout);
      // The delay counts from when this loop prints the event, whether or not the start data was
      // delivered. The sleep holds up the loop, so neither printing nor the timeout runs
      // meanwhile. A vanishAfter of -1 turns this off and 0 closes at once.
      if (e.kind == HallEvent::StartSent && vanishAfter >= 0 && !vanished) {
        std::this_thread::sleep_for(std::chrono::milliseconds(vanishAfter));
        hall.Vanish();
        vanished = true;
        std::printf("vanished\n");
      }
    }
    if (ended) break;
    if (timeout > 0 && std::chrono::steady_clock::now() - started > std::chrono::duration<double>(timeout)) {
      hall.SignalClient(9);
      // Reaps the killed client and takes its status: signal 9 gives 128 + 9 = 137, which zorphall
      // then returns.
      hall.WaitClient(5000, &code);
      std::printf("client killed after %.1f s\n", timeout);
      break;
    }
  }
  std::printf("client ended: %d\n", code);
  return code;
}
