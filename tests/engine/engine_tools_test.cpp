// The engine's toolbox: text helpers, durations, truncation, the byte buffer,
// the block pool, the logs, files, folders and zlib buffers.
#include "engine/engine_tools.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/block_pool.h"
#include "engine/byte_buffer.h"
#include "engine/engine_log.h"
#include "engine/support/test_home.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own home folder, and message boxes are recorded in boxes instead of being
// shown, so a test can check their text and count.
class ScratchHome : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMessageBoxHandler([this](const std::string& text, const std::string&, int) { boxes.push_back(text); });
  }
  // The handler captures this fixture, so it must be cleared before the fixture is destroyed; a
  // later box would otherwise write into a dead vector.
  void TearDown() override { SetMessageBoxHandler(nullptr); }
  TestHome home{"zorp_tools_"};
  // This refers to the path held by home, so home must stay declared above it: members are
  // initialised in declaration order.
  const fs::path& dir = home.Path();
  std::vector<std::string> boxes;
};

// Parts of a second are dropped: 59999 ms is 59 s. The hour form starts only above one hour, so
// 3600000 gives "60:00" and one millisecond more gives "01:00:00".
TEST(FormatDuration, MinutesUpToAnHourThenHours) {
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "00:00"},          {999, "00:00"},         {59999, "00:59"},          {60000, "01:00"},
      {3599999, "59:59"},    {3600000, "60:00"},     {3600001, "01:00:00"},     {3661000, "01:01:01"},
      {36000000, "10:00:00"}, {359999000, "99:59:59"},
  };
  for (auto [ms, text] : cases) EXPECT_EQ(FormatDuration(ms), text) << ms;
}

// The width counts the closing zero. With width 8, a character at bytes 3-4 is kept whole and two
// dots follow, 7 bytes in all; one at bytes 4-5 leaves room for a single dot.
TEST(TruncateWithDots, CutsWholeCharactersAndEndsInDots) {
  struct Case {
    const char* text;
    int width;
    const char* expected;
  };
  // "\xC4\xE3" is one two-byte GBK character.
  const Case cases[] = {
      {"abcdefghij", 8, "abcde.."},                 // ten ASCII bytes into 8
      {"abcdefg", 8, "abcdefg"},                    // fits with its zero
      {"abcdefgh", 8, "abcde.."},                   // one byte too long
      {"abcd\xC4\xE3hijk", 8, "abcd\xC4\xE3."},     // the character at 4-5 stays whole
      {"abc\xC4\xE3" "fghij", 8, "abc\xC4\xE3.."},  // a character across width-4
      {"\xC4\xE3\xC4\xE3\xC4\xE3\xC4\xE3", 7, "\xC4\xE3\xC4\xE3.."},
      {"", 4, ""},
      {"abcdef", 3, "ab"},                          // too narrow for dots
      {"\xC4\xE3\xC4\xE3", 4, "\xC4\xE3"},           // and no half character
  };
  for (const Case& c : cases) {
    char out[32];
    // The filler makes stray writes visible: out[width] must still be 'X' after the call.
    std::memset(out, 'X', sizeof out);
    TruncateWithDots(c.text, out, c.width);
    EXPECT_STREQ(out, c.expected) << c.text << " / " << c.width;
    EXPECT_LE(std::strlen(out), static_cast<size_t>(c.width - 1));
    EXPECT_EQ(out[c.width], 'X') << "nothing written past the width";
  }
}

TEST(TextHelpers, LowerAsciiSkipsGbkTrailBytes) {
  // The trail byte 0x41 ('A') of a GBK character stays as it is.
  char text[] = "AbC\x81\x41Z";
  // 0x81 is a lead byte, so the byte after it is skipped. Lowering 0x41 to 0x61 would turn the
  // pair into a different character.
  LowerAscii(text);
  EXPECT_STREQ(text, "abc\x81\x41z");
  // A lead byte right before the closing zero has no trail byte; the scan must still stop at that
  // zero.
  char lead[] = "AB\x81";
  LowerAscii(lead);
  EXPECT_STREQ(lead, "ab\x81");
}

TEST(TextHelpers, CommaListsAndTokens) {
  std::vector<std::string> list;
  // Empty pieces before and between commas are kept, but a comma at the very end adds none: five
  // pieces would be the plain split, four are returned.
  EXPECT_EQ(SplitCommaList(",a,,b,", list), 4);
  EXPECT_EQ(list, (std::vector<std::string>{"", "a", "", "b"}));
  std::vector<std::string> empty;
  EXPECT_EQ(SplitCommaList("", empty), 0);
  EXPECT_TRUE(empty.empty());

  std::vector<ValueToken> tokens;
  EXPECT_EQ(SplitValueList("TRUE,FALSE,true,12,x", tokens), 5);
  EXPECT_EQ(tokens[0].ToBool(), 1);
  EXPECT_EQ(tokens[1].ToBool(), 0);
  EXPECT_EQ(tokens[2].ToBool(), 0) << "lower-case true is atoi of it";
  EXPECT_EQ(tokens[3].ToBool(), 12);
  // Tokens keep their text, and a number is only worked out when ToBool is called.
  EXPECT_EQ(tokens[3].GetKind(), ValueToken::kKindText);
  EXPECT_EQ(tokens[4].GetText(), "x");

  // Only what stands between the two quotes is returned, so face= and x both go. A single quote is
  // no pair and leaves the text whole.
  EXPECT_EQ(StripQuotes("face=\"宋体\" x"), "宋体");
  EXPECT_EQ(StripQuotes("a\"b"), "a\"b");
  EXPECT_EQ(AtoiString("42px"), 42);

  char ext[260], title[260], lower[260];
  GetFileExtension("skins\\Frame.PNG", ext);
  GetFileTitle("skins/Frame.PNG", title);
  // Only the extension is lowered here; the capital F of the title survives.
  GetFileNameLowerExt("a\\b\\Frame.PNG", lower);
  EXPECT_STREQ(ext, ".png");
  EXPECT_STREQ(title, "Frame");
  EXPECT_STREQ(lower, "Frame.png");
}

TEST(ByteBuffer, GrowsWhenSizeReachesCapacity) {
  ByteBuffer b;
  uint8_t bytes[40];
  for (int i = 0; i < 40; ++i) bytes[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(b.Append(bytes, 31), 31);
  EXPECT_EQ(b.GetCapacity(), 32);
  ByteBuffer c;
  // Growth comes when the size reaches the capacity, not when it passes it: 31 bytes fit in 32,
  // but exactly 32 move up to 64. A spare byte therefore stays behind the data.
  EXPECT_EQ(c.Append(bytes, 32), 32);
  EXPECT_EQ(c.GetCapacity(), 64);
  EXPECT_EQ(std::memcmp(c.GetData(), bytes, 32), 0);

  EXPECT_EQ(b.At(31), b.GetData() + 31) << "one past the last byte is valid";
  EXPECT_EQ(b.At(32), nullptr);
  b.Seek(1000);
  EXPECT_EQ(b.GetCursor(), b.GetData() + 31);
  b.Seek(4);
  b.Skip(1000);
  EXPECT_EQ(b.GetCursorOffset(), 31) << "skipping stops at the size";
  // Clearing keeps the 32-byte block but zeroes it: byte 5 held 5 before.
  b.Clear();
  EXPECT_EQ(b.GetSize(), 0);
  EXPECT_EQ(b.GetCapacity(), 32);
  EXPECT_EQ(b.GetData()[5], 0);
  // Ten appends of 40 outgrow the 32 bytes repeatedly, and earlier data must survive each move.
  // Byte 399 is the last of the tenth append, hence 39.
  for (int i = 0; i < 10; ++i) b.Append(bytes, 40);
  EXPECT_EQ(b.GetSize(), 400);
  EXPECT_EQ(b.GetData()[399], 39);
}

TEST(BlockPool, ReusesFreedChunksAndKeepsTheCounters) {
  // Both counters are static and shared by all pools, so the test compares against their starting
  // values instead of zero.
  const uint32_t allocated0 = BlockPool::AllocatedBytes();
  const uint32_t used0 = BlockPool::UsedBytes();
  {
    BlockPool pool(16, 4);  // one block of 4 x (16 + 8) bytes
    EXPECT_EQ(pool.GetTotal(), 96u);
    EXPECT_EQ(BlockPool::AllocatedBytes() - allocated0, 96u);
    void* a = pool.Alloc(16);
    void* b = pool.Alloc(16);
    EXPECT_EQ(static_cast<uint8_t*>(b) - static_cast<uint8_t*>(a), 24);
    // Used bytes count the 16 asked for, not the 8 extra per chunk. Free space follows the same
    // count: 96 - 32 = 64, although the two chunks span 48 bytes.
    EXPECT_EQ(BlockPool::UsedBytes() - used0, 32u);
    EXPECT_EQ(pool.GetFree(), 64u);
    pool.Free(a);
    // Counting this free again would bring the used bytes down to 0 instead of 16.
    pool.Free(a);  // a second free of the same chunk is ignored
    int outside = 0;
    pool.Free(&outside);  // not from the pool: ignored
    EXPECT_EQ(BlockPool::UsedBytes() - used0, 16u);
    EXPECT_EQ(pool.Alloc(16), a) << "the freed chunk is taken first";
    EXPECT_EQ(pool.GetBlockCount(), 1u);

    // Larger than the next block size: a block of exactly that size + 8.
    void* big = pool.Alloc(200);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(pool.GetBlockCount(), 2u);
    EXPECT_EQ(pool.GetBlockCapacity(1), 208u);
    // The oversized block leaves the doubling alone: the next ordinary block is still 2 x 96 =
    // 192.
    EXPECT_EQ(pool.GetNextBlockSize(), 192u);
    std::memset(big, 0xAB, 200);

    // Filling past a block chains another, at the doubled size.
    for (int i = 0; i < 3; ++i) pool.Alloc(16);
    // The first block has room for two more chunks and the 208-byte block is full, so three
    // requests must open a third block.
    EXPECT_EQ(pool.GetBlockCount(), 3u);
    EXPECT_EQ(pool.GetBlockCapacity(2), 192u);

    // Reset takes back every chunk at once, so a, b and big must not be used as live memory
    // afterwards.
    pool.Reset();
    EXPECT_EQ(BlockPool::UsedBytes(), used0);
    EXPECT_EQ(pool.GetFree(), pool.GetTotal());
    EXPECT_EQ(pool.Alloc(16), a) << "a reset pool starts from the first block again";
  }
  EXPECT_EQ(BlockPool::AllocatedBytes(), allocated0);
  // One 16-byte chunk is still out when the scope closes, so the destructor has to subtract it
  // too.
  EXPECT_EQ(BlockPool::UsedBytes(), used0) << "a pool that goes takes its bytes off both counters";
}

TEST(EngineLog, LineFormats) {
  const platform::LocalTime t{2024, 3, 5, 7, 8, 9, 0, 2};
  EXPECT_EQ(FormatRunLogLine(t, "GameCore Start"), "2024/03/05     07:08:09     GameCore Start\r\n");
  EXPECT_EQ(FormatErrorLogLine(t, "bad"), "2024/03/05     07:08:09      bad\r\n");
}

TEST_F(ScratchHome, RunLogIsEmptiedAtStartAndErrorLogAppends) {
  WriteRunLog("before");
  StartRunLog();
  WriteRunLog("n=%d", 7);
  const std::string run = ReadFileBytes(dir / "GameRun.log");
  EXPECT_EQ(run.find("before"), std::string::npos);
  // The time stamp takes 10 + 5 + 8 = 23 characters, so a match at 23 proves that the start line
  // opens the file.
  EXPECT_EQ(run.find("     GameCore Start\r\n"), 23u);
  EXPECT_NE(run.find("     n=7\r\n"), std::string::npos);

  WriteErrorLog("one %s", "x");
  WriteErrorLog("%s", std::string(3000, 'y').c_str());  // cut at 1023 bytes
  const platform::LocalTime now = platform::Now();
  char name[64];
  std::snprintf(name, sizeof name, "Game%d%02d%02d.log", now.year, now.month, now.day);
  const std::string err = ReadFileBytes(dir / name);
  EXPECT_NE(err.find("      one x\r\n"), std::string::npos);
  EXPECT_NE(err.find(std::string(1023, 'y') + "\r\n"), std::string::npos);
  EXPECT_EQ(err.find(std::string(1024, 'y')), std::string::npos);

  // A cut never leaves half of a two-byte character behind.
  std::string wide = "ab";
  for (int i = 0; i < 600; ++i) wide += "\xC4\xE3";
  // The text is 2 + 1200 bytes. A cut at 1023 would end on a lead byte, so the line keeps 1022:
  // "ab" and 510 whole characters.
  WriteErrorLog("%s", wide.c_str());
  const std::string again = ReadFileBytes(dir / name);
  EXPECT_NE(again.find("      " + wide.substr(0, 1022) + "\r\n"), std::string::npos);
}

TEST_F(ScratchHome, WholeFilesLeaveTheCallersPathAlone) {
  const std::string path = (dir / "sub").string() + "\\data.bin";
  fs::create_directories(dir / "sub");
  std::string copy = path;
  EXPECT_EQ(WriteWholeFile(path.c_str(), "abc", 3), 1);
  EXPECT_EQ(path, copy) << "the caller's text keeps its separators";
  size_t n = 0;
  auto block = ReadWholeFile(path.c_str(), &n);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(n, 3u);
  // Comparing as a C string works because the block carries a zero after the data, which n does
  // not count.
  EXPECT_STREQ(block.get(), "abc");
  EXPECT_EQ(WriteWholeFile(path.c_str(), "abc", 0), 0) << "an empty write counts as failed";
  // Missing folders are not created by the write, which is why sub is made first.
  EXPECT_EQ(WriteWholeFile((dir / "none" / "x").string().c_str(), "a", 1), 0);

  EXPECT_EQ(ReadWholeFile("", &n), nullptr);
  const std::string missing = (dir / "missing.txt").string();
  EXPECT_EQ(ReadWholeFile(missing.c_str(), &n), nullptr);
  const platform::LocalTime now = platform::Now();
  EXPECT_NE(ReadFileBytes(ErrorLogPath(now)).find("文件" + missing + " 打开失败!"), std::string::npos);

  EXPECT_EQ(FileExists(path.c_str()), 1);
  EXPECT_EQ(FileExists(((dir / "sub").string() + "/*.bin").c_str()), 1);
  EXPECT_EQ(FileExists(((dir / "sub").string() + "/*.txt").c_str()), 0);
  EXPECT_EQ(FileExists(dir.string().c_str()), 1) << "folders count";

  // Paths are GBK; the file system sees UTF-8.
  const std::string gbkName = dir.string() + "/\xC4\xE3.txt";  // 你.txt
  EXPECT_EQ(WriteWholeFile(gbkName.c_str(), "z", 1), 1);
  EXPECT_TRUE(fs::exists(dir / fs::path(u8"\u4F60.txt")));
  EXPECT_EQ(FileExists(gbkName.c_str()), 1);
}

TEST_F(ScratchHome, MakeDirectoriesChecksAndCreates) {
  const std::string base = dir.string();
  // Doubled and trailing separators are part of the test; they must not count as folder names.
  const std::string deep = base + "\\a\\\\b\\c\\";
  EXPECT_EQ(MakeDirectories(deep.c_str(), 0), 0);
  EXPECT_FALSE(fs::exists(dir / "a")) << "checking creates nothing";
  EXPECT_EQ(MakeDirectories(deep.c_str(), 1), 1);
  EXPECT_TRUE(fs::is_directory(dir / "a" / "b" / "c"));
  EXPECT_EQ(MakeDirectories((base + "/a/b/c").c_str(), 0), 1);

  // A file where a folder should be: the box and 0.
  WriteWholeFile((base + "/file").c_str(), "x", 1);
  // The box names the part that failed, base/file, not the whole path asked for.
  EXPECT_EQ(MakeDirectories((base + "/file/sub").c_str(), 1), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Build   Directory" + base + "/file   Fail!");
}

TEST_F(ScratchHome, LastErrorBoxNamesTheOperationAndTheError) {
  // errno must be set directly before the call, since library calls in between may change it.
  errno = ENOENT;
  ShowLastErrorBox("打开");
  ASSERT_EQ(boxes.size(), 1u);
  const std::string head = "打开 由于以下错误而失败: ";
  EXPECT_EQ(boxes[0].rfind(head, 0), 0u);
  EXPECT_GT(boxes[0].size(), head.size()) << "the system's text follows";
  FlashMainWindow();  // no main window: nothing happens
}

TEST(Compression, RoundTripAndGrowthForSmallInputs) {
  size_t n = 0;
  auto tiny = CompressBuffer(&n, "ab", 2);  // zlib makes it longer than 2
  ASSERT_NE(tiny, nullptr);
  EXPECT_GT(n, 2u);
  // The length goes both ways: room for the output on entry, bytes decoded on return.
  size_t len = 2;
  auto back = UncompressBuffer(&len, tiny.get(), n);
  EXPECT_EQ(len, 2u);
  EXPECT_EQ(std::memcmp(back.get(), "ab", 2), 0);

  std::string big(10000, 'q');
  auto packed = CompressBuffer(&n, big.data(), big.size());
  EXPECT_LT(n, big.size());
  len = big.size();
  auto out = UncompressBuffer(&len, packed.get(), n);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out.get()), len), big);

  size_t zero = 0;
  EXPECT_NE(CompressBuffer(&zero, "", 0), nullptr) << "an empty input ends too";

  // Damaged input: zero bytes where nothing was decoded, never more than asked.
  const uint8_t junk[] = {1, 2, 3, 4, 5};
  len = 16;
  auto damaged = UncompressBuffer(&len, junk, sizeof junk);
  EXPECT_LE(len, 16u);
  // Byte 15 is readable even when len comes back smaller, because the block has the full size
  // asked for.
  EXPECT_EQ(damaged[15], 0);
}

}  // namespace
