// A set of pixels kept as y-x bands: rows of equal extent grouped into bands
// from top to bottom, each band a row of disjoint spans from left to right,
// touching bands with the same spans merged into one. pixman's region32
// behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// Right and bottom exclusive.
struct RegionBox {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

class Region {
 public:
  Region();
  ~Region();
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;

  // The region becomes the union of the boxes; empty boxes add nothing.
  void SetUnion(const RegionBox* boxes, size_t count);
  // out becomes the part of this region inside box.
  void IntersectBox(const RegionBox& box, Region& out) const;
  void Clear();

  // The bands' spans, top to bottom and left to right in each band.
  size_t Count() const;
  RegionBox Box(size_t i) const;
  bool Empty() const { return Count() == 0; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
