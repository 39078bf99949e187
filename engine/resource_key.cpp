/*
 * Turns a resource path into its three-hash key, and an extension hash into a class hash.
 * ResourceKeyForFile takes the title or alias, appends the suffix kClasses selects for the
 * extension and hashes the result, so "a.png" and "a.jpg" share one key. GetResourceClass works on
 * hashes instead, through a table built once from the rows flagged inTable.
 */
#include "engine/resource_key.h"

#include <array>
#include <utility>

#include "platform/text.h"

uint32_t RSHash(std::string_view text) {
  uint32_t a = 63689, h = 0;
  const uint32_t b = 378551;
  for (char ch : text) {
    if (ch == 0) break;
    // Bytes are widened as signed on every platform: 0xB0 adds -80, not 176. Hash31 widens them as
    // unsigned, so the two differ for GBK text.
    h = h * a + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(ch)));
    a *= b;
  }
  // The top bit is dropped here and in JSHash, leaving 31-bit values; Hash31 keeps all 32 bits.
  return h & 0x7FFFFFFFu;
}

uint32_t JSHash(std::string_view text) {
  uint32_t h = 1315423911u;
  for (char ch : text) {
    if (ch == 0) break;
    h ^= (h << 5) + (h >> 2) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(ch)));
  }
  return h & 0x7FFFFFFFu;
}

uint32_t Hash31(std::string_view text) {
  uint32_t h = 0;
  for (char ch : text) {
    if (ch == 0) break;
    h = h * 31 + static_cast<unsigned char>(ch);
  }
  return h;
}

ResourceKey* MakeResourceKey(ResourceKey* out, std::string_view name) {
  if (out != nullptr) *out = MakeResourceKey(name);
  return out;
}

ResourceKey MakeResourceKey(std::string_view name) {
  return ResourceKey{RSHash(name), JSHash(name), Hash31(name)};
}

// Equal keys give false both ways, which the ordered map in ResourceModule needs to recognise a
// duplicate.
bool CompareResourceKey(const ResourceKey& a, const ResourceKey& b) {
  if (a.word0 != b.word0) return a.word0 < b.word0;
  if (a.word1 != b.word1) return a.word1 < b.word1;
  return a.word2 < b.word2;
}

namespace {

struct ClassRow {
  const char* extension;
  const char* suffix;
  bool inTable;  // whether the hash table of GetResourceClass holds the row
};

// Exactly 32 rows are flagged true, which fills ClassTable::pairs; one more would be dropped
// silently. For the unflagged rows GetResourceClass returns the extension's own hash, so ".txt"
// gets the suffix ".text" in names but keeps the hash of ".txt".
constexpr ClassRow kClasses[] = {
    {".pps", ".imge", true},   {".bmp", ".imge", true},   {".png", ".imge", true},
    {".gif", ".imge", true},   {".jpg", ".imge", true},   {".jpeg", ".imge", true},
    {".ico", ".imge", true},   {".tga", ".imge", true},   {".tif", ".imge", true},
    {".mng", ".imge", true},   {".pcx", ".imge", true},   {".wbmp", ".imge", true},
    {".wmf", ".imge", true},   {".mp3", ".sound", true},  {".wav", ".sound", true},
    {".mid", ".sound", true},  {".ogg", ".sound", true},  {".sound", ".sound", false},
    {".txt", ".text", false},  {".doc", ".text", false},  {".ini", ".ini", false},
    {".obi", ".ini", false},   {".avi", ".vedio", true},  {".rm", ".vedio", true},
    {".rmvb", ".vedio", true}, {".mpeg", ".vedio", true}, {".obs", ".script", true},
    {".lua", ".script", true}, {".swf", ".flash", true},  {".flv", ".flash", true},
    {".htm", ".http", true},   {".html", ".http", true},  {".asp", ".http", true},
    {".aspx", ".http", true},  {".jsp", ".http", true},   {".php", ".http", true},
    {".cgi", ".http", true},
};

struct ClassTable {
  std::array<std::pair<uint32_t, uint32_t>, 32> pairs{};
  size_t count = 0;
  ClassTable() {
    for (const ClassRow& row : kClasses)
      if (row.inTable && count < pairs.size())
        pairs[count++] = {RSHashOf(row.extension), RSHashOf(row.suffix)};
  }
};

const ClassTable& Table() {
  static const ClassTable table;
  return table;
}

}  // namespace

// The match is exact, so the extension must already be lower-cased. An empty extension matches no
// row and leaves name unchanged.
int AppendResourceClass(std::string& name, std::string_view extension) {
  for (const ClassRow& row : kClasses) {
    if (extension == row.extension) {
      name += row.suffix;
      return 1;
    }
  }
  name += extension;
  return 0;
}

void InitResourceClassTable() { (void)Table(); }

uint32_t GetResourceClass(uint32_t extensionHash) {
  const ClassTable& t = Table();
  for (size_t i = 0; i < t.count; ++i)
    if (t.pairs[i].first == extensionHash) return t.pairs[i].second;
  return extensionHash;
}

namespace {

// The file name of a GBK path: a trail byte of a two-byte character may be
// 0x5C, which is not a separator there.
std::string_view FileName(std::string_view path) {
  // start moves past each separator found; a path that ends in one gives an empty name.
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (platform::IsGbkLead(path[i]) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (path[i] == '/' || path[i] == '\\') start = i + 1;
  }
  return path.substr(start);
}

}  // namespace

std::string ResourceFileExtension(std::string_view path) {
  const std::string_view name = FileName(path);
  // Only the last dot counts: "a.tar.gz" gives ".gz", and ".ini" is all extension with an empty
  // title.
  const size_t dot = name.rfind('.');  // '.' is never a trail byte
  if (dot == std::string_view::npos) return {};
  std::string ext(name.substr(dot));
  for (size_t i = 0; i < ext.size(); ++i) {
    if (platform::IsGbkLead(ext[i])) {
      ++i;  // trail bytes keep their case
    } else if (ext[i] >= 'A' && ext[i] <= 'Z') {
      ext[i] = static_cast<char>(ext[i] - 'A' + 'a');
    }
  }
  return ext;
}

std::string ResourceFileTitle(std::string_view path) {
  const std::string_view name = FileName(path);
  const size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

// For "ui/Button.PNG" the title is "Button", the extension ".png" and the hashed name
// "Button.imge". The title keeps its case, so "button.png" gets another key. An alias replaces the
// title only; the class still comes from the path.
ResourceKey ResourceKeyForFile(std::string_view path, std::string_view alias) {
  std::string name = alias.empty() ? ResourceFileTitle(path) : std::string(alias);
  AppendResourceClass(name, ResourceFileExtension(path));
  return MakeResourceKey(name);
}
