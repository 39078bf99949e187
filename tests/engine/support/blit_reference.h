// A plain scalar model of the blitter for the tests: every pixel computed
// straight from the composing rules, one channel at a time, with the whole
// resampled source built first. The engine's blitter must match it byte for byte.
#pragma once

#include <cstdint>

#include "engine/blit.h"

BlitResult ReferenceBlitImage(const SurfaceInfo& surface, BlitParams& params,
                              const ImageRecord& record, int32_t sourceX, int32_t sourceY,
                              int32_t sourceWidth, int32_t sourceHeight, double alpha,
                              uint32_t key);
