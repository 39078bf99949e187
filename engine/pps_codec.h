// The engine's own image container (".pps"): a 32-byte header, an optional
// colour table or palette, frames with colour and alpha streams (raw, run-length
// or zlib), and an optional hot spot. All numbers little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/image_record.h"

enum PpsCompression : uint8_t {
  PPS_RAW = 1,
  PPS_RLE = 3,
  PPS_RLE_ZLIB_ALPHA = 4,
  PPS_ZLIB = 5,
  PPS_BEST = 6,  // per frame, the shorter of RLE and zlib for the colour stream
};

enum PpsFrameFlag : uint16_t {
  PPS_FRAME_INDEXED = 0x1,
  PPS_FRAME_ALPHA = 0x4,
  PPS_FRAME_RLE = 0x10,
  PPS_FRAME_ZLIB = 0x20,
};

inline constexpr size_t kPpsHeaderSize = 32;
inline constexpr size_t kPpsFrameHeaderSize = 20;
inline constexpr size_t kPpsColorTableSize = 32;

struct PpsHeader {
  uint8_t magic[3] = {'p', 'p', 's'};
  uint8_t kind = 0;
  uint32_t flags = 0;
  uint16_t frameCount = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint32_t colorKey = 0;
  uint32_t totalPixelBytes = 0;
  uint32_t containerSize = 0;
  uint16_t paletteCount = 0;
};

struct PpsFrameHeader {
  uint16_t flags = 0;
  uint32_t duration = 0;
  uint32_t colorLength = 0;
  uint32_t alphaLength = 0;
  uint32_t rawSize = 0;
};

// Field-by-field little-endian forms; Read* fail when fewer bytes are given.
void WritePpsHeader(const PpsHeader& h, uint8_t out[kPpsHeaderSize]);
bool ReadPpsHeader(const uint8_t* data, size_t size, PpsHeader* out);
void WritePpsFrameHeader(const PpsFrameHeader& h, uint8_t out[kPpsFrameHeaderSize]);
bool ReadPpsFrameHeader(const uint8_t* data, size_t size, PpsFrameHeader* out);

// The whole container for record; its length is the header's container size
// (also stored in *size when given). colorTable is the 32-byte table written for
// IMAGE_COLOR_TABLE records (may be null: zeros). Null for an empty record or an
// unknown kind. The caller frees the buffer with std::free.
uint8_t* EncodePpsImage(const ImageRecord* record, const uint8_t* colorTable, int kind,
                        uint32_t* size = nullptr);

// Fills record from the size bytes of a container and returns its total pixel
// byte count. 0, with record untouched, for data that are not a well-formed
// container (bad magic, unknown kind, zero frames, lengths past the data,
// streams that do not decode to the frame's size). The caller sets serial,
// frames per row and load time.
uint32_t DecodePpsImage(const uint8_t* data, size_t size, ImageRecord* record);

// Writes the container (its stated size, which must fit in size) to path;
// 1 on success, 0 for data that are not a container or a failed write.
int SavePpsFile(const uint8_t* data, size_t size, const std::string& path);

// The run-length coders: byte units (RleEncodeBytes) or 3-byte pixels.
std::vector<uint8_t> RleEncodeBytes(const uint8_t* data, size_t count);
std::vector<uint8_t> RleEncodePixels(const uint8_t* data, size_t pixelCount);
// Decode into exactly outSize bytes; false when the stream is damaged, ends
// early or would write past outSize.
bool RleDecodeBytes(const uint8_t* data, size_t size, uint8_t* out, size_t outSize);
bool RleDecodePixels(const uint8_t* data, size_t size, uint8_t* out, size_t outSize);

// zlib's compress of a plane (zlib format, default level).
std::vector<uint8_t> CompressPlane(const uint8_t* data, size_t size);
