// ResourceModule (module 1001): the index of every named resource (pictures,
// sounds, texts, ini files, scripts, pages) by ResourceKey, over loose files,
// folders, memory blocks and ".obr" packs. Bytes are read on first use and
// kept until released. Loose files and memory blocks replace what a key held;
// the first pack that names a key keeps it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/game_module.h"
#include "engine/resource_key.h"

enum ResourceMessage : int32_t {
  MSG_ADD_RESOURCE_FILE = 1038,       // param1: path (text)
  MSG_ADD_RESOURCE_DIRECTORY = 1039,  // param1: folder (text)
  MSG_LOAD_RESOURCE_PACK = 1040,      // param1: pack path (text)
};

// ResourceRecord::flags bits.
enum ResourceFlag : uint32_t {
  RESOURCE_FLAG_VALID = 0x1,
  RESOURCE_FLAG_OWN_FILE = 0x10,  // a loose file or a memory block: 0x11
  RESOURCE_FLAG_PACK = 0x20,      // a pack entry: 0x21
};

// One index entry. data, once loaded, is size bytes followed by a zero byte.
struct ResourceRecord {
  ResourceKey key;
  uint32_t extensionHash = 0;  // RSHashOf the lower-cased extension with its dot
  uint32_t classHash = 0;      // GetResourceClass of the extension hash
  int32_t pack = -1;           // index of the holding pack, -1 for none
  std::string path;            // a loose file, opened only while it is read
  uint32_t flags = 0;
  uint32_t offset = 0;         // where the bytes start in the pack
  uint32_t size = 0;           // 0 for a loose file until its first read
  uint8_t* data = nullptr;     // owned (std::malloc), null until loaded
};

class ResourceModule : public Module {
 public:
  ResourceModule();
  ~ResourceModule() override;

  bool Init() override { return true; }
  // Closes every pack the module opened.
  bool Release() override;
  // The module has no periodic work; it carries out the messages posted to it.
  int Run() override;
  int GetModuleID() override { return MODULE_RESOURCE; }
  const char* GetModuleName() override { return "ResourceModule"; }
  int OnMessage(int message, std::intptr_t param1, std::intptr_t param2) override;

  // Indexes a loose file under alias (or its title) + class suffix. key out is
  // all zero when the file cannot be opened. Paths are GBK text.
  void AddFile(ResourceKey* keyOut, const char* path, const char* alias = nullptr);
  // Indexes a block from std::malloc under the key of name; the module takes it.
  void AddMemory(ResourceKey* keyOut, const char* name, uint8_t* bytes, uint32_t size);
  // Every file (no sub-folders) of folder; returns how many were added.
  int AddDirectory(const char* folder);
  // Indexes a pack's entries that no earlier file or pack named; returns the
  // number of directory entries read, 0 when the pack cannot be used.
  int LoadPack(const char* path);

  int Exists(const ResourceKey& key) const;
  // The bytes, read on first use; null when the key is unknown or the bytes
  // cannot be read in full (an empty resource gives null too).
  uint8_t* GetBytes(const ResourceKey& key);
  ResourceRecord* GetResource(const ResourceKey& key);
  void ReleaseByName(const char* path);
  void ReleaseResource(const ResourceKey& key);

  size_t Count() const { return index_.size(); }
  size_t OpenFileCount() const;

 private:
  bool ReadRecord(ResourceRecord& r);

  std::map<ResourceKey, ResourceRecord, ResourceKeyLess> index_;
  std::vector<std::FILE*> packs_;  // open pack handles; null once released
  std::deque<std::string> failureTexts_;  // texts handed out with error reports
};
