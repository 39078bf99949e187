// Pictures of the formats the image decoder reads without SDL_image, built
// byte by byte: a wireless bitmap, a two-frame MNG animation (stored zlib
// streams, CRCs computed here) and a placeable metafile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace picture_bytes {

// ---- Wireless bitmaps --------------------------------------------------------

// Type 0, no extension: width and height as multi-byte integers, then rows of
// bits, 1 white, padded to a byte.
inline std::vector<uint8_t> Wbmp(std::vector<uint8_t> header, const std::vector<uint8_t>& rows) {
  header.insert(header.end(), rows.begin(), rows.end());
  return header;
}

// ---- MNG, built from stored (uncompressed) zlib streams ---------------------

inline void Be32(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

inline uint32_t Crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

inline void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
  Be32(out, static_cast<uint32_t>(body.size()));
  std::vector<uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  out.insert(out.end(), typed.begin(), typed.end());
  Be32(out, Crc32(typed.data(), typed.size()));
}

inline std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> z = {0x78, 0x01, 0x01};
  const uint16_t len = static_cast<uint16_t>(raw.size());
  z.push_back(static_cast<uint8_t>(len)), z.push_back(static_cast<uint8_t>(len >> 8));
  z.push_back(static_cast<uint8_t>(~len)), z.push_back(static_cast<uint8_t>(~len >> 8));
  z.insert(z.end(), raw.begin(), raw.end());
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
  Be32(z, (b << 16) | a);
  return z;
}

// One embedded picture of w x h pixels of a single RGBA colour.
inline void PngChunks(std::vector<uint8_t>& out, uint32_t w, uint32_t h, const uint8_t (&rgba)[4]) {
  std::vector<uint8_t> ihdr;
  Be32(ihdr, w), Be32(ihdr, h);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  Chunk(out, "IHDR", ihdr);
  std::vector<uint8_t> raw;
  for (uint32_t y = 0; y < h; ++y) {
    raw.push_back(0);
    for (uint32_t x = 0; x < w; ++x) raw.insert(raw.end(), rgba, rgba + 4);
  }
  Chunk(out, "IDAT", StoredZlib(raw));
  Chunk(out, "IEND", {});
}

// Two frames of 3 x 2 pixels, red then half-clear blue laid over it, 20
// ticks of 1/100 s each.
inline std::vector<uint8_t> TwoFrameMng() {
  std::vector<uint8_t> out = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> mhdr;
  for (uint32_t v : {3u, 2u, 100u, 0u, 0u, 0u, 0u}) Be32(mhdr, v);
  Chunk(out, "MHDR", mhdr);
  std::vector<uint8_t> fram = {1, 0, 2, 0, 0, 0};  // mode 1, no name, a delay for every frame
  Be32(fram, 20);
  Chunk(out, "FRAM", fram);
  const uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 128};
  PngChunks(out, 3, 2, red);
  PngChunks(out, 3, 2, blue);
  Chunk(out, "MEND", {});
  return out;
}

// ---- Metafiles ----------------------------------------------------------------

inline void Le16(std::vector<uint8_t>& v, uint16_t x) { v.push_back(static_cast<uint8_t>(x)), v.push_back(static_cast<uint8_t>(x >> 8)); }
inline void Le32(std::vector<uint8_t>& v, uint32_t x) { Le16(v, static_cast<uint16_t>(x)), Le16(v, static_cast<uint16_t>(x >> 16)); }

inline void Record(std::vector<uint8_t>& v, uint16_t function, const std::vector<uint16_t>& params) {
  Le32(v, static_cast<uint32_t>(3 + params.size()));
  Le16(v, function);
  for (uint16_t p : params) Le16(v, p);
}

// A placeable metafile of 40 x 30 units at 72 an inch drawing a rectangle
// filled red from (5, 5) to (35, 25) with the default pen.
inline std::vector<uint8_t> RedRectangleWmf() {
  std::vector<uint8_t> records;
  Record(records, 0x020B, {0, 0});                  // SetWindowOrg
  Record(records, 0x020C, {30, 40});                // SetWindowExt (y, x)
  Record(records, 0x02FC, {0, 0x00FF, 0x0000, 0});  // CreateBrushIndirect: solid, COLORREF red
  Record(records, 0x012D, {0});                     // SelectObject
  Record(records, 0x041B, {25, 35, 5, 5});          // Rectangle (bottom, right, top, left)
  Record(records, 0x0000, {});                      // end
  std::vector<uint8_t> out;
  std::vector<uint16_t> placeable = {0xCDD7, 0x9AC6, 0, 0, 0, 40, 30, 72, 0, 0};
  uint16_t sum = 0;
  for (uint16_t w : placeable) sum ^= w;
  placeable.push_back(sum);
  for (uint16_t w : placeable) Le16(out, w);
  const uint32_t words = static_cast<uint32_t>((18 + records.size()) / 2);
  Le16(out, 1), Le16(out, 9), Le16(out, 0x0300);
  Le32(out, words);
  Le16(out, 1);
  Le32(out, 7);
  Le16(out, 0);
  out.insert(out.end(), records.begin(), records.end());
  return out;
}

}  // namespace picture_bytes
