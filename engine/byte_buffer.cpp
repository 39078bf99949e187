/*
 * Stores bytes in one zero-filled array that doubles as it fills, with size and cursor kept as
 * offsets; growth moves the array, so pointers from At, GetData or GetCursor hold only until then.
 */
#include "engine/byte_buffer.h"

#include <algorithm>
#include <cstring>

ByteBuffer::ByteBuffer() : data_(new uint8_t[kInitialCapacity]()) {}

int32_t ByteBuffer::Append(const void* bytes, int32_t n) {
  if (n <= 0 || !bytes) return size_;
  // The cursor never passes the size, so room beyond the size is room at the cursor.
  while (static_cast<int64_t>(size_) + n >= capacity_) Grow();
  std::memcpy(data_.get() + cursor_, bytes, static_cast<size_t>(n));
  cursor_ += n;
  size_ += n;
  return size_;
}

// With 30 bytes held, appending 2 reaches the capacity of 32 and doubles it to 64 first, so at
// least one byte stays spare.
void ByteBuffer::Grow() {
  std::unique_ptr<uint8_t[]> bigger(new uint8_t[static_cast<size_t>(capacity_) * 2]());
  std::memcpy(bigger.get(), data_.get(), static_cast<size_t>(size_));
  data_ = std::move(bigger);
  capacity_ *= 2;
  cursor_ = size_;
}

uint8_t* ByteBuffer::At(int32_t offset) {
  if (offset < 0 || offset > size_) return nullptr;
  return data_.get() + offset;
}

void ByteBuffer::Clear() {
  size_ = 0;
  cursor_ = 0;
  std::memset(data_.get(), 0, static_cast<size_t>(capacity_));
}

void ByteBuffer::Seek(int32_t offset) { cursor_ = std::clamp(offset, 0, size_); }

void ByteBuffer::Skip(int32_t n) { cursor_ = std::clamp(cursor_ + n, 0, size_); }
