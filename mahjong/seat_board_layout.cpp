/*
 * Computes positions for the seat boards and ready animations, and shortens nicknames, from the
 * arguments and fixed tables alone. Seats count 0 left, 1 top, 2 right, 3 bottom, and each
 * position is measured inward from that seat's edge of the table area.
 */
#include "mahjong/seat_board_layout.h"

#include "mahjong/card_geometry.h"
#include "platform/text.h"

namespace {

// Insets of the ready animation by screen class (small, 1024, 1366, 1600).
constexpr int kLeftBoardInset[4] = {36, 36, 36, 44};
constexpr int kRightBoardInset[4] = {26, 26, 26, 32};
constexpr int kTopBoardInset[4] = {28, 35, 35, 41};

}  // namespace

BoardPlace PlaceBoardBySeat(int seat, int left, int top, int right, int bottom, int h, bool gameBoards, int chairs) {
  const int W = right - left, H = bottom - top;
  const int lift = gameBoards ? 35 : 0;
  switch (seat) {
    case 0:
      // Turned by 270 degrees, the board's height runs across the screen, hence h / 2 in x: left 0
      // and h 40 give x = 21.
      if (gameBoards || chairs == 4) return {left + h / 2 + 1, top + H / 2 - lift, 270};
      break;
    case 1: return {left + W / 2, top + h / 2 + 1, 0};
    case 2:
      if (gameBoards || chairs == 3 || chairs == 4) return {left + W - h / 2 - 1, top + H / 2 - lift, 90};
      break;
    case 3: return {left + W / 2, top + H - h / 2 - 1, 0};
    default: break;
  }
  // A seat without a place of its own ends up at the area's top left corner, unturned.
  return {left, top, 0};
}

BoardPlace PlaceReadyAnimation(int seat, int viewWidth, int left, int top, int right, int bottom, int w, int h) {
  const int W = right - left, H = bottom - top;
  const ScreenClass c = ScreenClassOf(viewWidth, W, H);
  const TileMetrics& m = MetricsOf(c);
  const auto V = [&](TileMetric k) { return m[static_cast<size_t>(k)]; };
  // The class indexes the inset tables, so it must lie between 0 and 3.
  const size_t k = static_cast<size_t>(c);
  switch (seat) {
    case 0: return {left + V(MeldSideways1) + kLeftBoardInset[k] + 56 + w / 2, top + H / 2 - 35, 0};
    case 1:
      return {left + W / 2, top + V(KongLift1) + 2 * V(WallLift) + kTopBoardInset[k] + V(DiscardGap) + 55 + h / 2, 0};
    case 2: return {left + W - kRightBoardInset[k] - V(MeldSideways3) - 66 - w / 2, top + H / 2 - 35, 0};
    case 3: return {left + W / 2, top + H - V(DiscardGap) - 2 * V(WallLift) - V(OwnHandDepth) - 95 - h / 2, 0};
    default: return {};
  }
}

std::string ShortenName(const std::string& name) {
  // Counts bytes, not characters: 9 bytes stay whole, 10 become at most 8 plus the two dots.
  if (name.size() < 10) return name;
  return platform::GbkCut(name, 8) + "..";
}
