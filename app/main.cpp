// The client program. It starts, opens its daily log and ends; the window,
// the engine and the game join as their layers are built.
#include <cstdio>

#include "net/qmt_log.h"
#include "platform/paths.h"

int main(int argc, char** argv) {
  QmtLogInit("Game", 0xA001D);
  QmtLog("zorp start, %d argument(s)", argc - 1);
  std::printf("zorp: log in %s\n", QmtLogDirectory().c_str());
  (void)argv;
  QmtLog("zorp end");
  QmtLogTerm();
  return 0;
}
