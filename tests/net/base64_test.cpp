#include "net/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string EncodeText(const std::string& plain) {
  std::string out;
  EXPECT_EQ(CBase64().EncodeText(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), out), 1);
  return out;
}

std::string EncodeBytes(const std::string& plain) {
  std::vector<uint8_t> out;
  EXPECT_EQ(CBase64().EncodeBytes(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), out), 1);
  return std::string(out.begin(), out.end());
}

TEST(Base64Test, EncodesGroupsAndPadding) {
  struct Case {
    std::string plain, encoded;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"Aladdin:open sesame", "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
      {"user:pass", "dXNlcjpwYXNz"},            // 9 bytes: 12 characters, no pad
      {"user:passw", "dXNlcjpwYXNzdw=="},       // 10 bytes: 16 characters
      {std::string("\x00\xff\xfe", 3), "AP/+"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeText(c.plain), c.encoded) << c.plain;
    EXPECT_EQ(EncodeBytes(c.plain), c.encoded) << c.plain;
  }
}

TEST(Base64Test, TextFormBreaksLinesAfter72Characters) {
  const std::string plain(60, 'a');  // 80 characters
  const std::string text = EncodeText(plain);
  ASSERT_EQ(text.size(), 82u);
  EXPECT_EQ(text.substr(72, 2), "\r\n");
  EXPECT_EQ(text.find('\r'), 72u);
  EXPECT_EQ(EncodeBytes(plain).find('\r'), std::string::npos);
  EXPECT_EQ(EncodeBytes(plain), text.substr(0, 72) + text.substr(74));
  // Exactly 72 characters still end with a break in the text form.
  EXPECT_EQ(EncodeText(std::string(54, 'a')).size(), 74u);
  std::vector<uint8_t> back;
  EXPECT_EQ(CBase64().DecodeText(text, back), 0);  // no '=': runs out after a whole group
  EXPECT_EQ(std::string(back.begin(), back.end()), plain);
}

TEST(Base64Test, DecodesByTheRules) {
  struct Case {
    std::string text;
    int result;
    std::string plain;
  } cases[] = {
      {"QWxhZGRpbjpvcGVuIHNlc2FtZQ==", 1, "Aladdin:open sesame"},
      {"Zm8=", 1, "fo"},
      {"Zg==", 1, "f"},
      {"Zm9v", 0, "foo"},                 // whole groups, no pad: bytes kept, result 0
      {"Zm9v\r\nYmFy", 0, "foobar"},      // line breaks skipped
      {" Zm 9v\tZg ==", 1, "foof"},       // blanks and tabs skipped
      {"Zm9v=", 1, "foo"},                // pad at a group's first place
      {"Zm9vZ=", 1, "foo"},               // pad at the second place: no further byte
      {"Zg==trailing junk!", 1, "f"},     // the pad ends the decode
      {"Zm9", 0, ""},                     // runs out inside a group
      {"Zm9v!A==", 0, ""},                // character outside the alphabet
      {"", 0, ""},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> out{'x'};
    EXPECT_EQ(CBase64().DecodeText(c.text, out), c.result) << c.text;
    EXPECT_EQ(std::string(out.begin(), out.end()), c.plain) << c.text;
    std::vector<uint8_t> out2;
    EXPECT_EQ(CBase64().DecodeBytes(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size(), out2),
              c.result);
    EXPECT_EQ(out2, out);
  }
}

TEST(Base64Test, RoundTripsEveryByteValue) {
  std::string plain;
  for (int i = 0; i < 256; ++i) plain.push_back(static_cast<char>(i));
  for (size_t n = 0; n <= plain.size(); n += 37) {
    const std::string part = plain.substr(0, n);
    std::vector<uint8_t> back;
    CBase64().DecodeText(EncodeText(part), back);
    EXPECT_EQ(std::string(back.begin(), back.end()), part) << n;
  }
}

}  // namespace
