// The resource index: packs made by obrpack read back entry by entry, the
// precedence of files, memory blocks and packs, lazy reads, and damaged packs.
#include "engine/resource_module.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/game_core.h"
#include "engine/resource_pack.h"
#include "engine/support/manual_core_clock.h"
#include "platform/bytes.h"
#include "platform/text.h"

using platform::PutLe32;

namespace fs = std::filesystem;

namespace {

// The pack fixtures are found from the source tree, so the tests don't depend on the working
// directory. Each .obr pack is opened from here; skin_a also has a folder with the unpacked files
// it was made from.
const std::string kPacks = std::string(ZORP_SOURCE_DIR) + "/tests/fixtures/packs/";

// A null record becomes the text "<null>", so a missing key shows up as a readable mismatch
// instead of a crash. The string is built from the record's size, so the zero byte kept behind the
// data is not part of it.
std::string Text(const ResourceRecord* r) {
  return r ? std::string(reinterpret_cast<const char*>(r->data), r->size) : "<null>";
}

// Gives each test an empty directory and a fresh module. TearDown runs before the members are
// destroyed, so the directory can be deleted while m_ still holds packs open; POSIX allows that.
class ResourceModuleTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep parallel test processes from sharing a
    // directory and deleting each other's files.
    dir_ = fs::path(testing::TempDir()) / ("res_" + std::to_string(::getpid()) + "_" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    // Must be set before a test causes an error: DamagedPacksAreRefused looks for the error log in
    // this same directory.
    setenv("ZORP_HOME", dir_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / name;
    // The stream is a temporary, destroyed at the end of this statement, so the bytes are flushed
    // and the file is closed before the path is returned. Writing a name again replaces the old
    // contents, which the lazy read test relies on.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    // Built from an iterator range, so zero bytes inside a pack don't end the string early.
    return Write(name, std::string(bytes.begin(), bytes.end()));
  }

  fs::path dir_;
  ResourceModule m_;
};

}  // namespace

TEST_F(ResourceModuleTest, PackFromObrpackReadsBackEveryEntry) {
  ResourcePack pack;
  ASSERT_TRUE(pack.Open(kPacks + "skin_a.obr")) << pack.Error();
  ASSERT_EQ(m_.LoadPack((kPacks + "skin_a.obr").c_str()), 3);
  // The unpacked folder is the reference: each file name is turned into a key the way the packer
  // does it, and the bytes found under that key must equal the file on disk.
  for (const fs::directory_entry& e : fs::directory_iterator(kPacks + "skin_a")) {
    std::ifstream in(e.path(), std::ios::binary);
    const std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const ResourceKey key = ResourceKeyForFile(e.path().filename().string());
    EXPECT_EQ(Text(m_.GetResource(key)), want) << e.path();
    // A record carries a zero byte just past its size, so text resources can be read as C strings.
    EXPECT_EQ(m_.GetResource(key)->data[want.size()], 0);
    EXPECT_EQ(m_.GetResource(key)->flags, 0x21u);
  }
  const ResourceRecord* hit = m_.GetResource(MakeResourceKey("hit.sound"));
  ASSERT_NE(hit, nullptr);
  // Two hashes are kept: the extension the file really had, and the class it was mapped to.
  // hit.wav is looked up as hit.sound, yet still tells that it was a .wav.
  EXPECT_EQ(hit->extensionHash, RSHashOf(".wav"));
  EXPECT_EQ(hit->classHash, RSHashOf(".sound"));
  // The directory walk with an extension filter.
  pack.Rewind();
  PackEntry e;
  ASSERT_TRUE(pack.GetEntry(&e));
  // The search moves forward from the current entry and leaves the match as the new current entry.
  // readme.text is the last entry stored with .txt, so the second search below fails.
  EXPECT_TRUE(pack.NextEntry(RSHashOf(".txt")));
  ASSERT_TRUE(pack.GetEntry(&e));
  EXPECT_EQ(e.key, MakeResourceKey("readme.text"));
  EXPECT_FALSE(pack.NextEntry(RSHashOf(".txt")));
}

TEST_F(ResourceModuleTest, Precedence) {
  // A loose file added before the packs keeps its key; the first pack wins
  // over the second; a file or memory block added later replaces a pack entry.
  const std::string loose = Write("hit.wav", "loose-hit");
  ResourceKey key;
  m_.AddFile(&key, loose.c_str());
  EXPECT_EQ(key, MakeResourceKey("hit.sound"));
  EXPECT_EQ(m_.LoadPack((kPacks + "skin_a.obr").c_str()), 3);
  EXPECT_EQ(m_.LoadPack((kPacks + "skin_b.obr").c_str()), 3);
  EXPECT_EQ(Text(m_.GetResource(MakeResourceKey("hit.sound"))), "loose-hit");
  // obrpack keys a UTF-8 file name by its GBK spelling, as the game names it.
  EXPECT_EQ(Text(m_.GetResource(MakeResourceKey("中.text"))), platform::Utf8(u8"中文"));
  // The second pack still supplies keys that neither the first pack nor a loose file has taken.
  EXPECT_EQ(Text(m_.GetResource(MakeResourceKey("extra.imge"))), "B-extra");
  EXPECT_EQ(Text(m_.GetResource(MakeResourceKey("Button.imge"))), "A-button");

  // The block has exactly three bytes and no terminator, so the zero read at data[3] further down
  // cannot come from this allocation as it stands. The test does not free the block after handing
  // it over.
  auto* block = static_cast<uint8_t*>(std::malloc(3));
  std::memcpy(block, "mem", 3);
  m_.AddMemory(&key, "Button.png", block, 3);
  EXPECT_EQ(Text(m_.GetResource(MakeResourceKey("Button.imge"))), "mem");
  EXPECT_EQ(m_.GetResource(key)->data[3], 0);
  // .pcx belongs to the same class as .png, so extra.pcx gets the key extra.imge and collides with
  // the pack entry although the extensions differ.
  const std::string later = Write("extra.pcx", "later");
  m_.AddFile(&key, later.c_str(), nullptr);
  EXPECT_EQ(Text(m_.GetResource(MakeResourceKey("extra.imge"))), "later");

  // Released keys are gone; the packs' handles stay open.
  m_.ReleaseByName(later.c_str());
  // The pack's own extra.imge does not come back once the file that replaced it is released:
  // replacing dropped that entry, it did not hide it.
  EXPECT_FALSE(m_.Exists(MakeResourceKey("extra.imge")));
  // Two handles for the two packs. Releasing single keys does not close them, Release() does.
  EXPECT_EQ(m_.OpenFileCount(), 2u);
  m_.Release();
  EXPECT_EQ(m_.OpenFileCount(), 0u);
  EXPECT_EQ(m_.GetResource(MakeResourceKey("readme.text")), nullptr);
}

TEST_F(ResourceModuleTest, LooseFilesAreReadLazily) {
  const std::string path = Write("Notes.TXT", "first");
  ResourceKey key;
  m_.AddFile(&key, path.c_str());
  m_.AddFile(&key, path.c_str());  // the same path twice: one entry
  EXPECT_EQ(m_.Count(), 1u);
  // The title keeps its case while .TXT is folded before the class is chosen, so the key is that
  // of "Notes.text" and not "notes.text".
  EXPECT_EQ(key, MakeResourceKey("Notes.text"));
  Write("Notes.TXT", "second, longer");  // changed before the first read
  const ResourceRecord* r = m_.GetResource(key);
  ASSERT_NE(r, nullptr);
  // 14 is the length of the second text; the first had 5. The size therefore comes from the read
  // itself and not from the moment the file was added.
  EXPECT_EQ(r->size, 14u);
  EXPECT_EQ(Text(r), "second, longer");
  EXPECT_EQ(m_.OpenFileCount(), 0u);  // loose files are not held open

  m_.AddFile(&key, (dir_ / "missing.png").c_str());
  // A file that can't be found clears the caller's key. Without that, key would still hold
  // Notes.text from the call above and look like a success.
  EXPECT_EQ(key, ResourceKey{});
  const std::string empty = Write("empty.ini", "");
  m_.AddFile(&key, empty.c_str());
  // An empty file is indexed like any other, so Exists() being true does not promise that
  // GetBytes() returns data.
  EXPECT_TRUE(m_.Exists(key));
  EXPECT_EQ(m_.GetBytes(key), nullptr);  // nothing to read is a clean failure

  m_.AddFile(&key, path.c_str(), "alias");
  // The alias replaces the title alone; the class still comes from the path's extension, .TXT
  // giving .text.
  EXPECT_EQ(key, MakeResourceKey("alias.text"));
  EXPECT_EQ(m_.GetBytes(MakeResourceKey("nothing.imge")), nullptr);
}

TEST_F(ResourceModuleTest, DirectoryAndMessages) {
  fs::create_directories(dir_ / "skin" / "sub");
  Write("skin/a.bmp", "a");
  Write("skin/b.mid", "b");
  Write("skin/sub/c.png", "c");
  Write(platform::Utf8(u8"skin/牌.gif"), "tile");
  Write(platform::Utf8(u8"skin/乗.bmp"), "trail 5C");  // GBK 81 5C
  const std::string folder = (dir_ / "skin").string();
  // Four files sit directly in the folder: a.bmp, b.mid and the two with Chinese names. sub/c.png
  // is not counted because the walk does not enter subfolders.
  EXPECT_EQ(m_.OnMessage(MSG_ADD_RESOURCE_DIRECTORY, reinterpret_cast<std::intptr_t>(folder.c_str()), 0), 4);
  EXPECT_TRUE(m_.Exists(MakeResourceKey("a.imge")));
  EXPECT_TRUE(m_.Exists(MakeResourceKey("b.sound")));
  EXPECT_FALSE(m_.Exists(MakeResourceKey("c.imge")));
  EXPECT_EQ(Text(m_.GetResource(MakeResourceKey("牌.imge"))), "tile");
  // The trail byte 0x5C equals a backslash. If the title were cut at it, the key would be made
  // from ".imge" without its character and this lookup would fail.
  EXPECT_EQ(Text(m_.GetResource(MakeResourceKey("\x81\x5C.imge"))), "trail 5C");
  const std::string pack = kPacks + "skin_b.obr";
  EXPECT_EQ(m_.OnMessage(MSG_LOAD_RESOURCE_PACK, reinterpret_cast<std::intptr_t>(pack.c_str()), 0), 3);
  const std::string file = Write("x.ogg", "x");
  // Adding a single file answers 0 even when it works, unlike the folder and pack messages, which
  // answer with a count. Success has to be checked through the key.
  EXPECT_EQ(m_.OnMessage(MSG_ADD_RESOURCE_FILE, reinterpret_cast<std::intptr_t>(file.c_str()), 0), 0);
  EXPECT_TRUE(m_.Exists(MakeResourceKey("x.sound")));
  // A message number the module does not handle is answered with success, not with an error.
  EXPECT_EQ(m_.OnMessage(4711, 0, 0), ORBILON_RETURN_SUCCESS);
  EXPECT_EQ(m_.GetModuleID(), 1001);
  EXPECT_STREQ(m_.GetModuleName(), "ResourceModule");
}

TEST_F(ResourceModuleTest, DamagedPacksAreRefused) {
  std::vector<PackItem> items(2);
  items[0] = {MakeResourceKey("one.imge"), RSHashOf(".png"), {1, 2, 3}};
  items[1] = {MakeResourceKey("two.imge"), RSHashOf(".png"), {4, 5}};
  // The edits below rely on this layout: the entry count at byte 104, the entry table from byte
  // 176, 32 bytes an entry, with the data offset at +12 and the size at +16.
  const std::vector<uint8_t> good = BuildPack(items);
  using Edit = void (*)(std::vector<uint8_t>&);
  // These edits spoil the header or the count, so nothing in the pack can be used. A count of 3
  // needs a table up to 176 + 3 * 32 = 272 bytes. 0x80000000 * 32 is 2 to the 36th, which becomes
  // 0 in 32 bits and would pass as an empty table.
  const struct {
    const char* what;
    Edit edit;
  } cases[] = {
      {"empty file", [](std::vector<uint8_t>& b) { b.clear(); }},
      {"truncated header", [](std::vector<uint8_t>& b) { b.resize(100); }},
      {"N too large", [](std::vector<uint8_t>& b) { PutLe32(&b[104], 3); }},
      {"N huge", [](std::vector<uint8_t>& b) { PutLe32(&b[104], 0x80000000u); }},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> b = good;
    c.edit(b);
    const std::string path = WriteBytes("bad.obr", b);
    // A new module for each case, so that Count() being 0 speaks for this pack alone.
    ResourceModule m;
    EXPECT_EQ(m.LoadPack(path.c_str()), 0) << c.what;
    EXPECT_EQ(m.Count(), 0u) << c.what;
    ResourcePack p;
    EXPECT_FALSE(p.OpenMemory(b.data(), b.size())) << c.what;
  }
  // A damaged entry is refused alone: the pack's other entries load.
  const struct {
    const char* what;
    // Index of the spoiled entry. With two items, 1 - entry is the one that must survive. In the
    // wrapping case 0xFFFFFFF0 + 0x20 gives 0x10 in 32 bits, which would look like a valid end, so
    // the bounds check must not add in 32 bits.
    size_t entry;
    Edit edit;
  } entries[] = {
      {"entry past the end", 1, [](std::vector<uint8_t>& b) { PutLe32(&b[176 + 32 + 12], 300); }},
      {"size 0xFFFFFFFF", 0, [](std::vector<uint8_t>& b) { PutLe32(&b[176 + 16], 0xFFFFFFFFu); }},
      {"offset wraps 32 bits", 0,
       [](std::vector<uint8_t>& b) { PutLe32(&b[176 + 12], 0xFFFFFFF0u); PutLe32(&b[176 + 16], 0x20); }},
      {"one byte too long", 1, [](std::vector<uint8_t>& b) { PutLe32(&b[176 + 32 + 16], 3); }},
  };
  for (const auto& c : entries) {
    std::vector<uint8_t> b = good;
    c.edit(b);
    const std::string path = WriteBytes("bad_entry.obr", b);
    ResourceModule m;
    EXPECT_EQ(m.LoadPack(path.c_str()), 1) << c.what;
    const ResourceKey kept = items[1 - c.entry].key, refused = items[c.entry].key;
    EXPECT_FALSE(m.Exists(refused)) << c.what;
    ASSERT_TRUE(m.Exists(kept)) << c.what;
    const uint8_t* bytes = m.GetBytes(kept);
    ASSERT_NE(bytes, nullptr) << c.what;
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + items[1 - c.entry].data.size()), items[1 - c.entry].data);
    ResourcePack p;
    // Opening from memory must apply the same checks as loading from a file: one entry kept, one
    // counted as refused.
    ASSERT_TRUE(p.OpenMemory(b.data(), b.size())) << c.what;
    EXPECT_EQ(p.Entries().size(), 1u);
    EXPECT_EQ(p.RefusedCount(), 1u);
  }
  EXPECT_EQ(m_.LoadPack((dir_ / "absent.obr").c_str()), 0);
  // The failure goes to the error log with the pack's path.
  const std::string line = "资源包" + (dir_ / "absent.obr").string() + "加载失败!";
  bool logged = false;
  for (const auto& e : fs::directory_iterator(dir_)) {
    // rfind with position 0 tests for a prefix. Log files are recognised by "Game" alone, so the
    // test does not depend on the rest of the name.
    if (e.path().filename().string().rfind("Game", 0) != 0) continue;
    std::ifstream in(e.path(), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    logged = logged || log.find(line) != std::string::npos;
  }
  EXPECT_TRUE(logged);

  // A zero-size entry and a pack cut short after loading both read as null.
  items[1].data.clear();
  std::vector<uint8_t> zero = BuildPack(items);
  const std::string path = WriteBytes("zero.obr", zero);
  // The entry without data is still counted and indexed; it is the read that gives null.
  ASSERT_EQ(m_.LoadPack(path.c_str()), 2);
  EXPECT_EQ(m_.GetBytes(MakeResourceKey("two.imge")), nullptr);
  // With the second item empty, the last bytes of the pack are the three of one.imge. Cutting two
  // leaves one, and a short read must give null, not a partly filled buffer. The entry has not
  // been read before, so no earlier copy can answer.
  fs::resize_file(path, zero.size() - 2);
  EXPECT_EQ(m_.GetBytes(MakeResourceKey("one.imge")), nullptr);
}

TEST_F(ResourceModuleTest, AsAnEngineModule) {
  // Declared before the core, which keeps a pointer to it, so that it is destroyed after the core.
  ManualCoreClock clock;
  GameCore core(&clock);
  auto* module = new ResourceModule;
  ASSERT_EQ(core.LoadModule(module, true, true), ORBILON_RETURN_SUCCESS);
  EXPECT_EQ(core.GetModule(MODULE_RESOURCE), module);
  // Posted pack loads are carried out by the module's next run.
  const std::string pack = kPacks + "skin_a.obr";
  core.PostMessage(MODULE_RESOURCE, MSG_LOAD_RESOURCE_PACK, reinterpret_cast<std::intptr_t>(pack.c_str()), 0);
  clock.ms = 20;
  core.Run();
  EXPECT_TRUE(module->Exists(MakeResourceKey("hit.sound")));
  // A pack that fails is reported; the report's text outlives the call.
  const std::string bad = (dir_ / "absent.obr").string();
  EXPECT_EQ(module->LoadPack(bad.c_str()), 0);
  clock.ms = 40;
  core.Run();
  // The test neither deletes the module nor uses the pointer after this call.
  EXPECT_EQ(core.UnloadModule(MODULE_RESOURCE), ORBILON_RETURN_SUCCESS);
}
