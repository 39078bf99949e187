// Resource keys: three 32-bit hashes of a resource's name with its class suffix,
// and the table from file extension to resource class.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Names a resource in the index and in packs; 12 bytes on disk.
struct ResourceKey {
  uint32_t word0 = 0;  // RSHash of the name
  uint32_t word1 = 0;  // JSHash of the name
  uint32_t word2 = 0;  // Hash31 of the name

  friend bool operator==(const ResourceKey&, const ResourceKey&) = default;
};

// Texts are GBK bytes, hashed up to the terminating zero.
uint32_t RSHash(std::string_view text);
uint32_t JSHash(std::string_view text);
uint32_t Hash31(std::string_view text);
inline uint32_t RSHashOf(std::string_view text) { return RSHash(text); }

// The key of a name that already carries its class suffix.
ResourceKey* MakeResourceKey(ResourceKey* out, std::string_view name);
ResourceKey MakeResourceKey(std::string_view name);

// True when a orders before b: word 0, then 1, then 2, unsigned.
bool CompareResourceKey(const ResourceKey& a, const ResourceKey& b);

struct ResourceKeyLess {
  bool operator()(const ResourceKey& a, const ResourceKey& b) const {
    return CompareResourceKey(a, b);
  }
};

// Appends the class suffix that the lower-cased extension (with its dot) selects,
// or the extension itself when it has no class. 1 when a class suffix was appended.
int AppendResourceClass(std::string& name, std::string_view extension);

// Fills the extension-hash to class-hash table; called once at start, and
// implicitly by GetResourceClass.
void InitResourceClassTable();
// The class hash of an extension hash, or the extension hash itself.
uint32_t GetResourceClass(uint32_t extensionHash);

// The lower-cased (ASCII letters only) extension of a path with its dot, "" when none.
std::string ResourceFileExtension(std::string_view path);
// The file name without folder and extension; '/' and '\' both separate folders.
std::string ResourceFileTitle(std::string_view path);

// The key a file at path gets: alias (or file title) + class suffix of its extension.
ResourceKey ResourceKeyForFile(std::string_view path, std::string_view alias = {});

// The key of a picture name, as the paint module and image references hold it.
inline ResourceKey ImageKey(std::string_view name) {
  std::string n(name);
  n += ".imge";
  return MakeResourceKey(n);
}
