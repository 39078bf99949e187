// The picture formats platform/image decodes without SDL_image: each reader
// fills a DecodedImage or says why not. Used by DecodeImage only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/image.h"

namespace platform {

// Wireless bitmaps (type 0: one bit a pixel, 1 white, rows padded to a byte)
// by a reader of our own: two palette entries, black and white.
bool DecodeWbmp(const uint8_t* data, size_t size, DecodedImage* out, std::string* error);

// MNG animations (and the PNG and JNG pictures MNG files may be) through
// libmng: every frame as the animation shows it (layers laid over what the
// file leaves on the canvas, which starts clear), each with its delay.
bool DecodeMng(const uint8_t* data, size_t size, DecodedImage* out, std::string* error);

// Windows metafiles through libwmf, played onto a white picture that holds
// what the metafile draws, at the metafile's own size (scaled down past 2048
// pixels a side, aspect kept). Text needs the URW base fonts.
bool DecodeWmf(const uint8_t* data, size_t size, DecodedImage* out, std::string* error);

// The largest side a decoded picture may have.
inline constexpr int kMaxDecodedSide = 65535;

}  // namespace platform
