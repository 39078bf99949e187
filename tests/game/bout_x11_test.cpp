// A whole bout as a player plays it: our table server with three robots
// (seeded, so the deal and the first claim are the same every run), the
// scripted hall, and the real client under an X server (xvfb-run, see
// bout_x11.cmake). xdotool clicks as a user would: the start button, the chi
// the first throw offers and the two tiles it takes, then each own drawn
// tile, and pass, peng, kong or hu whenever the table offers them, until the
// bout ends and the start button comes back; two more deals offer a peng
// and a kong. Screenshots of the deal, the claims and the end are kept
// under <build>/artefacts/bout_x11/seed_N/; the own hand after the deal, the
// offered buttons and the hand after the chi are compared with golden
// pictures in tests/fixtures/bout/ (ZORP_UPDATE_GOLDEN=1 rewrites them).
// A stacked deal (the server's --stack-hand) offers a concealed kong and a
// self-drawn hu; its result board is checked against tools/fancalc.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/text.h"
#include "support/table_screen.h"

namespace fs = std::filesystem;

namespace {

// The window fills the 1024 x 720 work area; the table area is left of the
// side bar. The places a player clicks, in screen pixels.
constexpr int kStartX = zorp_test::kStartButtonX, kStartY = zorp_test::kStartButtonY;
constexpr int kButtonY = zorp_test::kActionRowY;  // the action row: its centres
constexpr int kPassX = zorp_test::kPassButtonX, kHuX = zorp_test::kHuButtonX, kGangX = zorp_test::kGangButtonX,
              kPengX = zorp_test::kPengButtonX, kChiX = zorp_test::kChiButtonX;
constexpr int kHandY = 635;                      // the own tiles' middle
constexpr int kHandScanY = 652;                  // a row of pixels through every own tile face
constexpr int kTableRight = 760;
constexpr int kOwnTileWidth = 50;
constexpr int kHandLeft = 27, kFaceTopY = 612;  // the first own tile's left edge; high on every face
// Golden regions: the own row (above the skill panel, which slides open
// with the deal), and the action row over the own wall.
constexpr int kRowX = 0, kRowY = 596, kRowW = 760, kRowH = 88;  // above the skill panel
constexpr int kBarX = 420, kBarY = 536, kBarW = 296, kBarH = 62;
constexpr int kSeed = 1;
constexpr int kPengSeed = 5, kKongSeed = 6;  // deals that offer this seat a peng, a kong
// The stacked deal and the same hand as the fan calculator reads it.
constexpr int kStackSeed = 1;
constexpr const char* kStackHand = "111m 234p 567s 789s 5z";
constexpr const char* kStackDraws = "1m 5z 5z 5z";
// On this seed the kong's replacement from the tail is a flower, which the
// player's click lays out: the hand wins with one flower.
constexpr const char* kStackFancalc = "ankong=1111m hand=234p567s789s5z win=5z by=self flowers=1";
// The result board, inside its frame over the table.
constexpr int kResultX = 66, kResultY = 152, kResultW = 634, kResultH = 434;
constexpr int kRobotDelayMs = 300;
constexpr int kBoutSeconds = 240;

using zorp_test::Capture;
using zorp_test::IsGold;
using zorp_test::IsIvory;
using zorp_test::ReadText;
void Click(int x, int y) { zorp_test::ClickAndRest(x, y); }

class BoutX11 : public zorp_test::TableScreenTest {
 protected:
  BoutX11() : TableScreenTest("bout_x11", "bout") {}
  bool Lit(int x) { return IsGold(At(x - 14, kButtonY)); }
  // The right edge of the rightmost own tile: slot 0, the tile a player throws.
  int RightmostTile() {
    for (int x = kTableRight - 1; x > 0; --x)
      if (IsIvory(At(x, kHandScanY))) return x;
    return -1;
  }
  void Launch(const std::string& seed, const std::vector<std::string>& extra = {});
  void SeededOpening();
  void PlayOn();
  struct Counts {
    int throws = 0, passes = 0, pengs = 0, kongs = 0, hus = 0;
  } counts_;
};

// The server with the seed, the hall and the client; the start clicked.
void BoutX11::Launch(const std::string& seed, const std::vector<std::string>& extra) {
  artefacts_ = run_->Artefacts((extra.empty() ? "seed_" : "stacked_") + seed);
  std::vector<std::string> options = {"--robots", "3", "--table", "7", "--minor", "1",
                                      "--seed", seed, "--delay", std::to_string(kRobotDelayMs)};
  options.insert(options.end(), extra.begin(), extra.end());
  // The table waits for the player: the start button.
  OpenTable(options, kBoutSeconds + 60);
  if (HasFatalFailure()) return;
  Keep("entered");
  Click(kStartX, kStartY);
}

TEST_F(BoutX11, APlayerPlaysAWholeBoutWithClicks) {
  // ZORP_BOUT_SEED plays another deal (to look for claims), without the
  // first chi and its pictures.
  const char* other = std::getenv("ZORP_BOUT_SEED");
  Launch(other && *other ? other : std::to_string(kSeed));
  if (HasFatalFailure()) return;
  if (!other || !*other) SeededOpening();
  if (HasFatalFailure()) return;
  PlayOn();
  EXPECT_GT(counts_.throws, 0);
}

// Deals where the table offers this seat a peng and a kong on a throw: the
// player takes them, and the bout still plays to its end.
TEST_F(BoutX11, APengAndAKongOfferedAreTaken) {
  for (const int seed : {kPengSeed, kKongSeed}) {
    SCOPED_TRACE(seed);
    Launch(std::to_string(seed));
    if (HasFatalFailure()) return;
    PlayOn();
    if (HasFatalFailure()) return;
    EXPECT_GT(counts_.throws, 0);
    EXPECT_GE(seed == kPengSeed ? counts_.pengs : counts_.kongs, 1);
    run_->StopHall();
    run_->StopServer();
  }
}

// What tools/fancalc prints for a hand: each fan line's name (GBK, as the
// board has it) and entry, and the score.
std::vector<std::pair<std::string, int>> RunFancalc(const std::string& hand, int* score) {
  std::vector<std::pair<std::string, int>> lines;
  *score = -1;
  std::istringstream out(Capture("ASAN_OPTIONS=detect_leaks=0 " + std::string(ZORP_FANCALC_PATH) + " " + hand));
  for (std::string line; std::getline(out, line);) {
    std::istringstream in(line);
    std::string first, name;
    int entry = 0;
    in >> first;
    if (first == "score") in >> *score;
    else if (!first.empty() && std::isdigit(static_cast<unsigned char>(first[0])) && (in >> name >> entry))
      lines.push_back({platform::Utf8ToGbk(name), entry});
  }
  return lines;
}

// The stacked deal: 111m with 1m as the first draw offers a concealed kong;
// the hand then waits on the red dragon alone, and every red dragon left is
// stacked for this seat to draw, so the next draw wins self-drawn. The
// result board's fans and total, as the program logs them, are the fan
// calculator's for the same hand, and the board is the golden picture.
TEST_F(BoutX11, AStackedHandKongsConcealedAndWinsSelfDrawn) {
  Launch(std::to_string(kStackSeed), {"--stack-hand", kStackHand, "--stack-draws", kStackDraws});
  if (HasFatalFailure()) return;
  PlayOn();
  if (HasFatalFailure()) return;
  EXPECT_EQ(counts_.kongs, 1);
  EXPECT_EQ(counts_.hus, 1);
  Region(kResultX, kResultY, kResultW, kResultH, "stacked_result");

  std::string log;
  for (const auto& e : fs::recursive_directory_iterator(run_->Home()))
    if (e.path().filename() == "GameRun.log") log = ReadText(e.path());
  const std::string mark = "result board: ";
  const size_t at = log.find(mark);
  ASSERT_NE(at, std::string::npos) << "no result board in the run log\n" << log;
  std::istringstream in(log.substr(at + mark.size(), log.find('\n', at) - at - mark.size()));
  std::string word;
  int chair = -1, winner = -1, thrower = 0, total = -1;
  in >> word >> chair >> word >> winner >> word >> thrower >> word >> total >> word;
  EXPECT_EQ(winner, 0);
  EXPECT_EQ(thrower, -1);
  std::vector<std::pair<std::string, int>> shown;
  for (std::string row; in >> row;) {
    const size_t eq = row.rfind('=');
    if (eq != std::string::npos) shown.push_back({row.substr(0, eq), std::atoi(row.c_str() + eq + 1)});
  }
  int score = 0;
  const auto want = RunFancalc(kStackFancalc, &score);
  ASSERT_FALSE(want.empty()) << "fancalc printed no fans";
  ASSERT_EQ(shown.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    // A fan counted more than once shows its multiple after the name.
    EXPECT_EQ(shown[i].first.rfind(want[i].first, 0), 0u) << i;
    EXPECT_EQ(shown[i].second, want[i].second) << i;
  }
  EXPECT_EQ(total, score);
}

// Seed 1: the deal, the chi its first throw offers, and the hand after it.
void BoutX11::SeededOpening() {
  // The deal: the own hand of 13 and the banker's first throw, which offers
  // this seat a chi (and a pass).
  ASSERT_TRUE(WaitFor([&] { return Lit(kChiX) && Lit(kPassX); }, 15000)) << "no chi offered\n" << Logs();
  Keep("deal");
  Region(kRowX, kRowY, kRowW, kRowH, "deal_hand");
  Region(kBarX, kBarY, kBarW, kBarH, "chi_offered");
  EXPECT_FALSE(Lit(kPengX));
  EXPECT_FALSE(Lit(kHuX));

  // Chi: the button opens the choice; the two tiles that stay lit make the meld.
  Click(kChiX, kButtonY);
  ASSERT_TRUE(WaitFor([&] { return !Lit(kPassX); }, 3000));
  Keep("chi_choice");
  std::vector<int> lit;
  for (int x = kHandLeft + 3; x < kTableRight; x += kOwnTileWidth)
    if (IsIvory(At(x, kFaceTopY))) lit.push_back(x + kOwnTileWidth / 2 - 3);
  ASSERT_EQ(lit.size(), 2u) << "the chi choice leaves two tiles lit";
  for (int x : lit) Click(x, kHandY);
  // The meld is placed and this seat throws next: the hand closes to 11 + 1.
  ASSERT_TRUE(WaitFor([&] { return !Lit(kChiX) && RightmostTile() > 0; }, 3000));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  ASSERT_TRUE(Grab());
  Keep("chi_done");
  Region(kRowX, kRowY, kRowW, kRowH, "hand_after_chi");
}

void BoutX11::PlayOn() {
  // Play on as a player: throw the drawn (rightmost) tile in turn, take a
  // hu, kong or peng when offered, else pass.
  counts_ = Counts{};
  int& throws = counts_.throws;
  int& passes = counts_.passes;
  int& pengs = counts_.pengs;
  int& kongs = counts_.kongs;
  int& hus = counts_.hus;
  bool ended = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kBoutSeconds);
  int lastThrowX = -1;
  while (std::chrono::steady_clock::now() < end) {
    if (!Grab()) continue;
    if (StartShown()) {
      ended = true;
      break;
    }
    if (Lit(kHuX)) {
      Keep("hu_offered");
      Click(kHuX, kButtonY);
      ++hus;
    } else if (Lit(kGangX)) {
      if (kongs == 0) Keep("kong_offered");
      Click(kGangX, kButtonY);
      if (kongs++ == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        if (Grab()) Keep("kong_done");
      }
    } else if (Lit(kPengX)) {
      if (pengs == 0) Keep("peng_offered");
      Click(kPengX, kButtonY);
      if (pengs++ == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        if (Grab()) Keep("peng_done");
      }
    } else if (Lit(kPassX)) {
      Click(kPassX, kButtonY);
      ++passes;
    } else if (const int x = RightmostTile(); x > 0) {
      // Only the tile of the own turn leaves; a click out of turn does nothing.
      Click(x - kOwnTileWidth / 2, kHandY);
      if (x != lastThrowX) ++throws;
      lastThrowX = x;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  ASSERT_TRUE(ended) << "the bout did not end in " << kBoutSeconds << " s: " << throws << " throws, " << passes
                     << " passes\n"
                     << Logs();
  Keep("result");
  std::printf("bout: %d throw clicks, %d passes, %d pengs, %d kongs, %d hus\n", throws, passes, pengs, kongs, hus);
  Capture("cp " + (run_->Home() / "Game*.log").string() + " " + artefacts_.string() + "/ 2>/dev/null");
}

}  // namespace
