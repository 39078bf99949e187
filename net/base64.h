// Base64 in the standard alphabet, as the HTTP proxy's Basic credentials need it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CBase64 {
 public:
  CBase64();
  virtual ~CBase64();

  // Decoding skips CR, LF, blank and tab. A character outside the alphabet,
  // or input that ends inside a group, fails with no output (0). Returns 1
  // when a '=' ended the data; 0 when it ran out after a whole group (the
  // bytes decoded so far stay in out).
  virtual int DecodeText(const std::string& text, std::vector<uint8_t>& out);
  virtual int DecodeBytes(const uint8_t* in, size_t n, std::vector<uint8_t>& out);
  // The text form breaks lines with CR LF after every 72 characters; the
  // byte form has no breaks. Both return 1.
  virtual int EncodeText(const uint8_t* bytes, size_t n, std::string& out);
  virtual int EncodeBytes(const uint8_t* bytes, size_t n, std::vector<uint8_t>& out);

  // Decode-table values that are not digits.
  static constexpr uint8_t kInvalid = 255;
  static constexpr uint8_t kSkipped = 254;
  static uint8_t DecodeValue(uint8_t c);
};
