/*
 * Keeps the bytes in one heap block with the oldest first: growing may move that block, and taking
 * bytes from the front shifts the rest down to close the gap.
 */
#include "net/qmt_buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

CQmtBuffer::~CQmtBuffer() { std::free(begin_); }

void CQmtBuffer::Clear() {
  end_ = begin_;
  Reserve(1024);
}

uint32_t CQmtBuffer::Grow(uint32_t size) {
  if (size <= capacity_) return 0;
  // Worked out in 64 bits so that rounding up cannot wrap: 1025 gives 2048, and 0xFFFFFC00 is the
  // largest capacity that fits.
  const uint64_t rounded = (static_cast<uint64_t>(size) + 1023u) / 1024u * 1024u;
  if (rounded > 0xFFFFFC00u) throw std::bad_alloc();
  const uint32_t length = GetLength();
  auto* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(rounded)));
  if (!block) throw std::bad_alloc();
  if (length) std::memcpy(block, begin_, length);
  // The old block is freed only after the copy, and the throws above come before any change, so a
  // failed call leaves the buffer as it was. Pointers from GetAt are dead after this.
  std::free(begin_);
  begin_ = block;
  end_ = block + length;
  capacity_ = static_cast<uint32_t>(rounded);
  return capacity_;
}

namespace {

// length + n as a buffer size; a sum past 32 bits cannot be held.
uint32_t GrownSize(uint32_t length, uint32_t n) {
  if (n > 0xFFFFFFFFu - length) throw std::bad_alloc();
  return length + n;
}

}  // namespace

uint32_t CQmtBuffer::Reserve(uint32_t size) {
  if (size <= GetLength()) return 0;
  return Grow(size);
}

uint32_t CQmtBuffer::Append(const void* source, uint32_t n) {
  if (n == 0) return 0;
  Grow(GrownSize(GetLength(), n));
  // source must lie outside this buffer, since Grow may just have freed the block it pointed into.
  std::memcpy(end_, source, n);
  end_ += n;
  return n;
}

uint8_t* CQmtBuffer::AppendSpace(uint32_t n) {
  Grow(GrownSize(GetLength(), n));
  return end_;
}

uint32_t CQmtBuffer::Prepend(const void* source, uint32_t n) {
  if (n == 0) return 0;
  const uint32_t length = GetLength();
  Grow(GrownSize(length, n));
  std::memmove(begin_ + n, begin_, length);
  std::memcpy(begin_, source, n);
  end_ += n;
  return n;
}

uint32_t CQmtBuffer::Read(void* destination, uint32_t n) {
  if (n > capacity_) return 0;
  const uint32_t length = GetLength();
  if (n > length) n = length;
  if (n == 0) return 0;
  std::memcpy(destination, begin_, n);
  std::memmove(begin_, begin_ + n, length - n);
  end_ -= n;
  return n;
}

uint32_t CQmtBuffer::Consume(uint32_t n) {
  if (n > capacity_) return 0;
  const uint32_t length = GetLength();
  if (n > length) n = length;
  if (n == 0) return 0;
  std::memmove(begin_, begin_ + n, length - n);
  end_ -= n;
  return n;
}
