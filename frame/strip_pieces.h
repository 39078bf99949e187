// How a skin strip of width iw fills a width w: wider, its left and right
// halves at the two ends and its two middle columns stretched between them;
// not wider, its left (w + 1) / 2 columns and its right-most w - (w + 1) / 2
// columns meeting in the middle (the image's middle cut out).
#pragma once

#include <vector>

struct StripPiece {
  int sourceX, sourceWidth;  // in the image
  int x, width;              // in the drawn strip
  friend bool operator==(const StripPiece&, const StripPiece&) = default;
};

std::vector<StripPiece> StripPieces(int imageWidth, int width);
