// The blitter: draws a rectangle of one frame of an ImageRecord into a 32-bit
// ARGB surface, placed by the object's centre, clipped, resampled, rotated and
// composed in the mode that the colour key and the object's flags select.
//
// Integer fixed point throughout (10-bit nearest, 16.16 bilinear); the routine
// is chosen once per draw and its inner loops carry no mode decisions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/image_record.h"
#include "engine/object_flags.h"

// The destination of a draw. width is also the row stride in pixels.
struct SurfaceInfo {
  uint32_t* pixels = nullptr;  // 0xAARRGGBB words (bytes B, G, R, A)
  int32_t width = 0;
  int32_t height = 0;
  int32_t bytesPerPixel = 4;   // of the screen; not used by the blitter
  uint32_t colorKey = IMAGE_BLEND_KEY;
};

// Placement of one draw.
struct BlitParams {
  double angle = 0;      // degrees, positive turns counter-clockwise on the screen
  int32_t centreX = 0;   // destination pixel of the object's centre
  int32_t centreY = 0;
  int32_t x = 0;         // the object's own position (places the clip rectangle)
  int32_t y = 0;
  int32_t width = 0;     // size the source rectangle is drawn at
  int32_t height = 0;
  int32_t radius = 0;    // bounding radius for rotation; <= 0: computed and stored
  uint32_t flags = 0;    // the object's ObjectFlag word
  int32_t clipLeft = 0;  // the object's clip rectangle (with OBJ_CLIP)
  int32_t clipTop = 0;
  int32_t clipRight = 0;
  int32_t clipBottom = 0;
};

// Right and bottom exclusive.
struct BlitRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  bool Empty() const { return left >= right || top >= bottom; }
  friend bool operator==(const BlitRect&, const BlitRect&) = default;
};

// The routine a draw runs; one per image kind, geometry and mode.
enum class BlitRoutine {
  None,
  RowCopy,  // 32-bit opaque image at full alpha: rows copied whole
  Alpha,
  AlphaMasked,
  AlphaRotated,
  Opaque,
  OpaqueRotated,
  IndexedAlpha,
  IndexedAlphaMasked,
  IndexedAlphaRotated,
  Indexed,
  IndexedRotated,
  RotatedSmooth,
  IndexedAlphaRotatedSmooth,
  IndexedRotatedSmooth,
  InvertRotated,
  InvertIndexedRotated,
};

const char* BlitRoutineName(BlitRoutine routine);

// What a draw did.
enum class BlitResult {
  Drawn,       // the routine ran (it may still have touched no pixel)
  Nothing,     // empty source, zero size, empty clip or zero alpha
  NoPalette,   // indexed record without a palette (logged)
};

// The bounding radius of a width x height object: (int) sqrt((h/2)^2 + (w/2)^2),
// 0 when either is <= 0.
int32_t BlitRadius(int32_t width, int32_t height);

// The destination rectangle of a draw. Rotated: the square of side 2R about
// the centre (R computed and stored back when params.radius <= 0).
BlitRect GetSpriteBounds(BlitParams& params);

// A rectangle that holds every pixel a draw with these params can touch
// (whatever the source rectangle); params are not changed.
BlitRect GetBlitBounds(const BlitParams& params);

// The surface intersected with the clip rectangle moved by the object's offset
// from its centre; all zero when empty.
BlitRect GetBlitClipRect(const BlitParams& params, const SurfaceInfo& surface);

// The routine that BlitImage chooses for a record kind, flags, angle and alpha.
BlitRoutine SelectBlitRoutine(const ImageRecord& record, uint32_t flags, double angle,
                              double alpha);

// Draws the source rectangle (sourceY already includes the frame offset) of
// record into surface. alpha is the object's alpha (1.0 opaque); key is the
// ImageInfo colour key (0xFF00FF blends, anything else is matte colour and
// threshold).
BlitResult BlitImage(const SurfaceInfo& surface, BlitParams& params, const ImageRecord& record,
                     int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                     double alpha, uint32_t key);

// The same draw limited to the pixels inside `limit` as well: every pixel
// inside it comes out exactly as the unlimited draw makes it, and none outside
// is touched. The painter draws an item once per dirty rectangle this way.
BlitResult BlitImage(const SurfaceInfo& surface, BlitParams& params, const ImageRecord& record,
                     int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                     double alpha, uint32_t key, const BlitRect& limit);

// The same draw limited to the pixels inside any of `count` disjoint
// rectangles, set up once for them all (no limits: nothing is touched, and
// the result is still the whole draw's).
BlitResult BlitImage(const SurfaceInfo& surface, BlitParams& params, const ImageRecord& record,
                     int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                     double alpha, uint32_t key, const BlitRect* limits, size_t count);

// Where the blitter reports drawing errors ("256color pic without rgbquad!"):
// the engine's error log, unless a test sets its own (null restores the log).
using BlitErrorSink = void (*)(const char* text);
void SetBlitErrorSink(BlitErrorSink sink);

// The widest row code the blitter uses: 0 scalar, 1 four pixels (SSE2), 2 eight
// pixels (AVX2); by default the best the processor has. Every level gives the
// same pixels; tests run them all. Returns the level now in use (at most the best).
int SetBlitSimdLevel(int level);
