// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320), the same as zlib's
// crc32, with a threaded form that reports its progress.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

// Fills a 256-entry table.
void QmtCrc32Table(uint32_t* table);
// The process-wide table, filled once.
const uint32_t* QmtCrc32DefaultTable();
// crc = (crc >> 8) ^ table[(crc ^ byte) & 0xFF] for each byte.
void QmtCrc32Update(const uint32_t* table, const void* bytes, size_t n, uint32_t* crc);
// The standard CRC-32 of the bytes (start 0xFFFFFFFF, result complemented);
// 0 for null bytes or n = 0. A null table means the default one.
uint32_t QmtCrc32(const uint32_t* table, const void* bytes, size_t n);

// The threaded form: copies the bytes and computes in a new thread in blocks
// of 102400 bytes. progress (optional) gets 0 first and then the percentage
// done after each block; done gets the CRC. The returned thread is not
// joinable when n is 0, bytes are null or the thread cannot be started.
using QmtCrcProgress = std::function<void(int percent)>;
using QmtCrcDone = std::function<void(uint32_t crc)>;
std::thread QmtCrc32Threaded(const uint32_t* table, const void* bytes, size_t n,
                             QmtCrcProgress progress, QmtCrcDone done);
inline constexpr size_t QMT_CRC_BLOCK = 102400;
