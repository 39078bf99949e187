// A draw set up once and made later, in as many pieces as its caller likes:
// what BlitImage works out before it touches a pixel (the clipped source, the
// routine, the placement and the turn), kept so that a painter composing a
// frame band by band sets each item up only once.
#pragma once

#include <cstdint>

#include "engine/blit.h"
#include "engine/image_record.h"

namespace blit_detail {

// The geometry of one draw in destination pixels.
struct Geometry {
  BlitRect clip;        // inside the surface
  uint32_t* dst = nullptr;
  int64_t dstStride = 0;
  int64_t originX = 0;  // straight: top-left; rotated: the square's top-left
  int64_t originY = 0;
  int64_t w = 0;        // size of the (resampled) source
  int64_t h = 0;
  // Rotation.
  int64_t radius = 0;   // half side of the walked square
  int64_t c = 0, s = 0;
  // Visible part: straight in source pixels [u0, u1) x [v0, v1);
  // rotated in square offsets [i0, i1] x [j0, j1] (inclusive).
  int64_t u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  int64_t i0 = 0, i1 = -1, j0 = 0, j1 = -1;
  // Nearest rotation: per row j of the square the columns whose source lies
  // inside the image (lo, hi at 2j, 2j + 1), found once for all the pieces
  // and all the draws of that size and angle (kRowUnknown: not yet).
  int64_t* rowColumns = nullptr;
};

// The source as stored in the record.
struct Source {
  const uint8_t* pixels = nullptr;
  int64_t width = 0;  // row stride in pixels
  int64_t rows = 0;
  int bpp = 4;
  int transparent = 256;  // the indexed colour key, 256 for none
};

// Resampling of the clipped source (sx, sy, cw, ch) to pw x ph, computed only
// for the window [wx0, wx1] x [wy0, wy1] of the output.
struct Resample {
  int64_t sx, sy, cw, ch, pw, ph;
  bool smooth;  // bilinear 16.16 (32-bit only)
  bool indexed;
};

// How a draw walks its pixels.
enum class Walk { Straight, Rotated, Smooth };

}  // namespace blit_detail

struct BlitPlan {
  blit_detail::Geometry g;
  blit_detail::Source src;
  blit_detail::Resample rs{};
  blit_detail::Walk walk = blit_detail::Walk::Straight;
  BlitRoutine routine{};
  BlitRect clip;  // the surface and the object's own clip
  const ImageRecord* record = nullptr;
  bool resample = false;
  bool indexed = false;
  double alpha = 1;
  uint32_t key = 0;
};

// Sets the plan up for the draw BlitImage would make and reports what that
// draw reports; only a plan that reports Drawn may be drawn.
BlitResult PlanBlit(const SurfaceInfo& surface, BlitParams& params, const ImageRecord& record, int32_t sourceX,
                    int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, double alpha, uint32_t key,
                    BlitPlan& plan);

// The planned draw limited to the pixels inside any of `count` disjoint
// rectangles; each comes out exactly as the whole draw makes it. The plan
// may be drawn again (its geometry keeps only the last limit's clip).
void DrawBlitPlan(BlitPlan& plan, const BlitRect* limits, size_t count);

// A rotated or resized draw of a 32-bit picture with per-pixel alpha at a
// positive object alpha fetches, for each pixel of its bounds, one source
// pixel or none, whatever the place it is drawn at; the blend of that pixel
// is the straight draw's. Such a draw may be baked: the pixels it fetches laid
// out over its bounds (BakedSize, clear where it fetches none) are drawn
// straight and come out the same, without the rotation or the scaling.
bool CanBakeBlitPlan(const BlitPlan& plan);
// Width and height of the baked pixels.
void BakedSize(const BlitPlan& plan, int64_t& width, int64_t& height);
// Fills `out` (BakedSize, zeroed by the caller) with the fetched pixels.
void BakeBlitPlan(const BlitPlan& plan, uint32_t* out);
// Turns the plan into the straight draw of baked pixels (kept by the caller
// until the plan is drawn).
void UseBakedPixels(BlitPlan& plan, const uint32_t* pixels);
