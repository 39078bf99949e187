/*
 * Turns an image record into one contiguous container and back. Encoding splits each raw frame
 * into a colour or index plane and an alpha plane, codes them as run-length or zlib streams
 * according to the kind, and lays out header, optional palette, each frame's header with its
 * streams, then an optional hot spot. Decoding checks the whole layout before it allocates, then
 * decodes the frames in order and merges the planes. No offsets are stored: both directions work
 * out positions from the header flags and stream lengths, so a layout change must be made in both.
 */
#include "engine/pps_codec.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "engine/engine_tools.h"
#include "platform/bytes.h"

using platform::GetLe16;
using platform::GetLe32;
using platform::PutLe16;
using platform::PutLe32;

// ---- headers ---------------------------------------------------------------

static_assert(kPpsHeaderSize == 32 && kPpsFrameHeaderSize == 20);

// Bytes 14-15 and 30-31 belong to no field; clearing the buffer first keeps them zero, so equal
// headers give equal bytes.
void WritePpsHeader(const PpsHeader& h, uint8_t out[kPpsHeaderSize]) {
  std::memset(out, 0, kPpsHeaderSize);
  out[0] = h.magic[0];
  out[1] = h.magic[1];
  out[2] = h.magic[2];
  out[3] = h.kind;
  PutLe32(out + 4, h.flags);
  PutLe16(out + 8, h.frameCount);
  PutLe16(out + 10, h.width);
  PutLe16(out + 12, h.height);
  PutLe32(out + 16, h.colorKey);
  PutLe32(out + 20, h.totalPixelBytes);
  PutLe32(out + 24, h.containerSize);
  PutLe16(out + 28, h.paletteCount);
}

// Checks only that enough bytes are there; magic, kind and sizes are left to the callers. The
// output is written only on success.
bool ReadPpsHeader(const uint8_t* data, size_t size, PpsHeader* out) {
  if (data == nullptr || size < kPpsHeaderSize || out == nullptr) return false;
  PpsHeader h;
  h.magic[0] = data[0];
  h.magic[1] = data[1];
  h.magic[2] = data[2];
  h.kind = data[3];
  h.flags = GetLe32(data + 4);
  h.frameCount = GetLe16(data + 8);
  h.width = GetLe16(data + 10);
  h.height = GetLe16(data + 12);
  h.colorKey = GetLe32(data + 16);
  h.totalPixelBytes = GetLe32(data + 20);
  h.containerSize = GetLe32(data + 24);
  h.paletteCount = GetLe16(data + 28);
  *out = h;
  return true;
}

// Bytes 2-3 lie between the 16-bit flags and the duration and stay zero from the clearing.
void WritePpsFrameHeader(const PpsFrameHeader& h, uint8_t out[kPpsFrameHeaderSize]) {
  std::memset(out, 0, kPpsFrameHeaderSize);
  PutLe16(out, h.flags);
  PutLe32(out + 4, h.duration);
  PutLe32(out + 8, h.colorLength);
  PutLe32(out + 12, h.alphaLength);
  PutLe32(out + 16, h.rawSize);
}

bool ReadPpsFrameHeader(const uint8_t* data, size_t size, PpsFrameHeader* out) {
  if (data == nullptr || size < kPpsFrameHeaderSize || out == nullptr) return false;
  out->flags = GetLe16(data);
  out->duration = GetLe32(data + 4);
  out->colorLength = GetLe32(data + 8);
  out->alphaLength = GetLe32(data + 12);
  out->rawSize = GetLe32(data + 16);
  return true;
}

// ---- run-length coding -------------------------------------------------------

namespace {

// The largest count a marker can hold: 6 bits in its first byte and 8 in its second, 63 + 255 * 64
// = 16383.
constexpr size_t kMaxRun = 16383;

// Byte and pixel RLE share one coder over units of `unit` bytes.
std::vector<uint8_t> RleEncode(const uint8_t* data, size_t count, size_t unit) {
  std::vector<uint8_t> out;
  if (data == nullptr || count == 0) return out;
  const auto same = [&](size_t a, size_t b) {
    return std::memcmp(data + a * unit, data + b * unit, unit) == 0;
  };
  // A unit belongs to a run when it equals either neighbour, so the first unit of a run already
  // counts as one: in A B B C both Bs do.
  const auto isRun = [&](size_t i) {
    return (i > 0 && same(i, i - 1)) || (i + 1 < count && same(i, i + 1));
  };
  // Bit 0 marks literals, bit 1 a second length byte, and the upper six bits hold the low part of
  // the count. A run of 100 gives (36 << 2) | 2 = 146, then 100 >> 6 = 1; five literals give the
  // single byte 21.
  const auto marker = [&](size_t n, bool run) {
    const uint8_t type = static_cast<uint8_t>((run ? 0 : 1) + (n >= 64 ? 2 : 0));
    out.push_back(static_cast<uint8_t>(((n & 63) << 2) | type));
    if (n >= 64) out.push_back(static_cast<uint8_t>(n >> 6));
  };
  // First pass counts the exact length, second writes.
  size_t total = 0;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) out.reserve(total);
    size_t i = 0;
    while (i < count) {
      // The first unit fixes the type of the whole segment. The bytes 5 5 7 8 become 8 5 (a run of
      // two) and 9 7 8 (two literals).
      const bool run = isRun(i);
      size_t n = 1;
      while (i + n < count && n < kMaxRun) {
        const size_t j = i + n;
        const bool r = isRun(j);
        // Two different runs can touch, as in A A B B, where isRun holds throughout; comparing
        // with the segment's first unit separates them.
        if (r != run || (run && !same(j, i))) break;
        ++n;
      }
      if (pass == 0) {
        total += 1 + (n >= 64 ? 1 : 0) + (run ? unit : n * unit);
      } else {
        marker(n, run);
        if (run) {
          const uint8_t* last = data + (i + n - 1) * unit;
          out.insert(out.end(), last, last + unit);
        } else {
          out.insert(out.end(), data + i * unit, data + (i + n) * unit);
        }
      }
      i += n;
    }
  }
  return out;
}

// Succeeds only when the stream fills the output exactly. A marker with a count of zero is
// accepted and writes nothing. On failure the output may be partly written.
bool RleDecode(const uint8_t* data, size_t size, uint8_t* out, size_t outSize, size_t unit) {
  if (out == nullptr || (data == nullptr && size != 0)) return false;
  size_t in = 0, pos = 0;
  while (in < size) {
    const uint8_t m = data[in++];
    size_t n = m >> 2;
    const bool run = (m & 1) == 0;
    if (m & 2) {
      if (in >= size) return false;
      n += size_t{data[in++]} << 6;
    }
    const size_t bytes = n * unit;
    // pos never exceeds outSize, so the subtraction cannot wrap, whereas a comparison of pos +
    // bytes would depend on the sum fitting.
    if (bytes > outSize - pos) return false;
    if (run) {
      // A run stores one unit whatever its length, while literals below need all their bytes in
      // the input.
      if (size - in < unit) return false;
      for (size_t k = 0; k < n; ++k) std::memcpy(out + pos + k * unit, data + in, unit);
      in += unit;
    } else {
      if (size - in < bytes) return false;
      std::memcpy(out + pos, data + in, bytes);
      in += bytes;
    }
    pos += bytes;
  }
  return pos == outSize;
}

}  // namespace

std::vector<uint8_t> RleEncodeBytes(const uint8_t* data, size_t count) { return RleEncode(data, count, 1); }
std::vector<uint8_t> RleEncodePixels(const uint8_t* data, size_t pixelCount) {
  return RleEncode(data, pixelCount, 3);
}
bool RleDecodeBytes(const uint8_t* data, size_t size, uint8_t* out, size_t outSize) {
  return RleDecode(data, size, out, outSize, 1);
}
bool RleDecodePixels(const uint8_t* data, size_t size, uint8_t* out, size_t outSize) {
  // Output grows by whole pixels of 3 bytes, so any other size could not be filled exactly and is
  // refused at once.
  return outSize % 3 == 0 && RleDecode(data, size, out, outSize, 3);
}

// ---- zlib --------------------------------------------------------------------

std::vector<uint8_t> CompressPlane(const uint8_t* data, size_t size) {
  // compressBound gives the worst-case size, so the buffer is large enough for any result. A valid
  // zlib stream has at least its header, which leaves the empty vector free to mean failure.
  std::vector<uint8_t> out(compressBound(static_cast<uLong>(size)));
  uLongf len = static_cast<uLongf>(out.size());
  if (compress(out.data(), &len, data, static_cast<uLong>(size)) != Z_OK) return {};
  out.resize(len);
  return out;
}

namespace {

// The plane must expand to exactly outSize: longer data fail inside uncompress, shorter data fail
// the comparison of len.
bool UncompressPlane(const uint8_t* data, size_t size, uint8_t* out, size_t outSize) {
  if (size == 0 || outSize == 0) return false;
  uLongf len = static_cast<uLongf>(outSize);
  return uncompress(out, &len, data, static_cast<uLong>(size)) == Z_OK && len == outSize;
}

// Kind 2 and everything outside 1 to 6 are refused by both the encoder and the decoder.
bool KnownKind(int kind) { return kind == 1 || (kind >= 3 && kind <= 6); }

// The streams of one frame.
struct FrameStreams {
  uint16_t flags = 0;
  std::vector<uint8_t> colour;
  std::vector<uint8_t> alpha;
};

// Kind 6: the RLE form unless zlib is strictly shorter.
void EncodeRleOrZlib(const uint8_t* plane, size_t units, bool indexed, FrameStreams& f) {
  // Both forms are built and compared for every frame, so frames of one image can differ. A tie
  // keeps the run-length form, as does a failed compression. The decoder tells the two apart by
  // the zlib flag alone.
  std::vector<uint8_t> rle = indexed ? RleEncodeBytes(plane, units) : RleEncodePixels(plane, units);
  std::vector<uint8_t> z = CompressPlane(plane, units * (indexed ? 1 : 3));
  if (!z.empty() && z.size() < rle.size()) {
    f.colour = std::move(z);
    f.flags |= PPS_FRAME_ZLIB;
  } else {
    f.colour = std::move(rle);
    f.flags |= PPS_FRAME_RLE;
  }
}

// Builds the streams of one raw frame (already of the full raw size).
FrameStreams EncodeFrame(const uint8_t* raw, size_t rawSize, size_t pixels, bool indexed, bool alpha,
                         int kind) {
  FrameStreams f;
  f.flags = static_cast<uint16_t>((indexed ? PPS_FRAME_INDEXED : 0) | (alpha ? PPS_FRAME_ALPHA : 0));
  // The raw form keeps the pixels interleaved, so alpha stays inside the colour stream and the
  // alpha stream is empty even when the alpha flag is set.
  if (kind == PPS_RAW) {  // CopyRawFrame
    f.colour.assign(raw, raw + rawSize);
    return f;
  }
  // Split into the colour or index plane and the alpha plane.
  std::vector<uint8_t> colour, alphaPlane;
  // Indexed pixels with alpha alternate index and alpha: 7 255 9 128 splits into the planes 7 9
  // and 255 128. Separate planes give each coder longer stretches of similar values.
  if (indexed) {
    if (alpha) {
      colour.resize(pixels);
      alphaPlane.resize(pixels);
      for (size_t i = 0; i < pixels; ++i) {
        colour[i] = raw[2 * i];
        alphaPlane[i] = raw[2 * i + 1];
      }
    } else {
      colour.assign(raw, raw + pixels);
    }
  } else {
    colour.resize(pixels * 3);
    if (alpha) alphaPlane.resize(pixels);
    // Without alpha the fourth byte of a pixel is dropped here, and the decoder puts 255 in its
    // place.
    for (size_t i = 0; i < pixels; ++i) {
      std::memcpy(&colour[3 * i], raw + 4 * i, 3);
      if (alpha) alphaPlane[i] = raw[4 * i + 3];
    }
  }
  switch (kind) {
    case PPS_RLE:
    case PPS_RLE_ZLIB_ALPHA:
      f.colour = indexed ? RleEncodeBytes(colour.data(), pixels) : RleEncodePixels(colour.data(), pixels);
      break;
    case PPS_ZLIB:
      f.colour = CompressPlane(colour.data(), colour.size());
      break;
    default:
      EncodeRleOrZlib(colour.data(), pixels, indexed, f);
      break;
  }
  // Only PPS_RLE run-length codes the alpha plane; the other split kinds use zlib. No frame flag
  // records this, so the decoder must derive the same choice from the kind.
  if (alpha)
    f.alpha = kind == PPS_RLE ? RleEncodeBytes(alphaPlane.data(), pixels)
                              : CompressPlane(alphaPlane.data(), alphaPlane.size());
  return f;
}

}  // namespace

// Returns a malloc-allocated buffer that the caller must release with free, or null on refused
// input, an oversized result or failed allocation. All frames are coded before anything is
// written, because the header and the allocation need the final size.
uint8_t* EncodePpsImage(const ImageRecord* record, const uint8_t* colorTable, int kind, uint32_t* size) {
  if (record == nullptr || !KnownKind(kind) || record->width == 0 || record->height == 0 ||
      record->frameCount == 0)
    return nullptr;
  const bool indexed = IsIndexedImage(*record);
  const bool alpha = (record->flags & IMAGE_ALPHA) != 0;
  const size_t pixels = size_t{record->width} * record->height;
  // Bytes per pixel are 1 for an index, 2 for index and alpha, and 4 for colour with or without
  // alpha: a 10 x 4 frame takes 40, 80 or 160.
  const size_t rawSize = pixels * (indexed ? (alpha ? 2 : 1) : 4);
  const bool withTable = (record->flags & IMAGE_COLOR_TABLE) != 0;
  // When both flags are set the fixed-size colour table wins and the palette is not stored; the
  // decoder applies the same precedence.
  const bool withPalette = !withTable && (record->flags & IMAGE_PALETTE) != 0;

  PpsHeader h;
  h.kind = static_cast<uint8_t>(kind);
  h.flags = record->flags;
  h.frameCount = record->frameCount;
  h.width = record->width;
  h.height = record->height;
  h.colorKey = record->colorKey;
  h.paletteCount = record->paletteCount;

  // Summed in 64 bits so that a result too large for the 32-bit header fields is caught below
  // instead of wrapping.
  uint64_t container = kPpsHeaderSize + (withTable ? kPpsColorTableSize : 0) +
                       (withPalette ? uint64_t{record->paletteCount} * 3 : 0);
  uint64_t total = 0;
  std::vector<FrameStreams> frames(record->frameCount);
  std::vector<uint8_t> raw(rawSize);
  size_t readPos = 0;
  for (size_t f = 0; f < frames.size(); ++f) {
    // A short pixel buffer repeats its last frame; what it lacks is zero.
    std::memset(raw.data(), 0, rawSize);
    if (record->pixels != nullptr && readPos < record->byteCount)
      std::memcpy(raw.data(), record->pixels + readPos, std::min<size_t>(rawSize, record->byteCount - readPos));
    frames[f] = EncodeFrame(raw.data(), rawSize, pixels, indexed, alpha, kind);
    total += rawSize;
    container += kPpsFrameHeaderSize + frames[f].colour.size() + frames[f].alpha.size();
    // Advances only while the buffer holds more than the frames so far. With 200 bytes and frames
    // of 100, frame 1 reads at 100, the total reaches 200, and frame 2 reads at 100 again.
    if (total < record->byteCount) readPos += rawSize;
  }
  if (record->flags & IMAGE_HOTSPOT) container += 4;
  if (container > UINT32_MAX || total > UINT32_MAX) return nullptr;
  h.totalPixelBytes = static_cast<uint32_t>(total);
  h.containerSize = static_cast<uint32_t>(container);

  // The size is exact, so each block written below must match a term added to container above.
  auto* out = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(container)));
  if (out == nullptr) return nullptr;
  uint8_t* p = out;
  WritePpsHeader(h, p);
  p += kPpsHeaderSize;
  if (withTable) {
    // A missing table is written as zeros rather than left out, since the flags already promise
    // its bytes to the decoder.
    if (colorTable != nullptr) std::memcpy(p, colorTable, kPpsColorTableSize);
    else std::memset(p, 0, kPpsColorTableSize);
    p += kPpsColorTableSize;
  } else if (withPalette) {
    const size_t n = size_t{record->paletteCount} * 3;
    if (record->palette != nullptr) std::memcpy(p, record->palette, n);
    else std::memset(p, 0, n);
    p += n;
  }
  // A single-frame image stores a duration of 0 even if its record has one.
  const bool durations = record->frameCount > 1 && (record->flags & IMAGE_DURATIONS) && record->durations;
  for (size_t f = 0; f < frames.size(); ++f) {
    PpsFrameHeader fh;
    fh.flags = frames[f].flags;
    fh.duration = durations ? record->durations[f] : 0;
    fh.colorLength = static_cast<uint32_t>(frames[f].colour.size());
    fh.alphaLength = static_cast<uint32_t>(frames[f].alpha.size());
    fh.rawSize = static_cast<uint32_t>(rawSize);
    WritePpsFrameHeader(fh, p);
    p += kPpsFrameHeaderSize;
    // An empty vector may return a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!frames[f].colour.empty()) std::memcpy(p, frames[f].colour.data(), frames[f].colour.size());
    p += frames[f].colour.size();
    if (!frames[f].alpha.empty()) std::memcpy(p, frames[f].alpha.data(), frames[f].alpha.size());
    p += frames[f].alpha.size();
  }
  if (record->flags & IMAGE_HOTSPOT) {
    // x goes in the high half and y in the low half. The casts to uint16_t stop the sign bits of a
    // negative y from spilling into x: (3, -2) becomes 0x0003FFFE.
    const uint32_t spot = (uint32_t{static_cast<uint16_t>(record->hotSpotX)} << 16) |
                          static_cast<uint16_t>(record->hotSpotY);
    PutLe32(p, spot);
  }
  if (size != nullptr) *size = h.containerSize;
  return out;
}

// ---- decoding ----------------------------------------------------------------

namespace {

// Decodes one frame's streams into raw (rawSize bytes).
bool DecodePpsFrame(int kind, const PpsFrameHeader& fh, const uint8_t* colour, const uint8_t* alphaData,
                    size_t pixels, bool indexed, bool alpha, uint8_t* raw, size_t rawSize) {
  if (kind == PPS_RAW) {
    // The copy takes rawSize bytes, so the stored length must equal it.
    if (fh.colorLength != rawSize) return false;
    std::memcpy(raw, colour, rawSize);
    return true;
  }
  const size_t colourSize = indexed ? pixels : pixels * 3;
  // DecodeColourStream
  const auto decodeColour = [&](uint8_t* out) {
    const bool zlib = kind == PPS_ZLIB || (kind == PPS_BEST && (fh.flags & PPS_FRAME_ZLIB));
    if (zlib) return UncompressPlane(colour, fh.colorLength, out, colourSize);
    // For PPS_BEST the frame's own flag picks the run-length unit, for other kinds the header's
    // flags do; either way the output is bounded by colourSize.
    const bool bytes = kind == PPS_BEST ? (fh.flags & PPS_FRAME_INDEXED) != 0 : indexed;
    return bytes ? RleDecodeBytes(colour, fh.colorLength, out, colourSize)
                 : RleDecodePixels(colour, fh.colorLength, out, colourSize);
  };
  // With one byte per pixel the index plane is already the raw frame, so it is decoded in place
  // without a merge.
  if (indexed && !alpha) return decodeColour(raw);

  // Starting the alpha plane at 255 makes colour pixels opaque when the image stores no alpha.
  std::vector<uint8_t> colourPlane(colourSize), alphaPlane(pixels, 255);
  if (!decodeColour(colourPlane.data())) return false;
  if (alpha) {
    const bool ok = kind == PPS_RLE ? RleDecodeBytes(alphaData, fh.alphaLength, alphaPlane.data(), pixels)
                                    : UncompressPlane(alphaData, fh.alphaLength, alphaPlane.data(), pixels);
    if (!ok) return false;
  }
  // MergePlanes
  for (size_t i = 0; i < pixels; ++i) {
    if (indexed) {
      raw[2 * i] = colourPlane[i];
      raw[2 * i + 1] = alphaPlane[i];
    } else {
      std::memcpy(raw + 4 * i, &colourPlane[3 * i], 3);
      raw[4 * i + 3] = alphaPlane[i];
    }
  }
  return true;
}

}  // namespace

// Returns the number of pixel bytes, or 0 on failure, in which case the caller's record is left
// untouched.
uint32_t DecodePpsImage(const uint8_t* data, size_t size, ImageRecord* record) {
  PpsHeader h;
  if (record == nullptr || !ReadPpsHeader(data, size, &h)) return 0;
  if (h.magic[0] != 'p' || h.magic[1] != 'p' || h.magic[2] != 's') return 0;
  if (!KnownKind(h.kind) || h.frameCount == 0 || h.width == 0 || h.height == 0) return 0;
  // The stated size, not the size of the data, bounds all later reads; bytes after the container
  // are ignored.
  if (h.containerSize < kPpsHeaderSize || h.containerSize > size) return 0;
  const size_t end = h.containerSize;

  const bool withTable = (h.flags & IMAGE_COLOR_TABLE) != 0;
  const bool withPalette = !withTable && (h.flags & IMAGE_PALETTE) != 0;
  const bool indexed = withTable || withPalette;
  const bool alpha = (h.flags & IMAGE_ALPHA) != 0;
  if (withPalette && (h.paletteCount == 0 || h.paletteCount > 256)) return 0;
  const uint64_t pixels = uint64_t{h.width} * h.height;
  const uint64_t rawSize = pixels * (indexed ? (alpha ? 2 : 1) : 4);
  // The factors come from 16-bit fields, so the product fits 64 bits. Equality with a 32-bit field
  // then proves that every frame offset fits 32 bits too.
  if (rawSize * h.frameCount != h.totalPixelBytes) return 0;

  size_t pos = kPpsHeaderSize;
  const size_t paletteBytes = withTable ? kPpsColorTableSize : withPalette ? size_t{h.paletteCount} * 3 : 0;
  if (end - pos < paletteBytes) return 0;

  // Walk the frame headers first, so that nothing is allocated for a container
  // whose frames do not fit its data or could not expand to the stated size
  // (no stream form yields more than 16383 bytes per stored byte).
  {
    size_t at = pos + paletteBytes;
    for (size_t f = 0; f < h.frameCount; ++f) {
      PpsFrameHeader fh;
      if (!ReadPpsFrameHeader(data + at, end - at, &fh) || fh.rawSize != rawSize) return 0;
      at += kPpsFrameHeaderSize;
      // Added in 64 bits, because two 32-bit lengths could wrap and pass the check.
      const uint64_t streams = uint64_t{fh.colorLength} + fh.alphaLength;
      // For example, a frame of 40000 raw bytes needs at least 3 stored bytes, as 2 * 16383 is
      // only 32766.
      if (streams > end - at || rawSize > streams * 16383) return 0;
      at += static_cast<size_t>(streams);
    }
    if ((h.flags & IMAGE_HOTSPOT) && end - at < 4) return 0;
  }

  // Built in a local record, so a failure part way can free everything here and leave the caller's
  // record alone.
  ImageRecord r;
  r.width = h.width;
  r.height = h.height;
  r.byteCount = h.totalPixelBytes;
  r.colorKey = h.colorKey;
  r.frameCount = h.frameCount;
  r.flags = h.flags;
  r.paletteCount = h.paletteCount;
  r.pixels = static_cast<uint8_t*>(std::malloc(h.totalPixelBytes));
  if (paletteBytes) {
    r.palette = static_cast<uint8_t*>(std::malloc(paletteBytes));
    if (r.palette) std::memcpy(r.palette, data + pos, paletteBytes);
    pos += paletteBytes;
  }
  if (h.flags & IMAGE_DURATIONS) r.durations = static_cast<uint32_t*>(std::calloc(h.frameCount, 4));
  // An index is one byte, so the key 256 matches no pixel and nothing is treated as transparent by
  // it.
  if (withTable && !(h.flags & IMAGE_TRANSPARENT)) r.colorKey = 256;

  // Allocation failures are gathered here; the frame loop is then skipped and the clean-up at the
  // end frees whatever was obtained.
  bool ok = r.pixels != nullptr && (!paletteBytes || r.palette) && (!(h.flags & IMAGE_DURATIONS) || r.durations);
  for (size_t f = 0; ok && f < h.frameCount; ++f) {
    PpsFrameHeader fh;
    ok = ReadPpsFrameHeader(data + pos, end - pos, &fh) && fh.rawSize == rawSize;
    if (!ok) break;
    pos += kPpsFrameHeaderSize;
    const uint64_t streams = uint64_t{fh.colorLength} + fh.alphaLength;
    if (streams > end - pos) {
      ok = false;
      break;
    }
    // The alpha stream follows the colour stream directly, and frame f fills its own slice of the
    // pixels at f * rawSize.
    ok = DecodePpsFrame(h.kind, fh, data + pos, data + pos + fh.colorLength, static_cast<size_t>(pixels),
                        indexed, alpha, r.pixels + f * rawSize, static_cast<size_t>(rawSize));
    if (r.durations) r.durations[f] = fh.duration;
    pos += static_cast<size_t>(streams);
  }
  if (ok && (h.flags & IMAGE_HOTSPOT)) {
    if (end - pos < 4) {
      ok = false;
    } else {
      const uint32_t spot = GetLe32(data + pos);
      // Narrowing to int16_t brings back negative coordinates: the low half 0xFFFE becomes -2.
      r.hotSpotX = static_cast<int16_t>(spot >> 16);
      r.hotSpotY = static_cast<int16_t>(spot & 0xFFFF);
    }
  }
  if (!ok) {
    FreeImageRecord(&r);
    return 0;
  }
  *record = r;
  return h.totalPixelBytes;
}

// Checks the magic and the stated size but not the frames, so a saved file can still fail to
// decode. Returns 0 when refused, otherwise the result of WriteWholeFile.
int SavePpsFile(const uint8_t* data, size_t size, const std::string& path) {
  PpsHeader h;
  if (!ReadPpsHeader(data, size, &h) || h.magic[0] != 'p' || h.magic[1] != 'p' || h.magic[2] != 's')
    return 0;
  // Only the stated container is written, and only when the data hold it all.
  if (h.containerSize == 0 || h.containerSize > size) return 0;
  return WriteWholeFile(path.c_str(), data, h.containerSize);
}
