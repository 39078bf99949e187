// Picture memory: zeroed, writable to its last byte, on either side of the
// size where it takes its own mapping, and released the way it was taken.
#include "platform/page_memory.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(PageMemory, IsZeroedAndWritableAtEverySize) {
  for (size_t count : {size_t{1}, size_t{1000}, (size_t{1} << 18) - 1, size_t{1} << 18, size_t{1366} * 768,
                       size_t{3} << 20}) {
    platform::PageArray<uint32_t> a = platform::MakePageArray<uint32_t>(count);
    ASSERT_NE(a.get(), nullptr) << count;
    uint64_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum += a[i];
    EXPECT_EQ(sum, 0u) << count;
    a[count - 1] = 2;
    EXPECT_EQ(a[count - 1], 2u);
    a[0] = 1;
    EXPECT_EQ(a[0], 1u);
  }
  EXPECT_EQ(platform::MakePageArray<uint32_t>(0).get(), nullptr);
}

TEST(PageMemory, MovesLikeAnyOwner) {
  platform::PageArray<uint32_t> a = platform::MakePageArray<uint32_t>(size_t{1} << 20);
  platform::PageArray<uint32_t> b = platform::MakePageArray<uint32_t>(16);
  a[5] = 7, b[5] = 9;
  std::swap(a, b);
  EXPECT_EQ(a[5], 9u);
  EXPECT_EQ(b[5], 7u);
  b = platform::MakePageArray<uint32_t>(32);  // the big one goes back as a mapping
  EXPECT_EQ(b[31], 0u);
}

}  // namespace
