/*
 * Exercises the byte buffer, the field splitter, the hex, number and path helpers, the system
 * probes and the lock guards through their public calls. Each test builds its own objects and
 * shares no state with the others, so order does not matter. Tables of cases drive the splitter
 * and the hex parser, where one input differs from the next by a single edge. The path test writes
 * under the system's temporary directory and removes its directory at the end, and the probe test
 * accepts a range because its results depend on the machine.
 */
#include "net/qmt_buffer.h"
#include "net/qmt_lock.h"
#include "net/qmt_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

namespace {

TEST(QmtBufferTest, GrowsIn1024ByteSteps) {
  CQmtBuffer b;
  EXPECT_EQ(b.GetLength(), 0u);
  EXPECT_EQ(b.GetCapacity(), 0u);
  // 1025 is one byte more than a single step holds, so the capacity has to round up to 2 * 1024 =
  // 2048.
  std::vector<uint8_t> data(1025, 7);
  EXPECT_EQ(b.Append(data.data(), 1025), 1025u);
  EXPECT_EQ(b.GetCapacity(), 2048u);
  b.Clear();
  EXPECT_EQ(b.GetLength(), 0u);
  EXPECT_GE(b.GetCapacity(), 1024u);
  CQmtBuffer fresh;
  // Clear on a buffer that never held data still leaves it with one step, so the capacity goes
  // from 0 to 1024.
  fresh.Clear();
  EXPECT_EQ(fresh.GetCapacity(), 1024u);
}

TEST(QmtBufferTest, ConsumesFromTheFront) {
  CQmtBuffer b;
  b.Append("world", 5);
  b.Prepend("hello ", 6);
  // Zero-filled so that the six bytes read, which carry no terminator of their own, compare as a C
  // string.
  char out[16] = {};
  EXPECT_EQ(b.Read(out, 6), 6u);
  EXPECT_STREQ(out, "hello ");
  EXPECT_EQ(b.GetLength(), 5u);
  EXPECT_EQ(std::memcmp(b.GetAt(0), "world", 5), 0);
  EXPECT_EQ(b.Consume(2), 2u);
  EXPECT_EQ(std::memcmp(b.GetAt(0), "rld", 3), 0);
}

TEST(QmtBufferTest, ReadPastTheEndAndAboveTheCapacity) {
  CQmtBuffer b;
  b.Append("abc", 3);
  char out[2048] = {};
  EXPECT_EQ(b.Read(out, 2000), 0u);  // above the 1024 capacity: nothing
  EXPECT_EQ(b.GetLength(), 3u);
  EXPECT_EQ(b.Read(out, 100), 3u);   // more than held: what is there
  EXPECT_EQ(b.GetLength(), 0u);
  b.Append("xy", 2);
  // Consume keeps the same two rules as Read: 5000 removes nothing, while 500 is cut to the 2
  // bytes held.
  EXPECT_EQ(b.Consume(5000), 0u);
  EXPECT_EQ(b.Consume(500), 2u);
  EXPECT_EQ(b.GetLength(), 0u);
}

TEST(QmtBufferTest, SizesPast32BitsAreRefusedUntouched) {
  CQmtBuffer b;
  b.Append("abc", 3);
  // 3 + 0xFFFFFFFE is 0x100000001, which is 1 in 32 bits and would seem to fit. The source has
  // only 4 bytes, so the refusal must come before any copy.
  const char small[4] = "xyz";
  // length + n wraps a 32-bit word: nothing may be copied past the block.
  EXPECT_THROW(b.Append(small, 0xFFFFFFFEu), std::bad_alloc);
  EXPECT_THROW(b.Prepend(small, 0xFFFFFFFEu), std::bad_alloc);
  EXPECT_EQ(b.GetLength(), 3u);
  EXPECT_EQ(std::memcmp(b.GetAt(0), "abc", 3), 0);
}

TEST(QmtSplitStringTest, TableOfCases) {
  struct Case {
    const char* text;
    int limit;
    std::vector<std::string> fields;
    const char* rest;  // nullptr when the text was used up
  } cases[] = {
      {"a|b|c", 2, {"a", "b"}, "c"},
      {"a|b|c", 5, {"a", "b", "c"}, nullptr},
      {"", 5, {""}, nullptr},
      {"a||b", 5, {"a", "", "b"}, nullptr},
      {"a|b|", 5, {"a", "b", ""}, nullptr},
      {"|", 5, {"", ""}, nullptr},
      {"a|b", 1, {"a"}, "b"},
      // GBK characters whose second byte is '|' stay whole; a lead byte
      // at the very end is only a byte.
      {"\x81|\xC0|x|\xB0\xA1", 5, {"\x81|\xC0|x", "\xB0\xA1"}, nullptr},
      {"\x81||a", 5, {"\x81|", "a"}, nullptr},
      {"a\x81", 5, {"a\x81"}, nullptr},
      {"\xFF|a", 5, {"\xFF", "a"}, nullptr},  // 0xFF begins no character
  };
  for (const auto& c : cases) {
    // The splitter takes a writable char*, so it gets a copy of the literal, terminator included.
    std::vector<char> buf(c.text, c.text + std::strlen(c.text) + 1);
    char* fields[8] = {};
    // Starts as a junk non-null pointer, so a nullptr seen below must have been stored by the
    // call.
    char* rest = reinterpret_cast<char*>(1);
    int n = QmtSplitString(buf.data(), fields, c.limit, &rest);
    // Fatal on a mismatch, because the loop below uses n to index c.fields.
    ASSERT_EQ(n, static_cast<int>(c.fields.size())) << c.text << " limit " << c.limit;
    for (int i = 0; i < n; ++i) EXPECT_EQ(fields[i], c.fields[static_cast<size_t>(i)]) << c.text;
    if (c.rest) {
      ASSERT_NE(rest, nullptr);
      EXPECT_STREQ(rest, c.rest);
    } else {
      EXPECT_EQ(rest, nullptr) << c.text;
    }
  }
  char* fields[2];
  char* rest = nullptr;
  // Null text gives no fields at all, unlike the empty text in the table, which gives one empty
  // field.
  EXPECT_EQ(QmtSplitString(nullptr, fields, 2, &rest), 0);
}

TEST(QmtUtilTest, HexAndNumbers) {
  // The leading x shows that the digits are appended to the text and do not replace it.
  std::string hex = "x";
  const uint8_t bytes[] = {0x00, 0x0f, 0xab, 0xff};
  QmtBytesToHex(bytes, 4, hex);
  EXPECT_EQ(hex, "x000fabff");
  QmtBytesToHex(bytes, 0, hex);
  QmtBytesToHex(bytes, -3, hex);
  EXPECT_EQ(hex, "x000fabff");
  struct HexCase {
    const char* text;
    bool ok;
    std::vector<uint8_t> bytes;
  } hexCases[] = {
      {"000fabff", true, {0x00, 0x0f, 0xab, 0xff}},
      {"0A:1b 2C\t3d", true, {0x0a, 0x1b, 0x2c, 0x3d}},
      {"", true, {}},
      {"abc", false, {}},   // an odd number of digits
      {"0g", false, {}},
      {"-1", false, {}},
      {"a b", true, {0xab}},  // blanks between the digits of a pair are skipped too
  };
  for (const auto& c : hexCases) {
    // The old 0x55 must be gone in every case: success replaces the contents, and a refused text
    // leaves the vector empty.
    std::vector<uint8_t> out{0x55};
    EXPECT_EQ(QmtHexToBytes(c.text, out), c.ok) << c.text;
    EXPECT_EQ(out, c.bytes) << c.text;
  }
  EXPECT_EQ(QmtFloorLog2(0), 0);
  EXPECT_EQ(QmtFloorLog2(1), 0);
  EXPECT_EQ(QmtFloorLog2(8), 3);
  // Rounds down: 9 lies between 8 and 16, so the result stays 3.
  EXPECT_EQ(QmtFloorLog2(9), 3);
  EXPECT_EQ(QmtPowerOf2(0), 1);
  EXPECT_EQ(QmtPowerOf2(-2), 1);
  EXPECT_EQ(QmtPowerOf2(10), 1024);
}

TEST(QmtUtilTest, UniqueIdIsThirtyHexDigitsAndOnlyForEmptyText) {
  std::string a, b;
  ASSERT_EQ(QmtMakeUniqueId(a), 1);
  ASSERT_EQ(QmtMakeUniqueId(b), 1);
  EXPECT_EQ(a.size(), 30u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
  std::string kept = "mine";
  EXPECT_EQ(QmtMakeUniqueId(kept), 0);
  EXPECT_EQ(kept, "mine");
}

TEST(QmtUtilTest, PathsSplitAndExist) {
  // The number picks the parts that come back: 3 gives drive and directory with the trailing
  // separator, 12 gives title and extension.
  EXPECT_EQ(QmtSplitPath("C:\\game\\skins\\frame.obr", 3), "C:\\game\\skins\\");
  EXPECT_EQ(QmtSplitPath("/opt/zorp/skins/frame.obr", 12), "frame.obr");
  EXPECT_EQ(QmtSplitPath("/opt/zorp/skins/frame.obr", QMT_PATH_TITLE), "frame");
  EXPECT_EQ(QmtSplitPath("noext", QMT_PATH_EXT), "");
  auto dir = std::filesystem::temp_directory_path() / "zorp_exists";
  std::filesystem::create_directories(dir);
  { FILE* f = std::fopen((dir / "a.txt").c_str(), "w"); std::fclose(f); }
  // The second argument tells what to look for: 1 finds the directory, 0 finds files only, so the
  // same path gives 1 and then 0.
  EXPECT_EQ(QmtPathExists(dir.string(), 1), 1);
  EXPECT_EQ(QmtPathExists(dir.string(), 0), 0);
  EXPECT_EQ(QmtPathExists((dir / "a.txt").string(), 0), 1);
  EXPECT_EQ(QmtPathExists((dir / "*.txt").string(), 0), 1);
  EXPECT_EQ(QmtPathExists((dir / "b.txt").string(), 0), 0);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(QmtGetModuleDir().back(), '/');
}

TEST(QmtUtilTest, VersionProbeAndMacList) {
  uint32_t flags = 0;
  EXPECT_EQ(QmtGetOSVersion(&flags), 1);
  EXPECT_GE(flags, 0x10u);  // the NT family
  EXPECT_TRUE(flags & QMT_OS_WORKSTATION);
  uint8_t buf[128] = {};
  int n = GetMacAddresses(buf, 128);
  EXPECT_GE(n, -1);
  // 128 bytes hold at most 21 whole addresses of 6 bytes.
  EXPECT_LE(n, 128 / 6);
  EXPECT_EQ(GetMacAddresses(buf, 5), n < 0 ? -1 : 0);  // no room for one address
}

TEST(QmtLockTest, CounterCountsCallersInProgress) {
  std::atomic<int32_t> counter{0};
  CQmtCriticalSection cs;
  {
    CQmtAutoLock lock(&cs);
    CQmtAutoLock again(&cs);  // recursive
    CQmtAutoCounter c(&counter);
    EXPECT_EQ(counter.load(), 1);
  }
  EXPECT_EQ(counter.load(), 0);
  EXPECT_TRUE(cs.TryEnter());
  cs.Leave();
}

}  // namespace
