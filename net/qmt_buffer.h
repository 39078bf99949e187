// A growable byte buffer that grows in 1024-byte steps and is consumed from the front.
#pragma once

#include <cstdint>

class CQmtBuffer {
 public:
  CQmtBuffer() = default;
  virtual ~CQmtBuffer();
  CQmtBuffer(const CQmtBuffer&) = delete;
  CQmtBuffer& operator=(const CQmtBuffer&) = delete;

  void Clear();  // length 0, at least 1024 bytes owned
  uint32_t GetLength() const { return begin_ ? static_cast<uint32_t>(end_ - begin_) : 0; }
  uint32_t GetCapacity() const { return capacity_; }
  uint8_t* GetAt(uint32_t offset) { return begin_ + offset; }
  const uint8_t* GetAt(uint32_t offset) const { return begin_ + offset; }

  // Append and Prepend throw std::bad_alloc when the block cannot grow
  // (also when the new length would not fit 32 bits).
  uint32_t Append(const void* source, uint32_t n);
  uint32_t Prepend(const void* source, uint32_t n);
  // Copies out and removes up to n bytes from the front; 0 when n exceeds the capacity.
  uint32_t Read(void* destination, uint32_t n);
  // Room for n more bytes at the end (the block grows as for Append); Commit
  // then takes the first n bytes written there into the buffer.
  uint8_t* AppendSpace(uint32_t n);
  void Commit(uint32_t n) { end_ += n; }
  uint32_t Consume(uint32_t n);
  // Grows the block to ceil(size / 1024) x 1024 bytes when size exceeds the
  // capacity; returns the new capacity, or 0 when nothing changed.
  uint32_t Grow(uint32_t size);
  uint32_t Reserve(uint32_t size);

 private:
  uint8_t* begin_ = nullptr;
  uint8_t* end_ = nullptr;
  uint32_t capacity_ = 0;
};
