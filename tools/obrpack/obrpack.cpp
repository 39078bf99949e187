// obrpack: makes ".obr" resource packs and shows what they hold.
//
//   obrpack build <folder> <pack.obr>   every file of the folder (no sub-folders),
//                                       in name order, keyed as a loose file would be
//                                       (UTF-8 file names are hashed as GBK)
//   obrpack list <pack.obr>             one line per entry: index, key, offset,
//                                       size, extension hash
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/resource_key.h"
#include "engine/resource_pack.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: obrpack build <folder> <pack.obr>   pack every file of a folder (no sub-folders)\n"
    "       obrpack list <pack.obr>             show each entry: index, key words, offset, size,\n"
    "                                           extension hash\n";

// Bad arguments: what was wrong, then the usage, on stderr.
int Usage(const std::string& why) {
  std::fprintf(stderr, "obrpack: %s\n%s", why.c_str(), kUsage);
  return 2;
}

bool ReadFile(const fs::path& p, std::vector<uint8_t>* out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

int Build(const std::string& folder, const std::string& packPath) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    std::fprintf(stderr, "obrpack: %s is not a folder%s\n", folder.c_str(),
                 fs::exists(folder, ec) ? "" : " (it does not exist)");
    return 1;
  }
  // A pack written into the folder it is made from is not packed into itself.
  const fs::path target = fs::weakly_canonical(packPath, ec);
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    std::error_code same;
    if (e.is_regular_file() && !fs::equivalent(e.path(), target, same)) files.push_back(e.path());
  }
  if (ec) {
    std::fprintf(stderr, "obrpack: cannot read folder %s: %s\n", folder.c_str(), ec.message().c_str());
    return 1;
  }
  if (files.empty()) std::fprintf(stderr, "obrpack: warning: %s holds no files; the pack is empty\n", folder.c_str());
  std::sort(files.begin(), files.end());
  std::vector<PackItem> items;
  for (const fs::path& p : files) {
    PackItem it;
    // Keys are hashes of the GBK name, as the game spells it at run time.
    const std::string utf8 = p.filename().string();
    const std::string name = platform::Utf8ToGbk(utf8);
    if (platform::GbkToUtf8(name) != utf8) {
      std::fprintf(stderr, "obrpack: the name %s has no GBK spelling, so the game could not name it\n",
                   utf8.c_str());
      return 1;
    }
    it.key = ResourceKeyForFile(name);
    it.extensionHash = RSHashOf(ResourceFileExtension(name));
    if (!ReadFile(p, &it.data)) {
      std::fprintf(stderr, "obrpack: cannot read %s\n", p.string().c_str());
      return 1;
    }
    for (const PackItem& other : items)
      if (other.key == it.key)
        std::fprintf(stderr, "obrpack: warning: %s repeats an earlier key; readers keep the first\n",
                     p.filename().string().c_str());
    items.push_back(std::move(it));
  }
  const std::vector<uint8_t> pack = BuildPack(items);
  if (pack.empty()) {
    std::fprintf(stderr, "obrpack: pack would exceed 4 GiB\n");
    return 1;
  }
  std::ofstream out(packPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "obrpack: cannot write the pack %s\n", packPath.c_str());
    return 1;
  }
  std::printf("%zu entries, %zu bytes\n", items.size(), pack.size());
  return 0;
}

int List(const std::string& packPath) {
  ResourcePack pack;
  if (!pack.Open(packPath)) {
    std::fprintf(stderr, "obrpack: %s is not a readable pack: %s\n", packPath.c_str(), pack.Error().c_str());
    return 1;
  }
  size_t i = 0;
  for (const PackEntry& e : pack.Entries())
    std::printf("%zu %" PRIu32 " %" PRIu32 " %" PRIu32 " offset %" PRIu32 " size %" PRIu32 " ext %" PRIu32 "\n",
                i++, e.key.word0, e.key.word1, e.key.word2, e.offset, e.size, e.extensionHash);
  if (pack.RefusedCount() != 0) {
    std::fprintf(stderr, "obrpack: %" PRIu32 " entries of %s reach past its end and were left out\n",
                 pack.RefusedCount(), packPath.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage("no command given");
  const std::string cmd = argv[1];
  if (cmd == "-h" || cmd == "--help" || cmd == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (cmd == "build") return argc == 4 ? Build(argv[2], argv[3]) : Usage("build takes a folder and a pack path");
  if (cmd == "list") return argc == 3 ? List(argv[2]) : Usage("list takes one pack path");
  return Usage("unknown command \"" + cmd + "\"");
}
