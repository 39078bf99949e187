/*
 * Maps resource keys to records and loads their bytes when they are first asked for. AddFile,
 * AddMemory and LoadPack create records, GetResource finds one and has ReadRecord fill it, and
 * ReleaseResource frees the bytes and drops the record. A pack record refers to its file by
 * position in packs_, so slots there must not be moved or removed while records exist. Messages
 * reach the same methods through OnMessage.
 */
#include "engine/resource_module.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/engine_log.h"
#include "engine/resource_pack.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

// Paths are GBK text with '\' or '/'; the file system wants UTF-8 and '/'.
// Converted to UTF-8 first, so that a GBK trail byte 0x5C stays part of its
// character.
std::string NativePath(const char* path) { return platform::ToNativePath(platform::GbkToUtf8(path)); }

std::FILE* OpenRead(const char* path) { return std::fopen(NativePath(path).c_str(), "rb"); }

}  // namespace

ResourceModule::ResourceModule() { InitResourceClassTable(); }

ResourceModule::~ResourceModule() {
  // The records hold plain malloc pointers and have no destructor, so the bytes must be freed
  // before the map is cleared.
  for (auto& [key, r] : index_) std::free(r.data);
  index_.clear();
  Release();
}

bool ResourceModule::Release() {
  // Slots are nulled, not erased, so later packs get fresh positions and old records cannot point
  // at the wrong pack. After this, pack resources already loaded stay usable, while unread ones
  // fail in ReadRecord.
  for (std::FILE*& f : packs_) {
    if (f != nullptr) std::fclose(f);
    f = nullptr;
  }
  return true;
}

size_t ResourceModule::OpenFileCount() const {
  size_t n = 0;
  for (std::FILE* f : packs_) n += f != nullptr;
  return n;
}

int ResourceModule::Run() {
  DrainMessages();
  return 1;
}

// param1 is a text pointer carried as an integer, so the text must still be alive when the message
// is handled. Adding a file returns 0 whether or not it worked; the other two return their counts.
int ResourceModule::OnMessage(int message, std::intptr_t param1, std::intptr_t) {
  const char* text = reinterpret_cast<const char*>(param1);
  switch (message) {
    case MSG_ADD_RESOURCE_FILE: {
      ResourceKey key;
      AddFile(&key, text);
      return 0;
    }
    case MSG_ADD_RESOURCE_DIRECTORY:
      return AddDirectory(text);
    case MSG_LOAD_RESOURCE_PACK:
      return LoadPack(text);
    default:
      return ORBILON_RETURN_SUCCESS;
  }
}

void ResourceModule::AddFile(ResourceKey* keyOut, const char* path, const char* alias) {
  ResourceKey zero;
  if (keyOut != nullptr) *keyOut = zero;
  if (path == nullptr || *path == 0) return;
  // The file is only checked here; it is opened again when its bytes are read.
  std::FILE* f = OpenRead(path);
  if (f == nullptr) return;
  std::fclose(f);
  ResourceRecord r;
  const std::string ext = ResourceFileExtension(path);
  r.key = ResourceKeyForFile(path, alias != nullptr ? alias : "");
  r.extensionHash = RSHashOf(ext);
  r.classHash = GetResourceClass(r.extensionHash);
  r.path = path;
  r.flags = RESOURCE_FLAG_VALID | RESOURCE_FLAG_OWN_FILE;
  // emplace does not overwrite, so the old record has to go first or the new one would be
  // discarded. Byte pointers handed out for the old record become invalid here.
  ReleaseResource(r.key);
  const ResourceKey key = r.key;
  index_.emplace(key, std::move(r));
  if (keyOut != nullptr) *keyOut = key;
}

void ResourceModule::AddMemory(ResourceKey* keyOut, const char* name, uint8_t* bytes, uint32_t size) {
  if (keyOut != nullptr) *keyOut = ResourceKey{};
  if (name == nullptr || *name == 0) {
    // Ownership passes to the module on every path, so the block is freed even when the name is
    // refused.
    std::free(bytes);
    return;
  }
  ResourceRecord r;
  const std::string ext = ResourceFileExtension(name);
  r.key = ResourceKeyForFile(name);
  r.extensionHash = RSHashOf(ext);
  r.classHash = GetResourceClass(r.extensionHash);
  r.flags = RESOURCE_FLAG_VALID | RESOURCE_FLAG_OWN_FILE;
  // With null bytes, or when realloc fails, the record is still indexed but has neither data nor
  // path. Exists then gives 1 while GetBytes gives null.
  if (bytes != nullptr) {
    // Every loaded resource is followed by a zero byte.
    auto* grown = static_cast<uint8_t*>(std::realloc(bytes, size_t{size} + 1));
    if (grown == nullptr) {
      // A failed realloc leaves the original block allocated.
      std::free(bytes);
    } else {
      grown[size] = 0;
      r.data = grown;
      r.size = size;
    }
  }
  ReleaseResource(r.key);
  const ResourceKey key = r.key;
  index_.emplace(key, std::move(r));
  if (keyOut != nullptr) *keyOut = key;
}

int ResourceModule::AddDirectory(const char* folder) {
  if (folder == nullptr) return 0;
  std::string base = folder;
  if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
  // With an error code, a folder that cannot be opened gives an end iterator, so the loop is
  // skipped and the result is 0.
  std::error_code ec;
  int added = 0;
  for (const auto& e : std::filesystem::directory_iterator(NativePath(base.c_str()), ec)) {
    if (!e.is_regular_file(ec)) continue;
    const std::string path = base + platform::Utf8ToGbk(e.path().filename().string());
    ResourceKey key;
    AddFile(&key, path.c_str());
    // A zero key is AddFile's only sign of failure. Files are counted, not records: "a.png" and
    // "a.jpg" add 2 but leave one record, the one visited last.
    if (!(key == ResourceKey{})) ++added;
  }
  return added;
}

int ResourceModule::LoadPack(const char* path) {
  ResourcePack pack;
  std::FILE* f = nullptr;
  // Open reads the directory through a handle of its own and closes it; this second handle stays
  // open for later reads.
  if (path != nullptr && pack.Open(NativePath(path))) f = OpenRead(path);
  if (f == nullptr) {
    const std::string shown = path != nullptr ? path : "";
    WriteErrorLog("资源包%s加载失败!", shown.c_str());
    if (GetCore() != nullptr) {
      // The report's text lives as long as the module; built whole, so a long
      // path is never cut inside a GBK character.
      failureTexts_.push_back("资源包" + shown + "加载失败!");
      // The message carries only a pointer. A deque keeps its elements in place on push_back, so
      // texts of earlier reports stay valid; a vector could move them.
      PostMessage(MODULE_ERROR, ERROR_MODULE_CRASHED, reinterpret_cast<std::intptr_t>(failureTexts_.back().c_str()), 0);
    }
    return 0;
  }
  if (pack.RefusedCount() != 0)
    WriteErrorLog("资源包%s有%u项超出文件末尾，未加载", path, static_cast<unsigned>(pack.RefusedCount()));
  const int32_t packIndex = static_cast<int32_t>(packs_.size());
  packs_.push_back(f);
  for (const PackEntry& e : pack.Entries()) {
    if (index_.count(e.key)) continue;  // a file or an earlier pack keeps the key
    ResourceRecord r;
    r.key = e.key;
    r.extensionHash = e.extensionHash;
    r.classHash = GetResourceClass(e.extensionHash);
    r.pack = packIndex;
    r.flags = RESOURCE_FLAG_VALID | RESOURCE_FLAG_PACK;
    r.offset = e.offset;
    r.size = e.size;
    index_.emplace(e.key, std::move(r));
  }
  // Entries skipped because their key was taken are counted too: 10 entries with 3 keys already
  // held return 10.
  return static_cast<int>(pack.Entries().size());
}

int ResourceModule::Exists(const ResourceKey& key) const { return index_.count(key) ? 1 : 0; }

bool ResourceModule::ReadRecord(ResourceRecord& r) {
  std::FILE* f = nullptr;
  bool own = false;
  if (r.pack >= 0) {
    if (static_cast<size_t>(r.pack) < packs_.size()) f = packs_[static_cast<size_t>(r.pack)];
  } else if (!r.path.empty()) {
    f = OpenRead(r.path.c_str());
    // Only a handle opened here is closed below; a pack's handle is shared by all its records.
    own = true;
  }
  if (f == nullptr) return false;
  uint64_t size = r.size;
  bool ok = true;
  // Size 0 means not yet measured for a loose file, so it is taken from the file's end. A pack
  // entry of size 0 is not measured and fails below.
  if (r.pack < 0 && size == 0) {
    ok = std::fseek(f, 0, SEEK_END) == 0;
    const long end = ok ? std::ftell(f) : -1;
    ok = end > 0 && static_cast<uint64_t>(end) <= UINT32_MAX;
    size = ok ? static_cast<uint64_t>(end) : 0;
  }
  // An empty resource and a short read both fail: nothing half-read is kept.
  uint8_t* data = nullptr;
  if (ok && size > 0) {
    data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size) + 1));
    // The seek is always needed: measuring leaves a loose file at its end, and a shared pack
    // handle stands wherever the last read stopped.
    ok = data != nullptr && std::fseek(f, static_cast<long>(r.offset), SEEK_SET) == 0 &&
         std::fread(data, 1, static_cast<size_t>(size), f) == size;
  } else {
    ok = false;
  }
  if (own) std::fclose(f);
  if (!ok) {
    std::free(data);
    return false;
  }
  data[size] = 0;
  // The record changes only after a full read, so a failed one leaves it as it was and the next
  // GetResource tries again.
  r.data = data;
  r.size = static_cast<uint32_t>(size);
  return true;
}

// The pointer stays valid as other records come and go, because map nodes do not move, but ends
// when this key is released or replaced.
ResourceRecord* ResourceModule::GetResource(const ResourceKey& key) {
  auto it = index_.find(key);
  if (it == index_.end()) return nullptr;
  ResourceRecord& r = it->second;
  if (r.data != nullptr) return &r;
  return ReadRecord(r) ? &r : nullptr;
}

uint8_t* ResourceModule::GetBytes(const ResourceKey& key) {
  ResourceRecord* r = GetResource(key);
  return r != nullptr ? r->data : nullptr;
}

void ResourceModule::ReleaseByName(const char* path) {
  if (path == nullptr) return;
  // The key comes from the title, so a file added under a different alias is not found by its
  // path. "x.png" also releases what "x.jpg" added.
  ReleaseResource(ResourceKeyForFile(path));
}

void ResourceModule::ReleaseResource(const ResourceKey& key) {
  auto it = index_.find(key);
  if (it == index_.end()) return;
  // Loose files hold no handle between reads; a pack's shared handle stays open.
  std::free(it->second.data);
  // The whole record goes, not just its bytes: the key is unknown until it is added again, even if
  // its pack is still open.
  index_.erase(it);
}
