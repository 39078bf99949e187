// fancalc: scores a winning hand of this game from the command line, e.g.
//   fancalc hand=123m456m789m123p5p win=5p by=self
// With no items it reads one hand per line from standard input.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "rules/zorp_fan_query.h"

namespace {

int Score(const ZorpScoreReport& report) {
  std::fputs(FormatZorpReport(report).c_str(), stdout);
  if (!report.ok) return 2;
  return report.hu ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> items(argv + 1, argv + argc);
  if (!items.empty() && (items[0] == "--help" || items[0] == "-h")) {
    std::printf("usage: fancalc <items...>   (or one hand per line on standard input)\n%s",
                ZorpHandSyntax());
    std::printf("Exit status: 0 a hu, 1 not a hu, 2 malformed input.\n");
    return 0;
  }
  if (!items.empty()) return Score(ScoreZorpHand(items));
  int worst = 0;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#') continue;
    int rc = Score(ScoreZorpHand(line));
    worst = rc > worst ? rc : worst;
  }
  return worst;
}
