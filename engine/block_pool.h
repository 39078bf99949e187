// A first-fit pool over a chain of blocks for the engine's small records
// (events, actions, messages), reset wholesale. Two process-wide counters,
// bytes allocated by all pools and bytes in use, feed the details overlay.
#pragma once

#include <cstdint>
#include <memory>

class BlockPool {
 public:
  // Each chunk costs this much beyond its size.
  static constexpr uint32_t kChunkHeader = 8;

  // The first block holds count x (element size + 8) data bytes.
  BlockPool(uint32_t elementSize, uint32_t count);
  ~BlockPool();
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  // Never null: blocks are added until the request fits. Sizes are rounded
  // up to 8 bytes so every record handed out is 8-aligned.
  void* Alloc(uint32_t n);
  // Returns the chunk to the front of its block's free list. A pointer in no
  // block, or one already free, is ignored.
  void Free(void* p);
  // Every block becomes one free chunk again.
  void Reset();

  uint32_t GetTotal() const { return total_; }
  uint32_t GetFree() const { return free_; }
  uint32_t GetNextBlockSize() const { return nextBlockSize_; }
  uint32_t GetBlockCount() const { return blockCount_; }
  // Data bytes of the i-th block, 0 past the end.
  uint32_t GetBlockCapacity(uint32_t index) const;

  // Shown as "内存申请:%ld Byte" and "内存使用:%ld Byte".
  static uint32_t AllocatedBytes();
  static uint32_t UsedBytes();

 private:
  struct Block {
    uint32_t capacity = 0;
    uint32_t freeHead = 0;  // chunk offset + 1 of the first free chunk, kEnd when none
    std::unique_ptr<Block> next;
    std::unique_ptr<uint8_t[]> data;
  };

  Block* NewBlock(uint32_t bytes);
  void* AllocFromBlock(Block* block, uint32_t n);
  void FreeBlocks(std::unique_ptr<Block>& from);
  static void ResetBlock(Block* block);

  uint32_t total_ = 0;
  uint32_t free_ = 0;
  uint32_t nextBlockSize_ = 0;
  uint32_t blockCount_ = 0;
  std::unique_ptr<Block> first_;
};
