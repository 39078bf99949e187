// Zero-filled memory for whole pictures (the painter's buffers), mapped on
// its own and asked to sit on huge pages: a dirty rectangle touches a new
// 4 KB page on every row, so small pages cost a TLB miss per row span.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

struct PageMemoryRelease {
  size_t bytes = 0;
  void operator()(void* p) const;
};

template <class T>
using PageArray = std::unique_ptr<T[], PageMemoryRelease>;

// `bytes` zeroed bytes (null for none); throws std::bad_alloc when the
// system has no memory for them.
void* AllocatePageMemory(size_t bytes);

// `count` zeroed elements.

template <class T>
PageArray<T> MakePageArray(size_t count) {
  const size_t bytes = count * sizeof(T);
  return PageArray<T>(static_cast<T*>(AllocatePageMemory(bytes)), PageMemoryRelease{bytes});
}

}  // namespace platform
