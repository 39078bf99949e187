// Plain copies of in-memory state for the replay player's checkpoints. The
// bytes never leave the process and are read back by the same build, so the
// objects are copied as they lie in memory; every type is checked to be a
// plain copyable one. The reader refuses a block that ends too soon.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace state_bytes {

template <typename... T>
void Put(std::vector<uint8_t>* out, const T&... values) {
  auto one = [out](const auto& v) {
    static_assert(std::is_trivially_copyable_v<std::remove_cvref_t<decltype(v)>>);
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out->insert(out->end(), p, p + sizeof v);
  };
  (one(values), ...);
}

// Reads in the order Put wrote; nothing is written back unless all of it is there.
class Reader {
 public:
  Reader(const uint8_t* in, size_t length) : at_(in), end_(in ? in + length : in) {}
  template <typename... T>
  bool Get(T&... values) {
    const size_t need = (sizeof(T) + ... + 0);
    if (!at_ || static_cast<size_t>(end_ - at_) < need) return false;
    auto one = [this](auto& v) {
      static_assert(std::is_trivially_copyable_v<std::remove_cvref_t<decltype(v)>>);
      std::memcpy(&v, at_, sizeof v);
      at_ += sizeof v;
    };
    (one(values), ...);
    return true;
  }
  size_t Left() const { return static_cast<size_t>(end_ - at_); }

 private:
  const uint8_t* at_;
  const uint8_t* end_;
};

}  // namespace state_bytes
