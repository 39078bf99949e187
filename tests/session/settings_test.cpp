// Platform settings: colours, wealth titles, trimming and the machine id.
#include <gtest/gtest.h>

#include "platform/ini.h"
#include "session/hall_link.h"
#include "session/platform_settings.h"
#include "engine/support/test_home.h"

namespace {

// Red goes into the low byte, green is multiplied by 256 and blue by 65536. A single number fills
// all three. Components wrap to a byte, so 300 becomes 44. In " 5 6 7" the leading space counts as
// a separator: the first two components both read 5 and the third reads 6.
TEST(Settings, ParseRgb) {
  struct Case {
    const char* text;
    uint32_t expected;
  } cases[] = {
      {"255 0 0", 255},
      {"0 128 255", 128u * 256 + 255u * 65536},
      {"128", 128u + 128u * 256 + 128u * 65536},
      {" 5 6 7", 5u + 5u * 256 + 6u * 65536},
      {"300 1 2", 44u + 256u + 2u * 65536},
      {"", 0xABCDEF},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseRgb(c.text, 0xABCDEF), c.expected) << c.text;
}

// The steps double from 100, so the pairs sit on both sides of a limit: 100 * 2^18 = 26214400
// opens the top title, and one less still has the title before it. The last amount needs more than
// 32 bits.
TEST(Settings, WealthTitles) {
  struct Case {
    int64_t amount;
    const char* title;
  } cases[] = {
      {-1, "负债"},       {0, "待业"},         {99, "待业"},         {100, "临时工"},
      {199, "临时工"},    {200, "合同工"},     {3200, "副经理"},     {819199, "副董事长"},
      {13107200, "超级大富豪"}, {26214399, "超级大富豪"}, {26214400, "世界首富"}, {1LL << 40, "世界首富"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetWealthTitle(c.amount), c.title) << c.amount;
}

TEST(Settings, TrimSpaces) {
  for (auto [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"  a b  ", "a b"}, {"   ", ""}, {"", ""}, {"\ta ", "\ta"}}) {
    std::string s = in;
    EXPECT_EQ(TrimSpaces(s), out);
  }
}

TEST(Settings, MachineIdIsNeverEmptyAndStaysTheSame) {
  TestHome home("settings_");
  const std::string first = GetMachineId();
  EXPECT_FALSE(first.empty());
  // At most 31 characters leave room for the terminator in the 32-byte buffer below.
  EXPECT_LE(first.size(), 31u);
  EXPECT_EQ(GetMachineId(), first);
  char out[32];
  GetMachineId(out);
  EXPECT_EQ(std::string(out), first);
}

TEST(Settings, PlatformPathsFollowExePath) {
  TestHome home("settings_");
  EXPECT_EQ(GetPlatformDir(), "");
  ASSERT_TRUE(platform::IniWriteString(GetPlatformIniPath(), "SYSTEM", "ExePath", "/opt/hall/hall.bin"));
  EXPECT_EQ(GetPlatformExePath(), "/opt/hall/hall.bin");
  // The directory keeps its final slash, so a relative path can be appended directly.
  EXPECT_EQ(GetPlatformDir(), "/opt/hall/");
  EXPECT_EQ(GetAdvertDomainFile(), "/opt/hall/Share/advert/domain.dat");
}

// Lengths around the 16-byte block show the padding: even 544, already a multiple of 16, grows to
// 560. Asking for 16 bytes more than were sealed, or giving input one byte short of whole blocks,
// must fail.
TEST(HallCipher, OutputIsSizedForTheWholeBlocksAndOneMore) {
  for (size_t n : {0u, 1u, 15u, 16u, 17u, 64u, 272u, 544u}) {
    std::vector<uint8_t> plain(n);
    for (size_t i = 0; i < n; ++i) plain[i] = static_cast<uint8_t>(i * 7 + 1);
    const std::vector<uint8_t> sealed = EncipherHallData(plain.data(), plain.size());
    ASSERT_EQ(sealed.size(), HallCipherLength(n)) << n;
    std::vector<uint8_t> back;
    ASSERT_TRUE(DecipherHallData(sealed.data(), sealed.size(), n, back)) << n;
    EXPECT_EQ(back, plain) << n;
    EXPECT_FALSE(DecipherHallData(sealed.data(), sealed.size(), n + 16, back)) << n;
    EXPECT_FALSE(DecipherHallPayload(sealed.data(), sealed.size() - 1, back)) << n;
  }
  EXPECT_EQ(HallCipherLength(544), 560u);
}

}  // namespace
