// Resource packs (".obr"): a 176-byte header whose word at byte 104 is the
// entry count N, a directory of N 32-byte entries, then the entries' bytes.
// The pack carries no signature, so its directory is checked against the file
// before anything in it is trusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/resource_key.h"

inline constexpr size_t kPackHeaderSize = 176;
inline constexpr size_t kPackEntrySize = 32;
inline constexpr size_t kPackCountOffset = 104;

// One directory entry as stored (the last 8 bytes are not read).
struct PackEntry {
  ResourceKey key;
  uint32_t offset = 0;         // from the start of the file
  uint32_t size = 0;
  uint32_t extensionHash = 0;  // RSHashOf the lower-cased extension with its dot
};

void WritePackEntry(const PackEntry& e, uint8_t out[kPackEntrySize]);
PackEntry ReadPackEntry(const uint8_t in[kPackEntrySize]);

// Checks and reads a pack's directory. header holds the first 176 bytes,
// directory the N x 32 bytes after them (directorySize bytes available),
// fileSize the length of the whole file. False, with a reason, when the
// header or the directory cannot be read; an entry that reaches past the end
// of the file is left out (counted in refusedCount) and the rest are kept.
bool ParsePackDirectory(const uint8_t* header, size_t headerSize, const uint8_t* directory,
                        size_t directorySize, uint64_t fileSize, std::vector<PackEntry>* out,
                        std::string* error, uint32_t* refusedCount = nullptr);
// The entry count a header states; 0 for a header shorter than 176 bytes.
uint32_t PackEntryCount(const uint8_t* header, size_t headerSize);

// The directory reader.
class ResourcePack {
 public:
  // Reads and checks the header and directory of the pack at path and closes
  // the file. On failure the reader stays empty and Error() says why.
  bool Open(const std::string& path);
  // The same over a whole pack held in memory.
  bool OpenMemory(const uint8_t* data, size_t size);
  bool IsOpen() const { return !path_.empty(); }
  void Rewind() { index_ = 0; }
  // Copies the current entry; false when the directory is exhausted.
  bool GetEntry(PackEntry* out) const;
  // Moves to the next entry (with a non-zero hash: the next one with that
  // extension hash); false when there is none.
  bool NextEntry(uint32_t extensionHash = 0);
  void Close();

  const std::string& Path() const { return path_; }
  const std::string& Error() const { return error_; }
  const std::vector<PackEntry>& Entries() const { return entries_; }
  uint64_t FileSize() const { return fileSize_; }
  // Directory entries left out because they reach past the end of the file.
  uint32_t RefusedCount() const { return refused_; }

 private:
  std::string path_;
  std::string error_;
  std::vector<PackEntry> entries_;
  uint64_t fileSize_ = 0;
  size_t index_ = 0;
  uint32_t refused_ = 0;
};

// One resource to store in a new pack.
struct PackItem {
  ResourceKey key;
  uint32_t extensionHash = 0;
  std::vector<uint8_t> data;
};

// The bytes of a pack holding items in order: header (zero but for the count),
// directory, data. Empty when the pack would pass 4 GiB.
std::vector<uint8_t> BuildPack(const std::vector<PackItem>& items);
