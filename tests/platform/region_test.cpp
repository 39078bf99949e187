// The banded region: its boxes cover exactly the union of what was given,
// never overlap, run in bands from top to bottom with touching bands of the
// same spans merged, and an intersection with a box is exactly the part inside.
#include "platform/region.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::Region;
using platform::RegionBox;

bool Inside(const RegionBox& b, int x, int y) { return x >= b.left && x < b.right && y >= b.top && y < b.bottom; }

int Covering(const Region& r, int x, int y) {
  int n = 0;
  for (size_t i = 0; i < r.Count(); ++i) n += Inside(r.Box(i), x, y);
  return n;
}

TEST(Region, UnionsAreExactDisjointAndBanded) {
  uint32_t seed = 5;
  auto next = [&](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  Region region, part;
  for (int round = 0; round < 300; ++round) {
    std::vector<RegionBox> boxes;
    for (int i = 0, n = next(9); i < n; ++i) {
      const int l = next(40) - 4, t = next(40) - 4;
      boxes.push_back({l, t, l + next(14), t + next(14)});  // some empty
    }
    region.SetUnion(boxes.data(), boxes.size());
    const RegionBox cut{next(30), next(30), next(30) + 10, next(30) + 10};
    region.IntersectBox(cut, part);
    for (int y = -6; y < 56; ++y) {
      for (int x = -6; x < 56; ++x) {
        bool in = false;
        for (const RegionBox& b : boxes) in = in || Inside(b, x, y);
        ASSERT_EQ(Covering(region, x, y), in ? 1 : 0) << "round " << round << " at " << x << "," << y;
        ASSERT_EQ(Covering(part, x, y), in && Inside(cut, x, y) ? 1 : 0) << "round " << round;
      }
    }
    // Bands run top to bottom, spans left to right within a band.
    for (size_t i = 1; i < region.Count(); ++i) {
      const RegionBox a = region.Box(i - 1), b = region.Box(i);
      ASSERT_TRUE(a.top == b.top ? a.bottom == b.bottom && a.right <= b.left : a.bottom <= b.top) << round;
    }
  }
  // Touching bands with the same spans become one box; an empty set has none.
  const RegionBox stacked[] = {{0, 0, 10, 10}, {0, 10, 10, 20}, {0, 20, 10, 25}};
  region.SetUnion(stacked, 3);
  ASSERT_EQ(region.Count(), 1u);
  EXPECT_EQ(region.Box(0).bottom, 25);
  region.SetUnion(nullptr, 0);
  EXPECT_TRUE(region.Empty());
  EXPECT_EQ(region.Box(0).right, 0);  // out of range: an empty box
  region.SetUnion(stacked, 3);
  region.IntersectBox({5, 5, 5, 30}, part);  // an empty box meets nothing
  EXPECT_TRUE(part.Empty());
}

}  // namespace
