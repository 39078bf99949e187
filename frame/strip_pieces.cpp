/*
 * Divides a picture strip into column runs, each with its source and target place, so its ends
 * keep their proportions at other widths.
 */
#include "frame/strip_pieces.h"

std::vector<StripPiece> StripPieces(int iw, int w) {
  if (iw <= 0 || w <= 0) return {};
  if (w > iw) {
    const int half = iw / 2;
    // With iw 10 and w 25: {0, 5, 0, 5}, {5, 2, 5, 15}, {5, 5, 20, 5}.
    return {{0, half, 0, half}, {half, 2, half, w - 2 * half}, {iw - half, half, w - half, half}};
  }
  const int left = (w + 1) / 2, right = w - left;
  std::vector<StripPiece> out{{0, left, 0, left}};
  if (right > 0) out.push_back({iw - right, right, left, right});
  return out;
}
