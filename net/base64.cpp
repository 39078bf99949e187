/*
 * Converts between bytes and Base64 text. Both encoders clear their output and run the Encode
 * template with their own sink, differing in the container and in the line breaks. Both decoders
 * share Decode, which looks each character up in a 256-entry table built at compile time and
 * gathers digits into groups of four. The object holds no state of its own here.
 */
#include "net/base64.h"

#include <array>

namespace {

constexpr char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kLineLength = 72;

// Starts with each entry invalid, then overwrites the 64 digits and the four skipped blanks. '='
// stays invalid, so Decode must test for it before the lookup.
constexpr std::array<uint8_t, 256> MakeDecodeTable() {
  std::array<uint8_t, 256> t{};
  for (auto& v : t) v = CBase64::kInvalid;
  for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
  for (char c : {'\r', '\n', ' ', '\t'}) t[static_cast<uint8_t>(c)] = CBase64::kSkipped;
  return t;
}

constexpr std::array<uint8_t, 256> kDecode = MakeDecodeTable();

// Appends the encoding of bytes to out through put(char); a line break after
// every 72 characters when breakLines is set.
template <typename Put>
void Encode(const uint8_t* bytes, size_t n, bool breakLines, Put put) {
  size_t column = 0;
  auto emit = [&](char c) {
    put(c);
    // The break follows the 72nd character at once, so a text of exactly 72 characters also ends
    // with CR LF.
    if (breakLines && ++column == kLineLength) {
      put('\r');
      put('\n');
      column = 0;
    }
  };
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    // Three bytes make 24 bits, cut into four 6-bit digits: "Man" is 0x4D616E, digits 19, 22, 5,
    // 46, hence "TWFu".
    uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    emit(kAlphabet[(v >> 18) & 63]);
    emit(kAlphabet[(v >> 12) & 63]);
    emit(kAlphabet[(v >> 6) & 63]);
    emit(kAlphabet[v & 63]);
  }
  if (n - i == 1) {
    // The missing bytes count as zero bits: "M" gives digits 19 and 16, then two pads, "TQ==".
    uint32_t v = uint32_t{bytes[i]} << 16;
    emit(kAlphabet[(v >> 18) & 63]);
    emit(kAlphabet[(v >> 12) & 63]);
    emit('=');
    emit('=');
  } else if (n - i == 2) {
    uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8);
    emit(kAlphabet[(v >> 18) & 63]);
    emit(kAlphabet[(v >> 12) & 63]);
    emit(kAlphabet[(v >> 6) & 63]);
    emit('=');
  }
}

int Decode(const uint8_t* in, size_t n, std::vector<uint8_t>& out) {
  out.clear();
  uint8_t group[4];
  int place = 0;
  for (size_t i = 0; i < n; ++i) {
    uint8_t c = in[i];
    // The first '=' ends the work; whatever stands behind it is not looked at.
    if (c == '=') {
      // A pad at the first or second place completes no byte; at the third
      // place one byte, at the fourth two.
      if (place == 2) {
        out.push_back(static_cast<uint8_t>((group[0] << 2) | (group[1] >> 4)));
      } else if (place == 3) {
        out.push_back(static_cast<uint8_t>((group[0] << 2) | (group[1] >> 4)));
        out.push_back(static_cast<uint8_t>((group[1] << 4) | (group[2] >> 2)));
      }
      return 1;
    }
    uint8_t v = kDecode[c];
    if (v == CBase64::kSkipped) continue;
    if (v == CBase64::kInvalid) {
      out.clear();
      return 0;
    }
    group[place++] = v;
    if (place == 4) {
      out.push_back(static_cast<uint8_t>((group[0] << 2) | (group[1] >> 4)));
      out.push_back(static_cast<uint8_t>((group[1] << 4) | (group[2] >> 2)));
      out.push_back(static_cast<uint8_t>((group[2] << 6) | group[3]));
      place = 0;
    }
  }
  // A return of 0 alone does not tell success from failure; a caller has to look at out as well.
  if (place != 0) out.clear();  // ran out inside a group
  return 0;
}

}  // namespace

CBase64::CBase64() = default;
CBase64::~CBase64() = default;

uint8_t CBase64::DecodeValue(uint8_t c) { return kDecode[c]; }

int CBase64::DecodeText(const std::string& text, std::vector<uint8_t>& out) {
  return Decode(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out);
}

int CBase64::DecodeBytes(const uint8_t* in, size_t n, std::vector<uint8_t>& out) {
  // A null input counts as empty, whatever n says, and leaves out empty.
  return Decode(in, in ? n : 0, out);
}

int CBase64::EncodeText(const uint8_t* bytes, size_t n, std::string& out) {
  out.clear();
  if (bytes) Encode(bytes, n, true, [&](char c) { out.push_back(c); });
  return 1;
}

int CBase64::EncodeBytes(const uint8_t* bytes, size_t n, std::vector<uint8_t>& out) {
  out.clear();
  if (bytes) Encode(bytes, n, false, [&](char c) { out.push_back(static_cast<uint8_t>(c)); });
  return 1;
}
