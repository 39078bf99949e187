#include "net/qmt_crc.h"

#include <array>
#include <memory>
#include <system_error>
#include <vector>

#include <zlib.h>

void QmtCrc32Table(uint32_t* table) {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
    table[i] = c;
  }
}

const uint32_t* QmtCrc32DefaultTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    QmtCrc32Table(t.data());
    return t;
  }();
  return table.data();
}

void QmtCrc32Update(const uint32_t* table, const void* bytes, size_t n, uint32_t* crc) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  if (table == QmtCrc32DefaultTable()) {
    // The same polynomial as zlib's crc32, which works several bytes at a
    // step; zlib keeps the register complemented.
    *crc = ~static_cast<uint32_t>(crc32_z(~*crc & 0xFFFFFFFFul, p, n));
    return;
  }
  uint32_t c = *crc;
  for (size_t i = 0; i < n; ++i) c = (c >> 8) ^ table[(c ^ p[i]) & 0xFFu];
  *crc = c;
}

uint32_t QmtCrc32(const uint32_t* table, const void* bytes, size_t n) {
  if (!bytes || n == 0) return 0;
  if (!table) table = QmtCrc32DefaultTable();
  uint32_t crc = 0xFFFFFFFFu;
  QmtCrc32Update(table, bytes, n, &crc);
  return ~crc;
}

std::thread QmtCrc32Threaded(const uint32_t* table, const void* bytes, size_t n,
                             QmtCrcProgress progress, QmtCrcDone done) {
  if (!bytes || n == 0) return {};
  if (!table) table = QmtCrc32DefaultTable();
  auto copy = std::make_shared<std::vector<uint8_t>>(static_cast<const uint8_t*>(bytes),
                                                     static_cast<const uint8_t*>(bytes) + n);
  try {
    return std::thread([table, copy, progress = std::move(progress), done = std::move(done)] {
      if (progress) progress(0);
      uint32_t crc = 0xFFFFFFFFu;
      const size_t total = copy->size();
      for (size_t at = 0; at < total; at += QMT_CRC_BLOCK) {
        const size_t block = total - at < QMT_CRC_BLOCK ? total - at : QMT_CRC_BLOCK;
        QmtCrc32Update(table, copy->data() + at, block, &crc);
        if (progress) progress(static_cast<int>((at + block) * 100 / total));
      }
      if (done) done(~crc);
    });
  } catch (const std::system_error&) {
    return {};
  }
}
