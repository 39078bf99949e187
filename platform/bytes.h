// Little-endian words at arbitrary byte positions: the one way wire and file
// records are read and written. Network byte order (big-endian) for the
// proxy handshakes, which follow the internet protocols.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// Reads byte by byte, so p needs no alignment and the host's byte order does not matter: 34 12
// gives 0x1234.
inline uint16_t GetLe16(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
inline uint32_t GetLe32(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  // Each byte is widened to unsigned before the shift; as an int, a top byte of 0x80 or more would
  // reach the sign bit.
  return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
}
// The same 32 bits read as signed: FF FF FF FF gives -1.
inline int32_t GetLeI32(const void* p) { return static_cast<int32_t>(GetLe32(p)); }

inline void PutLe16(void* p, uint16_t v) {
  auto* b = static_cast<uint8_t*>(p);
  b[0] = static_cast<uint8_t>(v);
  b[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLe32(void* p, uint32_t v) {
  auto* b = static_cast<uint8_t*>(p);
  b[0] = static_cast<uint8_t>(v);
  b[1] = static_cast<uint8_t>(v >> 8);
  b[2] = static_cast<uint8_t>(v >> 16);
  b[3] = static_cast<uint8_t>(v >> 24);
}
// Negative values go out as two's complement: -2 is stored as FE FF FF FF.
inline void PutLeI32(void* p, int32_t v) { PutLe32(p, static_cast<uint32_t>(v)); }

inline void AppendLe32(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t b[4];
  PutLe32(b, v);
  out.insert(out.end(), b, b + 4);
}

// The high byte comes first: 12 34 gives 0x1234.
inline uint16_t GetBe16(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return static_cast<uint16_t>((b[0] << 8) | b[1]);
}
inline uint32_t GetBe32(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
}
inline void AppendBe16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
inline void AppendBe32(std::vector<uint8_t>& out, uint32_t v) {
  // shift has to be signed: it runs 24, 16, 8, 0 and ends at -8, which an unsigned counter could
  // not reach.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

}  // namespace platform
