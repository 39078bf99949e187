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

int Usage() {
  std::fprintf(stderr,
               "usage: obrpack build <folder> <pack.obr>\n"
               "       obrpack list <pack.obr>\n");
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
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file()) files.push_back(e.path());
  if (ec) {
    std::fprintf(stderr, "obrpack: cannot read folder %s: %s\n", folder.c_str(), ec.message().c_str());
    return 1;
  }
  std::sort(files.begin(), files.end());
  std::vector<PackItem> items;
  for (const fs::path& p : files) {
    PackItem it;
    // Keys are hashes of the GBK name, as the game spells it at run time.
    const std::string name = platform::Utf8ToGbk(p.filename().string());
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
    std::fprintf(stderr, "obrpack: cannot write %s\n", packPath.c_str());
    return 1;
  }
  std::printf("%zu entries, %zu bytes\n", items.size(), pack.size());
  return 0;
}

int List(const std::string& packPath) {
  ResourcePack pack;
  if (!pack.Open(packPath)) {
    std::fprintf(stderr, "obrpack: %s: %s\n", packPath.c_str(), pack.Error().c_str());
    return 1;
  }
  size_t i = 0;
  for (const PackEntry& e : pack.Entries())
    std::printf("%zu %" PRIu32 " %" PRIu32 " %" PRIu32 " offset %" PRIu32 " size %" PRIu32 " ext %" PRIu32 "\n",
                i++, e.key.word0, e.key.word1, e.key.word2, e.offset, e.size, e.extensionHash);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string cmd = argv[1];
  if (cmd == "build" && argc == 4) return Build(argv[2], argv[3]);
  if (cmd == "list" && argc == 3) return List(argv[2]);
  return Usage();
}
