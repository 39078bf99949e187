#include "platform/text.h"

#include <cerrno>
#include <iconv.h>
#include <mutex>

namespace platform {
namespace {

// How many input bytes one replacement stands for at in: the unit of the
// source encoding, which never reaches past the input's end.
using SkipFn = size_t (*)(const char* in, size_t left);

size_t SkipByte(const char* /*in*/, size_t /*left*/) { return 1; }

// One UTF-8 character, well-formed as far as it goes (a character cut off by
// the end of the input counts as one); a byte that cannot start or continue
// one is a unit of its own.
size_t SkipUtf8Char(const char* in, size_t left) {
  const auto lead = static_cast<unsigned char>(in[0]);
  size_t length = 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  }
  size_t n = 1;
  while (n < length && n < left && (static_cast<unsigned char>(in[n]) & 0xC0) == 0x80) ++n;
  return n;
}

// iconv descriptors are not thread-safe; one per direction, used under a lock.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  std::string Run(std::string_view in, const char* replacement, size_t unit, SkipFn skip = SkipByte) {
    std::lock_guard<std::mutex> g(mutex_);
    std::string out;
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    out.resize(in.size() * 4 + 8);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    while (srcLeft > 0) {
      size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      if (r != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) {
        size_t used = static_cast<size_t>(dst - out.data());
        out.resize(out.size() * 2);
        dst = out.data() + used;
        dstLeft = out.size() - used;
        continue;
      }
      // Invalid, unconvertible or truncated input: one replacement for the
      // source character.
      size_t used = static_cast<size_t>(dst - out.data());
      std::string_view rep(replacement, unit);
      if (dstLeft < rep.size()) {
        out.resize(out.size() * 2);
        dst = out.data() + used;
        dstLeft = out.size() - used;
      }
      for (char c : rep) *dst++ = c;
      dstLeft -= rep.size();
      const size_t skipped = skip(src, srcLeft);
      src += skipped;
      srcLeft -= skipped;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(static_cast<size_t>(dst - out.data()));
    return out;
  }

 private:
  iconv_t cd_;
  std::mutex mutex_;
};

Converter& ToUtf8() {
  static Converter c("UTF-8", "GBK");
  return c;
}
Converter& ToGbk() {
  static Converter c("GBK", "UTF-8");
  return c;
}
Converter& ToUcs4() {
  static Converter c("UTF-32LE", "GBK");
  return c;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) { return ToUtf8().Run(gbk, "?", 1); }
std::string Utf8ToGbk(std::string_view utf8) { return ToGbk().Run(utf8, "?", 1, SkipUtf8Char); }

std::u32string GbkToUcs4(std::string_view gbk) {
  static const char kQuestion[4] = {'?', 0, 0, 0};
  std::string raw = ToUcs4().Run(gbk, kQuestion, 4);
  std::u32string out;
  out.reserve(raw.size() / 4);
  for (size_t i = 0; i + 3 < raw.size(); i += 4) {
    auto b = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(raw[i + k])); };
    out.push_back(b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24));
  }
  return out;
}

char32_t GbkCharToCodePoint(unsigned char lead, unsigned char trail) {
  if (lead < 0x80) return lead;
  char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  std::u32string u = GbkToUcs4(std::string_view(pair, 2));
  if (u.size() != 1 || u[0] == U'?') return 0;
  return u[0];
}

size_t GbkCutLength(std::string_view gbk, size_t limit) {
  size_t i = 0;
  while (i < gbk.size()) {
    size_t step = IsGbkLead(gbk[i]) && i + 1 < gbk.size() ? 2 : 1;
    if (i + step > limit) break;
    i += step;
  }
  return i;
}

std::string GbkCut(std::string_view gbk, size_t limit) {
  return std::string(gbk.substr(0, GbkCutLength(gbk, limit)));
}

}  // namespace platform
