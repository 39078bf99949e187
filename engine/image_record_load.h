// Pictures decoded straight into image records: ".pps" containers through the
// engine's own codec, every other picture format through the platform decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/image_record.h"

namespace platform {
struct DecodedImage;
}

// Fills an empty record from a decoded picture in the paint module's form:
// palette pictures of 1..256 entries stay indexed (flag 0x4, colour key = the
// transparent index or 256), others are 32-bit (colour key = the transparent
// colour); flag 0x1 when transparent and some pixel is, 0x8 when alpha is real,
// 0x10 with durations (the file's delay, 40 ms when none) for several frames.
// False for an empty picture.
bool ImageRecordFromDecoded(const platform::DecodedImage& img, ImageRecord* out);

// Decodes size bytes of a picture with the given lower-cased extension (with
// its dot) into an empty record: serial 0, frames per row 1. False, with the
// record untouched, for an unknown format or data that do not decode.
bool DecodePictureRecord(const uint8_t* data, size_t size, std::string_view extension, ImageRecord* out);
