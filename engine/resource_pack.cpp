/*
 * Reads and writes the pack layout: a 176-byte header holding the entry count, a directory of
 * 32-byte entries, then the resource bytes. Open and OpenMemory gather header and directory and
 * pass them to ParsePackDirectory, whose results are stored only on success. The resource bytes
 * are not kept; a caller reads them by each entry's offset and size. GetEntry and NextEntry walk
 * the stored entries through the cursor index_, and BuildPack produces the same layout.
 */
#include "engine/resource_pack.h"

#include <cstdio>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/bytes.h"
#include "platform/paths.h"

using platform::GetLe32;
using platform::PutLe32;

// Both sizes are part of the file format, and the field offsets below rely on them.
static_assert(kPackEntrySize == 32 && kPackHeaderSize == 176);

void WritePackEntry(const PackEntry& e, uint8_t out[kPackEntrySize]) {
  // The fields fill bytes 0 to 23; this leaves 24 to 31 zero, and ReadPackEntry ignores them.
  std::memset(out, 0, kPackEntrySize);
  PutLe32(out + 0, e.key.word0);
  PutLe32(out + 4, e.key.word1);
  PutLe32(out + 8, e.key.word2);
  PutLe32(out + 12, e.offset);
  PutLe32(out + 16, e.size);
  PutLe32(out + 20, e.extensionHash);
}

PackEntry ReadPackEntry(const uint8_t in[kPackEntrySize]) {
  PackEntry e;
  e.key = {GetLe32(in), GetLe32(in + 4), GetLe32(in + 8)};
  e.offset = GetLe32(in + 12);
  e.size = GetLe32(in + 16);
  e.extensionHash = GetLe32(in + 20);
  return e;
}

// A short header gives 0, just like an empty pack, so callers that must tell them apart check the
// length themselves.
uint32_t PackEntryCount(const uint8_t* header, size_t headerSize) {
  if (header == nullptr || headerSize < kPackHeaderSize) return 0;
  return GetLe32(header + kPackCountOffset);
}

bool ParsePackDirectory(const uint8_t* header, size_t headerSize, const uint8_t* directory,
                        size_t directorySize, uint64_t fileSize, std::vector<PackEntry>* out,
                        std::string* error, uint32_t* refusedCount) {
  if (refusedCount != nullptr) *refusedCount = 0;
  const auto fail = [&](const char* why) {
    if (error != nullptr) *error = why;
    return false;
  };
  if (header == nullptr || headerSize < kPackHeaderSize || fileSize < kPackHeaderSize)
    return fail("pack shorter than its header");
  const uint64_t n = PackEntryCount(header, headerSize);
  // Computed in 64 bits, so even the largest 32-bit count cannot wrap. Three entries end at 176 +
  // 96 = 272. Checking this against the file size also bounds the reserve below.
  const uint64_t directoryEnd = kPackHeaderSize + n * kPackEntrySize;
  if (directoryEnd > fileSize) return fail("directory runs past the end of the pack");
  if (directorySize < n * kPackEntrySize || (n != 0 && directory == nullptr))
    return fail("directory cut short");
  std::vector<PackEntry> entries;
  entries.reserve(static_cast<size_t>(n));
  uint32_t refused = 0;
  for (uint64_t i = 0; i < n; ++i) {
    const PackEntry e = ReadPackEntry(directory + i * kPackEntrySize);
    // One damaged entry costs that resource only, not the pack and its skin.
    if (uint64_t{e.offset} + e.size > fileSize) {
      // The sum is 64-bit: offset 0xFFFFFFF0 with size 0x20 gives 0x100000010 and is refused,
      // where 32 bits would wrap to 0x10. An entry ending exactly at the file's end is kept.
      ++refused;
      continue;
    }
    entries.push_back(e);
  }
  if (out != nullptr) *out = std::move(entries);
  if (refusedCount != nullptr) *refusedCount = refused;
  return true;
}

bool ResourcePack::Open(const std::string& path) {
  // Whatever was open before is dropped first, so a failed Open leaves the object empty.
  Close();
  // Pack paths are written with '\'.
  std::FILE* f = std::fopen(platform::ToNativePath(path).c_str(), "rb");
  if (f == nullptr) {
    error_ = "cannot open: " + std::error_code(errno, std::generic_category()).message();
    return false;
  }
  uint8_t header[kPackHeaderSize];
  std::vector<uint8_t> dir;
  int64_t size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  bool ok = size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
  const size_t got = ok ? std::fread(header, 1, sizeof header, f) : 0;
  // A short header is not a read error: ok stays true and ParsePackDirectory reports the pack as
  // too short. A directory too large for the file likewise leaves dir empty and is reported there.
  if (ok && got == sizeof header) {
    const uint64_t n = PackEntryCount(header, got);
    // Only a directory that fits the file is read at all.
    if (kPackHeaderSize + n * kPackEntrySize <= static_cast<uint64_t>(size)) {
      dir.resize(static_cast<size_t>(n * kPackEntrySize));
      ok = std::fread(dir.data(), 1, dir.size(), f) == dir.size();
    }
  }
  std::fclose(f);
  std::vector<PackEntry> entries;
  if (!ok || !ParsePackDirectory(header, got, dir.data(), dir.size(), static_cast<uint64_t>(size > 0 ? size : 0),
                                 &entries, &error_, &refused_)) {
    // When ok is false the parser never ran, so the error text is set here.
    if (!ok) error_ = "read error";
    return false;
  }
  path_ = path;
  entries_ = std::move(entries);
  fileSize_ = static_cast<uint64_t>(size);
  index_ = 0;
  return true;
}

bool ResourcePack::OpenMemory(const uint8_t* data, size_t size) {
  Close();
  std::vector<PackEntry> entries;
  // Capping at size keeps size - headerSize from wrapping: 100 bytes give a 100-byte header and an
  // empty directory, which the parser refuses.
  const size_t headerSize = size < kPackHeaderSize ? size : kPackHeaderSize;
  if (!ParsePackDirectory(data, headerSize, data ? data + headerSize : nullptr, size - headerSize, size,
                          &entries, &error_, &refused_))
    return false;
  path_ = "<memory>";
  entries_ = std::move(entries);
  fileSize_ = size;
  return true;
}

bool ResourcePack::GetEntry(PackEntry* out) const {
  if (index_ >= entries_.size()) return false;
  if (out != nullptr) *out = entries_[index_];
  return true;
}

// The cursor steps before it compares, so the current entry is never tested; look at the first one
// with GetEntry. Hash 0 matches any entry. With hashes A, B, A, a search for A from entry 0 stops
// at entry 2, and the next call returns false with the cursor past the end.
bool ResourcePack::NextEntry(uint32_t extensionHash) {
  while (index_ < entries_.size()) {
    ++index_;
    if (index_ >= entries_.size()) return false;
    if (extensionHash == 0 || entries_[index_].extensionHash == extensionHash) return true;
  }
  return false;
}

void ResourcePack::Close() {
  path_.clear();
  refused_ = 0;
  entries_.clear();
  fileSize_ = 0;
  index_ = 0;
}

std::vector<uint8_t> BuildPack(const std::vector<PackItem>& items) {
  uint64_t total = kPackHeaderSize + uint64_t{items.size()} * kPackEntrySize;
  for (const PackItem& it : items) total += it.data.size();
  // Offsets are 32-bit, so a larger pack cannot be described and an empty vector is returned.
  if (total > UINT32_MAX) return {};
  std::vector<uint8_t> out(static_cast<size_t>(total), 0);
  PutLe32(out.data() + kPackCountOffset, static_cast<uint32_t>(items.size()));
  // Data starts right after the directory, in item order. Two items of 10 and 5 bytes get offsets
  // 240 and 250, for a total of 255.
  uint32_t at = static_cast<uint32_t>(kPackHeaderSize + items.size() * kPackEntrySize);
  for (size_t i = 0; i < items.size(); ++i) {
    PackEntry e{items[i].key, at, static_cast<uint32_t>(items[i].data.size()), items[i].extensionHash};
    WritePackEntry(e, out.data() + kPackHeaderSize + i * kPackEntrySize);
    // An empty vector's data() may be null, which memcpy must not be given.
    if (!items[i].data.empty()) std::memcpy(out.data() + at, items[i].data.data(), items[i].data.size());
    at += e.size;
  }
  return out;
}
