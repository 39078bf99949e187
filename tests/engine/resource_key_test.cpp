// Resource keys must match the hashes packs made elsewhere were built with.
#include "engine/resource_key.h"

#include <gtest/gtest.h>

TEST(ResourceKey, KnownHashes) {
  EXPECT_EQ(RSHash(""), 0u);
  EXPECT_EQ(JSHash(""), 1315423911u);
  EXPECT_EQ(Hash31(""), 0u);
  const ResourceKey k = MakeResourceKey("hit.sound");
  EXPECT_EQ(k, (ResourceKey{359981266u, 1341300888u, 612568820u}));
}

TEST(ResourceKey, HighBytesAreSignedInRsAndJsOnly) {
  // "\xB0\xA1" is a GBK character; Hash31 takes its bytes as unsigned.
  const std::string gbk = "\xB0\xA1";
  EXPECT_EQ(Hash31(gbk), 0xB0u * 31 + 0xA1u);
  uint32_t h = 0, a = 63689;
  for (int c : {-80, -95}) {
    h = h * a + static_cast<uint32_t>(c);
    a *= 378551u;
  }
  EXPECT_EQ(RSHash(gbk), h & 0x7FFFFFFFu);
  uint32_t j = 1315423911u;
  for (int c : {-80, -95}) j ^= (j << 5) + (j >> 2) + static_cast<uint32_t>(c);
  EXPECT_EQ(JSHash(gbk), j & 0x7FFFFFFFu);
}

TEST(ResourceKey, Ordering) {
  EXPECT_TRUE(CompareResourceKey({1, 9, 9}, {2, 0, 0}));
  EXPECT_TRUE(CompareResourceKey({1, 1, 9}, {1, 2, 0}));
  EXPECT_TRUE(CompareResourceKey({1, 1, 1}, {1, 1, 0x80000000u}));
  EXPECT_FALSE(CompareResourceKey({1, 1, 1}, {1, 1, 1}));
}

TEST(ResourceKey, ClassSuffixes) {
  struct Case {
    const char* path;
    const char* name;
    int classed;
  } cases[] = {
      {"a/b/Hit.WAV", "Hit.sound", 1},  {"skin\\btn.PNG", "btn.imge", 1},
      {"notes.txt", "notes.text", 1},   {"game.obi", "game.ini", 1},
      {"page.aspx", "page.http", 1},    {"odd.xyz", "odd.xyz", 0},
      {"noext", "noext", 0},            {"movie.rmvb", "movie.vedio", 1},
  };
  for (const Case& c : cases) {
    std::string name = ResourceFileTitle(c.path);
    EXPECT_EQ(AppendResourceClass(name, ResourceFileExtension(c.path)), c.classed) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
    EXPECT_EQ(ResourceKeyForFile(c.path), MakeResourceKey(c.name)) << c.path;
  }
  // Extension case does not matter, title case does.
  EXPECT_EQ(ResourceKeyForFile("x.BMP"), ResourceKeyForFile("x.bmp"));
  EXPECT_NE(ResourceKeyForFile("X.bmp"), ResourceKeyForFile("x.bmp"));
  EXPECT_EQ(ResourceKeyForFile("dir/file.png", "alias"), MakeResourceKey("alias.imge"));
  // GBK trail bytes 0x5C ('\\') and 0x41 ('A') are parts of characters, not
  // separators or letters: "\x81\x5C" and "\x81\x41" are two characters.
  EXPECT_EQ(ResourceFileTitle("skin\\\x81\x5C.png"), "\x81\x5C");
  EXPECT_EQ(ResourceFileExtension("a.\x81\x41" "B"), ".\x81\x41" "b");
}

TEST(ResourceKey, ClassTable) {
  InitResourceClassTable();
  EXPECT_EQ(GetResourceClass(RSHashOf(".png")), RSHashOf(".imge"));
  EXPECT_EQ(GetResourceClass(RSHashOf(".mid")), RSHashOf(".sound"));
  // Rows left out of the hash table answer with the extension's own hash.
  for (const char* ext : {".txt", ".doc", ".ini", ".obi", ".sound", ".zzz"})
    EXPECT_EQ(GetResourceClass(RSHashOf(ext)), RSHashOf(ext)) << ext;
}
