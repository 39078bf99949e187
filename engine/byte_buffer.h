// A doubling byte buffer with a cursor: the replay code's record store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class ByteBuffer {
 public:
  static constexpr int32_t kInitialCapacity = 32;

  ByteBuffer();
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  // Copies n bytes at the cursor (growing first while size + n reaches the
  // capacity); cursor and size advance by n. Returns the new size.
  int32_t Append(const void* bytes, int32_t n);
  void Grow();
  // data + offset, or null when offset is beyond the size (the size itself is valid).
  uint8_t* At(int32_t offset);
  int32_t GetSize() const { return size_; }
  int32_t GetCapacity() const { return capacity_; }
  uint8_t* GetData() { return data_.get(); }
  uint8_t* GetCursor() { return data_.get() + cursor_; }
  int32_t GetCursorOffset() const { return cursor_; }
  // Size 0, cursor at the start, every byte zeroed; the capacity stays.
  void Clear();
  void Seek(int32_t offset);
  // Moves the cursor on by n, stopping at the size.
  void Skip(int32_t n);

 private:
  int32_t size_ = 0;
  int32_t capacity_ = kInitialCapacity;
  std::unique_ptr<uint8_t[]> data_;
  int32_t cursor_ = 0;  // kept as an offset, so growth never leaves it dangling
};
