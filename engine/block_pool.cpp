/*
 * Serves small allocations from a chain of blocks, each with its own free list threaded through
 * the chunk headers. Alloc tries the blocks in order and appends a new one when none has room;
 * Free puts a chunk back at the head of its block's list without merging neighbours; Reset
 * rebuilds each block as one chunk. free_ drops by a chunk's size but not by its header, so total_
 * - free_ is the size of the chunks in use, the same amount this pool has added to g_used.
 */
#include "engine/block_pool.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Chunk header: size, then the link word: 0 while the chunk is in use, kEnd
// for the last free chunk, otherwise the next free chunk's offset + 1.
constexpr uint32_t kEnd = 0xFFFFFFFFu;

std::atomic<uint32_t> g_allocated{0};
std::atomic<uint32_t> g_used{0};

uint32_t RoundUp8(uint32_t n) { return n == 0 ? 8 : (n + 7u) & ~7u; }

uint32_t ReadWord(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void WriteWord(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

BlockPool::BlockPool(uint32_t elementSize, uint32_t count) {
  nextBlockSize_ = RoundUp8(count * (elementSize + kChunkHeader));
  first_.reset(NewBlock(nextBlockSize_));
}

BlockPool::~BlockPool() { FreeBlocks(first_); }

BlockPool::Block* BlockPool::NewBlock(uint32_t bytes) {
  bytes = std::max(RoundUp8(bytes), kChunkHeader + 8);
  auto* b = new Block();
  b->capacity = bytes;
  b->data.reset(new uint8_t[bytes]());
  ResetBlock(b);
  total_ += bytes;
  free_ += bytes;
  ++blockCount_;
  g_allocated += bytes;
  return b;
}

void BlockPool::ResetBlock(Block* b) {
  WriteWord(b->data.get(), b->capacity - kChunkHeader);
  WriteWord(b->data.get() + 4, kEnd);
  b->freeHead = 1;
}

void* BlockPool::AllocFromBlock(Block* b, uint32_t n) {
  uint32_t* prevLink = &b->freeHead;
  uint8_t* prevChunk = nullptr;  // where prevLink lives when it is a chunk's word
  uint32_t link = b->freeHead;
  while (link != kEnd && link != 0) {
    const uint32_t off = link - 1;
    uint8_t* chunk = b->data.get() + off;
    const uint32_t size = ReadWord(chunk);
    const uint32_t next = ReadWord(chunk + 4);
    if (size >= n) {
      uint32_t replacement = next;
      // Sizes and n are multiples of 8, so a chunk that is not split fits exactly. The remainder
      // may have size 0: taking 16 from a 24-byte chunk leaves just a header, which stays on the
      // list.
      if (size >= n + kChunkHeader) {
        const uint32_t restOff = off + kChunkHeader + n;
        uint8_t* rest = b->data.get() + restOff;
        WriteWord(rest, size - n - kChunkHeader);
        WriteWord(rest + 4, next);
        replacement = restOff + 1;
      }
      if (prevChunk)
        WriteWord(prevChunk + 4, replacement);
      else
        *prevLink = replacement;
      WriteWord(chunk, n);
      WriteWord(chunk + 4, 0);
      return chunk + kChunkHeader;
    }
    prevChunk = chunk;
    link = next;
  }
  return nullptr;
}

void* BlockPool::Alloc(uint32_t n) {
  n = RoundUp8(n);
  Block* last = nullptr;
  for (Block* b = first_.get(); b; b = b->next.get()) {
    last = b;
    if (void* p = AllocFromBlock(b, n)) {
      g_used += n;
      free_ -= n;
      return p;
    }
  }
  // A block of n plus one header holds exactly this request, so the second AllocFromBlock
  // succeeds. The size doubles only after use: a pool made for 10 elements of 20 bytes grows by
  // blocks of 280, 280, then 560 while requests are small.
  Block* added = NewBlock(std::max(nextBlockSize_, n + kChunkHeader));
  nextBlockSize_ *= 2;
  if (last)
    last->next.reset(added);
  else
    first_.reset(added);
  void* p = AllocFromBlock(added, n);
  g_used += n;
  free_ -= n;
  return p;
}

void BlockPool::Free(void* p) {
  if (!p) return;
  auto* u = static_cast<uint8_t*>(p);
  for (Block* b = first_.get(); b; b = b->next.get()) {
    uint8_t* start = b->data.get();
    if (u < start + kChunkHeader || u >= start + b->capacity) continue;
    uint8_t* chunk = u - kChunkHeader;
    if (ReadWord(chunk + 4) != 0) return;  // already free
    const uint32_t size = ReadWord(chunk);
    // A free chunk's link must not be 0, which marks a chunk in use, so an empty head is stored as
    // kEnd.
    WriteWord(chunk + 4, b->freeHead == 0 ? kEnd : b->freeHead);
    b->freeHead = static_cast<uint32_t>(chunk - start) + 1;
    g_used -= size;
    free_ += size;
    return;
  }
}

void BlockPool::Reset() {
  g_used -= total_ - free_;
  free_ = total_;
  for (Block* b = first_.get(); b; b = b->next.get()) ResetBlock(b);
}

void BlockPool::FreeBlocks(std::unique_ptr<Block>& from) {
  // Iteratively, so a long chain never recurses in the destructors.
  std::unique_ptr<Block> b = std::move(from);
  // Taken before the loop lowers total_, or the difference would no longer be the bytes in use.
  g_used -= total_ - free_;
  while (b) {
    g_allocated -= b->capacity;
    total_ -= b->capacity;
    --blockCount_;
    b = std::move(b->next);
  }
  free_ = total_;
}

uint32_t BlockPool::GetBlockCapacity(uint32_t index) const {
  const Block* b = first_.get();
  for (uint32_t i = 0; b && i < index; ++i) b = b->next.get();
  return b ? b->capacity : 0;
}

uint32_t BlockPool::AllocatedBytes() { return g_allocated; }
uint32_t BlockPool::UsedBytes() { return g_used; }
