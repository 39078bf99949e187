/*
 * Keeps a pixman region32 behind an opaque Impl, so users of the class need no pixman header.
 * SetUnion builds the region from boxes, IntersectBox writes a cut of it into another Region, and
 * Count and Box read out pixman's own rectangle list. The pixman region stays initialised for the
 * object's whole life: outside the destructor, every fini is followed by an init.
 */
#include "platform/region.h"

#include <pixman.h>

#include <vector>

namespace platform {

struct Region::Impl {
  pixman_region32_t region;
  // Kept between SetUnion calls so that its memory is reused.
  std::vector<pixman_box32_t> scratch;
};

Region::Region() : impl_(std::make_unique<Impl>()) { pixman_region32_init(&impl_->region); }

Region::~Region() { pixman_region32_fini(&impl_->region); }

void Region::Clear() {
  pixman_region32_fini(&impl_->region);
  pixman_region32_init(&impl_->region);
}

void Region::SetUnion(const RegionBox* boxes, size_t count) {
  std::vector<pixman_box32_t>& in = impl_->scratch;
  in.clear();
  for (size_t i = 0; i < count; ++i) {
    const RegionBox& b = boxes[i];
    if (b.left < b.right && b.top < b.bottom) in.push_back({b.left, b.top, b.right, b.bottom});
  }
  pixman_region32_fini(&impl_->region);
  // Builds the bands at once from all the boxes, overlapping or not.
  if (!pixman_region32_init_rects(&impl_->region, in.data(), static_cast<int>(in.size())))
    pixman_region32_init(&impl_->region);
}

void Region::IntersectBox(const RegionBox& box, Region& out) const {
  // Tested first because a negative width or height would turn into a huge one in the unsigned
  // casts below.
  if (box.left >= box.right || box.top >= box.bottom) {
    out.Clear();
    return;
  }
  pixman_region32_intersect_rect(&out.impl_->region, &impl_->region, box.left, box.top,
                                 static_cast<unsigned>(box.right - box.left),
                                 static_cast<unsigned>(box.bottom - box.top));
}

size_t Region::Count() const {
  int n = 0;
  pixman_region32_rectangles(&impl_->region, &n);
  return n > 0 ? static_cast<size_t>(n) : 0;
}

RegionBox Region::Box(size_t i) const {
  int n = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(&impl_->region, &n);
  // An index past the end gives an empty box.
  if (boxes == nullptr || i >= static_cast<size_t>(n)) return {};
  const pixman_box32_t& b = boxes[i];
  return {b.x1, b.y1, b.x2, b.y2};
}

}  // namespace platform
