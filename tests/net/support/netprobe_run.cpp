#include "net/support/netprobe_run.h"

#include <sys/wait.h>

#include <cstdio>

namespace qmt_test {

ProbeRun RunNetprobe(const std::string& program, const std::string& args) {
  ProbeRun r;
  FILE* p = popen((program + " " + args + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
  const int rc = pclose(p);
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return r;
}

}  // namespace qmt_test
