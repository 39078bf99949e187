#include "platform/page_memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace platform {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

// Big enough to be worth its own mapping; smaller ones come from the heap.
bool Mapped(size_t bytes) { return bytes >= kHugePage / 2; }
size_t MappedSize(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void* AllocatePageMemory(size_t bytes) {
  if (bytes == 0) return nullptr;
  if (!Mapped(bytes)) {
    void* p = std::calloc(bytes, 1);
    if (!p) throw std::bad_alloc();
    return p;
  }
  // Over-map by one huge page and trim, so that the mapping starts and ends
  // on huge-page boundaries.
  const size_t size = MappedSize(bytes);
  void* raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) munmap(raw, aligned - start);
  const uintptr_t end = aligned + size, mappedEnd = start + size + kHugePage;
  if (mappedEnd > end) munmap(reinterpret_cast<void*>(end), mappedEnd - end);
  void* p = reinterpret_cast<void*>(aligned);
  madvise(p, size, MADV_HUGEPAGE);  // a hint: small pages serve as well
  return p;
}

void PageMemoryRelease::operator()(void* p) const {
  if (!p) return;
  if (Mapped(bytes)) {
    munmap(p, MappedSize(bytes));
  } else {
    std::free(p);
  }
}

}  // namespace platform
