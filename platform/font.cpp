/*
 * Turns a GBK character and a font request into an 8-bit coverage cell, finding font files with
 * fontconfig and drawing with FreeType. The constructor starts both libraries and checks that a
 * default Chinese face resolves. A render call looks in the glyph cache first; on a miss Resolve
 * maps face name and boldness to an open face, and the character is drawn, clipped to its cell and
 * stored. Each rasteriser has its own faces and cache, while fontconfig is shared by the process
 * and counted under a lock.
 */
#include "platform/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/text.h"

namespace platform {
namespace {

constexpr size_t kMaxCachedGlyphs = 8192;

// fontconfig keeps process-wide caches; the last rasteriser to go frees them.
std::mutex g_fcLock;
int g_fcUsers = 0;

// The user is counted after FcInit succeeds, so a failed start leaves the count at zero and the
// next caller tries again. The lock covers the library call too, keeping FcInit and FcFini apart.
// A true result needs one ReleaseFontconfig.
bool AcquireFontconfig() {
  std::lock_guard<std::mutex> g(g_fcLock);
  if (g_fcUsers == 0 && !FcInit()) return false;
  ++g_fcUsers;
  return true;
}

void ReleaseFontconfig() {
  std::lock_guard<std::mutex> g(g_fcLock);
  if (--g_fcUsers == 0) FcFini();
}

}  // namespace

void HoldFontconfigToTheEnd() {
  // When this succeeds, one user is added that nobody gives back, so the count cannot fall to zero
  // and FcFini does not run. Later calls change nothing.
  static const bool held = AcquireFontconfig();
  (void)held;
}

namespace {

struct FaceKey {
  std::string file;
  int index;
  bool operator<(const FaceKey& o) const { return file != o.file ? file < o.file : index < o.index; }
};

// What tells two cached glyphs apart, held by value so that a lookup builds
// nothing on the heap.
struct GlyphKey {
  // Raw GBK bytes without a terminator, valid up to faceLength. Names over 32 bytes, such as 17
  // two-byte characters, do not fit and bypass the cache.
  char face[32];
  uint8_t faceLength;
  uint8_t flags;  // 1 italic, 2 underline
  uint16_t code;  // lead << 8 | trail
  int32_t size;
  int32_t weight;
  int32_t cellWidth;
  bool operator==(const GlyphKey& o) const {
    return faceLength == o.faceLength && flags == o.flags && code == o.code && size == o.size &&
           weight == o.weight && cellWidth == o.cellWidth && std::memcmp(face, o.face, faceLength) == 0;
  }
};

struct GlyphKeyHash {
  size_t operator()(const GlyphKey& k) const {
    // FNV-1a over the face bytes, then the numbers folded in.
    uint64_t h = 1469598103934665603ull;
    for (uint8_t i = 0; i < k.faceLength; ++i) h = (h ^ static_cast<unsigned char>(k.face[i])) * 1099511628211ull;
    // The parts occupy separate bits: code 0xB0A1 with flags 3 and length 4 gives 0x0403B0A1. Size
    // passes through uint32_t so a negative value cannot spread its sign over the weight's half.
    const uint64_t words[] = {k.code | static_cast<uint64_t>(k.flags) << 16 | static_cast<uint64_t>(k.faceLength) << 24,
                              static_cast<uint32_t>(k.size) | static_cast<uint64_t>(static_cast<uint32_t>(k.weight)) << 32,
                              static_cast<uint32_t>(k.cellWidth)};
    for (uint64_t w : words) h = (h ^ w) * 1099511628211ull;
    // Multiplication carries changes upward only, so the high bits are folded down into the low
    // bits that may choose the bucket.
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

struct ResolvedFace {
  FT_Face face = nullptr;
  bool syntheticBold = false;
};

}  // namespace

struct FontRasterizer::Impl {
  FT_Library library = nullptr;
  bool ok = false;
  std::string error;
  // Owns the open faces. Entries in resolved borrow from it, and several names or both weights may
  // share one face, so faces are closed through this map alone.
  std::map<FaceKey, FT_Face> faces;
  std::map<std::pair<std::string, bool>, ResolvedFace> resolved;  // (face, bold)
  std::unordered_map<GlyphKey, Glyph, GlyphKeyHash> cache;
  Glyph scratch;  // a glyph of a face name too long for the cache key

  bool fontconfig = false;

  ~Impl() {
    // Faces belong to the library and must be closed before it; fontconfig is given back only if
    // the constructor acquired it.
    for (auto& f : faces) FT_Done_Face(f.second);
    if (library) FT_Done_FreeType(library);
    if (fontconfig) ReleaseFontconfig();
  }

  // Finds the face file through fontconfig: the family as named, Simplified
  // Chinese coverage, bold when asked.
  bool Match(std::string_view gbkFace, bool bold, FaceKey& out, bool& gotBold) {
    FcPattern* pat = FcPatternCreate();
    if (!gbkFace.empty()) {
      std::string family = GbkToUtf8(gbkFace);
      FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    }
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddLangSet(pat, FC_LANG, langs);
    FcLangSetDestroy(langs);
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // FcFontMatch expects both substitutions to have run on the pattern: first the configured
    // rules, then defaults for what is still unset. It picks the nearest font, so an unknown
    // family can still yield a file.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!match) return false;
    FcChar8* file = nullptr;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    if (found) {
      out.file = reinterpret_cast<const char*>(file);
      out.index = index;
      gotBold = weight >= FC_WEIGHT_DEMIBOLD;
    }
    FcPatternDestroy(match);
    return found;
  }

  FT_Face Open(const FaceKey& key) {
    auto it = faces.find(key);
    if (it != faces.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(library, key.file.c_str(), key.index, &face) != 0) return nullptr;
    faces[key] = face;
    return face;
  }

  const ResolvedFace* Resolve(std::string_view gbkFace, bool bold) {
    auto k = std::make_pair(std::string(gbkFace), bold);
    auto it = resolved.find(k);
    // Failures are stored as well: a name with no usable file returns nullptr here without another
    // fontconfig search, and error is not written again.
    if (it != resolved.end()) return it->second.face ? &it->second : nullptr;
    ResolvedFace rf;
    FaceKey key;
    bool gotBold = false;
    if (Match(gbkFace, bold, key, gotBold)) {
      rf.face = Open(key);
      // Trust the face file over the match, which echoes the asked weight.
      rf.syntheticBold = bold && rf.face && !(rf.face->style_flags & FT_STYLE_FLAG_BOLD);
      (void)gotBold;
    }
    if (!rf.face) error = "no font file for face \"" + GbkToUtf8(k.first) + "\"";
    auto& slot = resolved[k] = rf;
    return slot.face ? &slot : nullptr;
  }

  bool Render(const FontSpec& spec, unsigned char lead, unsigned char trail, int cellWidth, Glyph& out) {
    out.width = std::max(cellWidth, 0);
    out.height = std::max(spec.size, 0);
    out.coverage.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    if (!ok || out.width == 0 || out.height == 0) return ok;
    const bool bold = spec.weight >= 600;
    const ResolvedFace* rf = Resolve(spec.face, bold);
    if (!rf) return false;
    char32_t cp = trail ? GbkCharToCodePoint(lead, trail) : lead;
    FT_Face face = rf->face;
    FT_UInt index = cp ? FT_Get_Char_Index(face, cp) : 0;
    if (index == 0 && cp) {
      // The face lacks the character: any Chinese face will do.
      if (const ResolvedFace* fallback = Resolve(std::string_view(), bold)) {
        // rf is still valid although this Resolve may have added an entry: std::map does not move
        // its nodes.
        face = fallback->face;
        index = FT_Get_Char_Index(face, cp);
      }
    }
    // Face objects are shared by requests of different sizes, so the size is set anew for each
    // glyph. A width of 0 means the same as the height.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(spec.size));
    // The cell's top is row 0 and the baseline sits at the face's ascent, as
    // the desktop places text at a point. The ascent is scaled so that ascent
    // and descent fill the em, which is where the desktop puts it for the Song
    // face whose cell is its em; faces with taller cells (the installed CJK
    // faces) would otherwise lose their descenders below the size rows the
    // renderer reads.
    const double asc = face->ascender, desc = -static_cast<double>(face->descender);
    // Ascent 1160, descent 288 and size 16 give 16 * 1160 / 1448 = 12.8, rounded to row 13, which
    // leaves three rows for descenders. A face without usable metrics gets 7/8 of the size, row 14
    // here.
    int baseline = asc + desc > 0 ? static_cast<int>(spec.size * asc / (asc + desc) + 0.5) : spec.size * 7 / 8;
    // A space, or a character that no face supplied, leaves the cell blank and still counts as
    // success.
    if (index != 0 && cp != U' ' && FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) == 0) {
      FT_GlyphSlot slot = face->glyph;
      if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (rf->syntheticBold) FT_Outline_Embolden(&slot->outline, spec.size * 3);  // ~size/21 px
        if (spec.italic) {
          // x grows by 0x3800 / 0x10000 = 0.21875 of the height above the baseline, so a point 16
          // pixels up moves 3.5 pixels right.
          FT_Matrix shear{0x10000, 0x3800, 0, 0x10000};  // about 12 degrees
          FT_Outline_Transform(&slot->outline, &shear);
        }
      }
      if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_Bitmap& bm = slot->bitmap;
        const int left = slot->bitmap_left;
        // bitmap_top counts upward from the baseline while rows count downward: baseline 13 and
        // bitmap_top 12 start the glyph at row 1. Pixels outside the cell are skipped in the
        // loops.
        const int top = baseline - slot->bitmap_top;
        for (unsigned r = 0; r < bm.rows; ++r) {
          int y = top + static_cast<int>(r);
          if (y < 0 || y >= out.height) continue;
          const uint8_t* row = bm.buffer + static_cast<long>(r) * bm.pitch;
          for (unsigned c = 0; c < bm.width; ++c) {
            int x = left + static_cast<int>(c);
            if (x < 0 || x >= out.width) continue;
            uint8_t& dst = out.coverage[static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)];
            dst = std::max(dst, row[c]);
          }
        }
      }
    }
    if (spec.underline) {
      const int thickness = std::max(1, spec.size / 16);
      // Size 32 gives thickness 2 and an offset of 2; with the baseline at row 28 the line covers
      // rows 30 and 31. The minimum lifts it back into the cell when the baseline sits too low.
      const int y0 = std::min(out.height - thickness, baseline + std::max(1, spec.size / 12));
      for (int y = std::max(0, y0); y < y0 + thickness && y < out.height; ++y)
        std::fill_n(out.coverage.begin() + static_cast<long>(y) * out.width, out.width, uint8_t{255});
    }
    return true;
  }
};

FontRasterizer::FontRasterizer() : impl_(std::make_unique<Impl>()) {
  if (FT_Init_FreeType(&impl_->library) != 0) {
    impl_->error = "FreeType could not start";
    return;
  }
  if (!AcquireFontconfig()) {
    impl_->error = "fontconfig could not start";
    return;
  }
  impl_->fontconfig = true;
  impl_->ok = true;
  if (!impl_->Resolve(std::string_view(), false)) {
    impl_->ok = false;
    impl_->error = "no Chinese font installed (fontconfig found none for zh-cn)";
  }
}

FontRasterizer::~FontRasterizer() = default;

bool FontRasterizer::Ok() const { return impl_->ok; }
const std::string& FontRasterizer::LastError() const { return impl_->error; }
size_t FontRasterizer::CacheSize() const { return impl_->cache.size(); }

const Glyph* FontRasterizer::Render(const FontSpec& spec, unsigned char lead, unsigned char trail, int cellWidth) {
  GlyphKey key;
  if (spec.face.size() > sizeof key.face) {
    if (!impl_->Render(spec, lead, trail, cellWidth, impl_->scratch)) return nullptr;
    return &impl_->scratch;
  }
  std::memset(&key, 0, sizeof key);
  std::memcpy(key.face, spec.face.data(), spec.face.size());
  key.faceLength = static_cast<uint8_t>(spec.face.size());
  key.flags = static_cast<uint8_t>((spec.italic ? 1 : 0) | (spec.underline ? 2 : 0));
  key.code = static_cast<uint16_t>(lead << 8 | trail);
  key.size = spec.size;
  key.weight = spec.weight;
  key.cellWidth = cellWidth;
  auto it = impl_->cache.find(key);
  if (it != impl_->cache.end()) return &it->second;
  Glyph g;
  if (!impl_->Render(spec, lead, trail, cellWidth, g)) return nullptr;
  // The whole cache is dropped, with no record of use to keep. This comes before the insertion so
  // the new glyph survives; pointers handed out earlier do not.
  if (impl_->cache.size() >= kMaxCachedGlyphs) impl_->cache.clear();
  return &impl_->cache.emplace(key, std::move(g)).first->second;
}

bool FontRasterizer::RenderUncached(const FontSpec& spec, unsigned char lead, unsigned char trail, int cellWidth,
                                    Glyph& out) {
  return impl_->Render(spec, lead, trail, cellWidth, out);
}

std::string FontRasterizer::FontFileFor(std::string_view face, int weight) {
  FaceKey key;
  bool gotBold = false;
  if (!impl_->Match(face, weight >= 600, key, gotBold)) return std::string();
  return key.file;
}

}  // namespace platform
