// The ".pps" container: exact byte forms of the coders, round trips of every
// kind, and damaged containers refused without touching memory outside buffers.
#include "engine/pps_codec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/bytes.h"

using platform::GetLe16;
using platform::GetLe32;
using platform::PutLe16;
using platform::PutLe32;

namespace {

using Bytes = std::vector<uint8_t>;

// Buffers held in Owned go back through std::free, so it takes what the encoder returns and must
// never be given memory from new.
struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};
using Owned = std::unique_ptr<uint8_t, FreeDeleter>;

// Copies the encoder's buffer into a vector and frees the original on return. A null result
// becomes an empty vector, so tests that index into the bytes rely on the encode having succeeded.
Bytes Encode(const ImageRecord& r, int kind) {
  uint32_t size = 0;
  Owned p(EncodePpsImage(&r, nullptr, kind, &size));
  if (!p) return {};
  return Bytes(p.get(), p.get() + size);
}

// A record whose buffers belong to the test fixture's vectors.
struct TestImage {
  // The record points into the vectors below. Moving a TestImage keeps those pointers valid, but a
  // copy's record would still point at the source's buffers. FreeImageRecord must not be called on
  // this record, since the vectors release the memory.
  const char* name;
  ImageRecord record;
  Bytes pixels, palette;
  std::vector<uint32_t> durations;
};

TestImage MakeImage(const char* name, uint16_t w, uint16_t h, uint16_t frames, uint32_t flags) {
  TestImage t{name, {}, {}, {}, {}};
  const bool indexed = flags & (IMAGE_PALETTE | IMAGE_COLOR_TABLE);
  const bool alpha = flags & IMAGE_ALPHA;
  // Indexed pixels take one byte, or two with alpha; others take four. The 8x8 palette image with
  // alpha and two frames thus has 8 x 8 x 2 x 2 = 256 bytes.
  const size_t bpp = indexed ? (alpha ? 2 : 1) : 4;
  t.pixels.resize(size_t{w} * h * frames * bpp);
  // The pattern changes every 37 bytes: bytes 0 to 36 are 7, 37 to 110 are scattered values, and
  // 111 to 147 are 7 again.
  for (size_t i = 0; i < t.pixels.size(); ++i) {
    // Runs, literals and noise together, so every coder has work to do.
    uint8_t v = (i / 37) % 3 == 0 ? 7 : static_cast<uint8_t>((i * 2654435761u) >> 13);
    if (!indexed && !alpha && i % 4 == 3) v = 255;  // such images load opaque
    t.pixels[i] = v;
  }
  // IMAGE_COLOR_TABLE alone leaves the palette empty, so such a record has a null palette here and
  // yet comes back from the decoder with one.
  if (flags & IMAGE_PALETTE) {
    t.palette.resize(256 * 3);
    for (size_t i = 0; i < t.palette.size(); ++i) t.palette[i] = static_cast<uint8_t>(i * 7);
  }
  // Three frames get 40, 50 and 60, distinct values that show up a swapped or repeated duration.
  if (flags & IMAGE_DURATIONS)
    for (uint16_t f = 0; f < frames; ++f) t.durations.push_back(40u + f * 10u);
  ImageRecord& r = t.record;
  r.width = w;
  r.height = h;
  r.frameCount = frames;
  r.flags = flags;
  // The pointers are taken only once the vectors have their final size; resizing one afterwards
  // could leave the record pointing at freed memory.
  r.pixels = t.pixels.data();
  r.byteCount = static_cast<uint32_t>(t.pixels.size());
  r.colorKey = indexed ? 3 : 0xFF00FF;
  r.palette = t.palette.empty() ? nullptr : t.palette.data();
  r.paletteCount = t.palette.empty() ? 0 : 256;
  r.durations = t.durations.empty() ? nullptr : t.durations.data();
  // The negative y checks that the sign survives being stored in half a word.
  if (flags & IMAGE_HOTSPOT) {
    r.hotSpotX = 12;
    r.hotSpotY = -3;
  }
  return t;
}

std::vector<TestImage> Images() {
  std::vector<TestImage> v;
  v.push_back(MakeImage("32-bit opaque", 17, 9, 1, 0));
  v.push_back(MakeImage("32-bit alpha", 1, 1, 1, IMAGE_ALPHA));
  v.push_back(MakeImage("32-bit alpha frames", 13, 7, 3, IMAGE_ALPHA | IMAGE_DURATIONS | IMAGE_HOTSPOT));
  v.push_back(MakeImage("palette", 31, 5, 1, IMAGE_PALETTE | IMAGE_TRANSPARENT));
  v.push_back(MakeImage("palette alpha", 8, 8, 2, IMAGE_PALETTE | IMAGE_ALPHA | IMAGE_DURATIONS));
  v.push_back(MakeImage("wide", 200, 1, 1, IMAGE_ALPHA));
  // The 32-byte colour table comes back as the record's palette block, which
  // FreeImageRecord must release like any palette.
  v.push_back(MakeImage("colour table", 9, 4, 1, IMAGE_COLOR_TABLE | IMAGE_TRANSPARENT));
  return v;
}

}  // namespace

// The first byte holds flags in its low two bits: bit 0 marks a literal, bit 1 a long count. The
// upper six bits are the count, so 0x08 is a run of 2 and 0x11 a literal of 4. A long count puts
// its next eight bits in a second byte.
TEST(PpsRle, ByteForms) {
  struct Case {
    Bytes in;
    Bytes out;
  } cases[] = {
      {{9}, {0x05, 9}},                      // one unit: short literal
      {{1, 1, 2}, {0x08, 1, 0x05, 2}},       // run of 2, literal of 1
      {{1, 2, 1, 2}, {0x11, 1, 2, 1, 2}},    // alternating: literal only
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RleEncodeBytes(c.in.data(), c.in.size()), c.out);
    Bytes back(c.in.size());
    EXPECT_TRUE(RleDecodeBytes(c.out.data(), c.out.size(), back.data(), back.size()));
    EXPECT_EQ(back, c.in);
  }
  // 16383 is the largest 14-bit count: 0xFE gives 63, 0xFF gives 255 << 6 = 16320. One more byte
  // needs a second packet, and that leftover is written as a run of 1 (0x04), not as a literal
  // (0x05).
  Bytes run(16383, 0xAB);
  EXPECT_EQ(RleEncodeBytes(run.data(), run.size()), (Bytes{0xFE, 0xFF, 0xAB}));
  run.push_back(0xAB);
  EXPECT_EQ(RleEncodeBytes(run.data(), run.size()), (Bytes{0xFE, 0xFF, 0xAB, 0x04, 0xAB}));
  Bytes lit(100);
  for (size_t i = 0; i < lit.size(); ++i) lit[i] = static_cast<uint8_t>(i);
  const Bytes enc = RleEncodeBytes(lit.data(), lit.size());
  // Two header bytes and the 100 literals. The count splits into 100 & 63 = 36 and 100 >> 6 = 1.
  ASSERT_EQ(enc.size(), 102u);
  EXPECT_EQ(enc[0], ((100 & 63) << 2) | 3);
  EXPECT_EQ(enc[1], 100 >> 6);
}

TEST(PpsRle, PixelUnits) {
  const Bytes px = {1, 2, 3, 1, 2, 3, 4, 5, 6};
  // The encoder's length counts three-byte pixels while the decoder's lengths are bytes. Packet
  // counts are in pixels too: 0x08 repeats one three-byte value twice.
  const Bytes enc = RleEncodePixels(px.data(), 3);
  EXPECT_EQ(enc, (Bytes{0x08, 1, 2, 3, 0x05, 4, 5, 6}));
  Bytes back(9);
  EXPECT_TRUE(RleDecodePixels(enc.data(), enc.size(), back.data(), back.size()));
  EXPECT_EQ(back, px);
}

// The output must be filled exactly. In the last case a run of 2 leaves two of the four bytes
// unset, which counts as damage just like an overrun. 0x10 is a run of 4 that would fit, but its
// value is missing.
TEST(PpsRle, DamagedStreamsAreRefused) {
  uint8_t out[4];
  const struct {
    const char* what;
    Bytes in;
  } cases[] = {
      {"run past the plane", {0x14, 7}},     // 5 units into 4
      {"literal past the data", {0x0D, 1}},  // literal of 3, one byte given
      {"long marker without count", {0x02}},
      {"run without value", {0x10}},
      {"plane left short", {0x08, 1}},
  };
  for (const auto& c : cases)
    EXPECT_FALSE(RleDecodeBytes(c.in.data(), c.in.size(), out, sizeof out)) << c.what;
}

TEST(PpsContainer, OnePixelKindSixIs65Bytes) {
  TestImage t = MakeImage("1x1", 1, 1, 1, IMAGE_ALPHA);
  const Bytes c = Encode(t.record, PPS_BEST);
  // Stops here on a wrong size, before the fixed offsets below are read. The frame header starts
  // at 32 and its colour stream at 52.
  ASSERT_EQ(c.size(), 65u);
  EXPECT_EQ(GetLe32(&c[24]), 65u);
  EXPECT_EQ(GetLe32(&c[20]), 4u);
  EXPECT_EQ(GetLe16(&c[32]), PPS_FRAME_ALPHA | PPS_FRAME_RLE);
  EXPECT_EQ(GetLe32(&c[40]), 4u);  // colour stream: one short literal pixel
  EXPECT_EQ(c[52], 0x05);
}

TEST(PpsContainer, EveryKindRoundTrips) {
  for (int kind : {1, 3, 4, 5, 6}) {
    for (TestImage& t : Images()) {
      SCOPED_TRACE(testing::Message() << t.name << " kind " << kind);
      const Bytes c = Encode(t.record, kind);
      ASSERT_FALSE(c.empty());
      ImageRecord back;
      ASSERT_EQ(DecodePpsImage(c.data(), c.size(), &back), t.record.byteCount);
      EXPECT_EQ(back.width, t.record.width);
      EXPECT_EQ(back.height, t.record.height);
      EXPECT_EQ(back.frameCount, t.record.frameCount);
      EXPECT_EQ(back.flags, t.record.flags);
      EXPECT_EQ(back.colorKey, t.record.colorKey);
      ASSERT_EQ(back.byteCount, t.record.byteCount);
      EXPECT_EQ(0, std::memcmp(back.pixels, t.record.pixels, back.byteCount));
      if (t.record.palette) {
        EXPECT_EQ(0, std::memcmp(back.palette, t.record.palette, 768));
      }
      if (t.record.flags & IMAGE_COLOR_TABLE) {
        // Saved without a table: 32 zero bytes, copied whole with the record.
        ASSERT_NE(back.palette, nullptr);
        const uint8_t zeros[32] = {};
        EXPECT_EQ(0, std::memcmp(back.palette, zeros, 32));
        ImageRecord copy;
        CopyImageRecord(&back, &copy, false);
        ASSERT_NE(copy.palette, nullptr);
        EXPECT_EQ(0, std::memcmp(copy.palette, zeros, 32));
        FreeImageRecord(&copy);
      }
      // Durations are compared for several frames only, because a single frame's is stored as 0
      // and would not match the 40 set by MakeImage.
      if (t.record.frameCount > 1 && t.record.durations) {
        for (int f = 0; f < t.record.frameCount; ++f) EXPECT_EQ(back.durations[f], t.record.durations[f]);
      }
      EXPECT_EQ(back.hotSpotX, t.record.hotSpotX);
      EXPECT_EQ(back.hotSpotY, t.record.hotSpotY);
      // The decoder allocated these buffers; the copy above was released separately, so its
      // palette has to be a block of its own.
      FreeImageRecord(&back);
    }
  }
}

TEST(PpsContainer, DetailsOfTheForm) {
  // 32-bit without alpha loads opaque; a single frame stores duration 0.
  TestImage t = MakeImage("opaque", 4, 2, 1, IMAGE_DURATIONS);
  // Byte 3 is the first pixel's alpha. Clearing it shows that the 255 read back comes from the
  // decoder and not from the input.
  t.pixels[3] = 0;
  const Bytes c = Encode(t.record, PPS_RLE);
  EXPECT_EQ(GetLe32(&c[12 + 4 + 32 - 12]), 0u);  // frame header duration
  EXPECT_EQ(GetLe32(&c[32 + 12]), 0u);            // no alpha stream
  ImageRecord back;
  ASSERT_NE(DecodePpsImage(c.data(), c.size(), &back), 0u);
  EXPECT_EQ(back.pixels[3], 255);
  FreeImageRecord(&back);

  // The hot spot's x is the high half of the trailing word.
  TestImage s = MakeImage("spot", 2, 2, 1, IMAGE_HOTSPOT);
  // The word is 0x000CFFFD: 12 in the high half, -3 as 0xFFFD in the low half.
  const Bytes d = Encode(s.record, PPS_RAW);
  EXPECT_EQ(GetLe32(&d[d.size() - 4]), (12u << 16) | 0xFFFDu);

  // Kind 6 keeps zlib only when strictly shorter: a flat plane is one RLE run,
  // an alternating one is all literals for RLE but tiny for zlib.
  TestImage big = MakeImage("flat", 64, 64, 1, 0);
  std::fill(big.pixels.begin(), big.pixels.end(), 0);
  // All 4096 pixels fit one long run of five bytes, two for the header and three for the colour.
  EXPECT_EQ(GetLe16(&Encode(big.record, PPS_BEST)[32]) & (PPS_FRAME_RLE | PPS_FRAME_ZLIB), PPS_FRAME_RLE);
  // Neighbouring pixels always differ, so RLE needs about 12 KB of literals, while zlib can refer
  // back to the repeating pair.
  for (size_t i = 0; i < big.pixels.size(); ++i) big.pixels[i] = (i / 4) % 2 ? 0x80 : 0x10;
  EXPECT_EQ(GetLe16(&Encode(big.record, PPS_BEST)[32]) & (PPS_FRAME_RLE | PPS_FRAME_ZLIB), PPS_FRAME_ZLIB);

  // A short pixel buffer repeats its last frame and is never read past.
  TestImage shortBuf = MakeImage("short", 4, 4, 3, IMAGE_ALPHA);
  // 74 bytes cover one 64-byte frame and 10 bytes of the second, yet the container must still
  // state three full frames, 192 bytes.
  shortBuf.record.byteCount = 4 * 4 * 4 + 10;
  const Bytes e = Encode(shortBuf.record, PPS_RAW);
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(GetLe32(&e[20]), 3u * 64u);
}

TEST(PpsContainer, DamagedContainersAreRefused) {
  TestImage t = MakeImage("frames", 6, 5, 2, IMAGE_ALPHA | IMAGE_DURATIONS | IMAGE_HOTSPOT);
  const Bytes good = Encode(t.record, PPS_RLE);
  const size_t frame0 = 32;
  const uint32_t colourLen = GetLe32(&good[frame0 + 8]);
  using Edit = void (*)(Bytes&, uint32_t);
  // Some edits keep related fields consistent so that a simpler check cannot catch them. The third
  // frame comes with a matching total of 3 x 120 bytes, and the shortened colour stream gives its
  // byte to the alpha stream, leaving the sum of lengths unchanged. The 0xFE 0xFF edit claims a
  // run of 16383 in a frame of 30 pixels.
  const struct {
    const char* what;
    Edit edit;
  } cases[] = {
      {"truncated header", [](Bytes& b, uint32_t) { b = Bytes(b.begin(), b.begin() + 20); }},
      {"bad magic", [](Bytes& b, uint32_t) { b[2] = 'x'; }},
      {"unknown kind", [](Bytes& b, uint32_t) { b[3] = 2; }},
      {"zero frames", [](Bytes& b, uint32_t) { PutLe16(&b[8], 0); }},
      {"more frames than stored", [](Bytes& b, uint32_t) { PutLe16(&b[8], 3); PutLe32(&b[20], 3 * 120); }},
      {"total not matching frames", [](Bytes& b, uint32_t) { PutLe32(&b[20], 0xFFFFFFFF); }},
      {"container size past data", [](Bytes& b, uint32_t) { PutLe32(&b[24], static_cast<uint32_t>(b.size() + 1)); }},
      {"truncated data", [](Bytes& b, uint32_t) { b = Bytes(b.begin(), b.end() - 5); }},
      {"stream length 0xFFFFFFFF", [](Bytes& b, uint32_t) { PutLe32(&b[32 + 8], 0xFFFFFFFF); }},
      {"frame raw size wrong", [](Bytes& b, uint32_t) { PutLe32(&b[32 + 16], 7); }},
      {"RLE run past the frame", [](Bytes& b, uint32_t) { b[32 + 20] = 0xFE; b[32 + 21] = 0xFF; }},
      {"RLE stream cut short", [](Bytes& b, uint32_t len) { PutLe32(&b[32 + 8], len - 1); PutLe32(&b[32 + 12], GetLe32(&b[32 + 12]) + 1); }},
  };
  for (const auto& c : cases) {
    // Each case damages a fresh copy, so edits do not add up.
    Bytes b = good;
    c.edit(b, colourLen);
    ImageRecord r;
    r.width = 99;  // untouched on failure
    EXPECT_EQ(DecodePpsImage(b.data(), b.size(), &r), 0u) << c.what;
    EXPECT_EQ(r.width, 99) << c.what;
    EXPECT_EQ(r.pixels, nullptr) << c.what;
  }
  ImageRecord r;
  // The undamaged container still decodes, which ties the refusals above to the edits.
  EXPECT_EQ(DecodePpsImage(good.data(), good.size(), &r), t.record.byteCount);
  FreeImageRecord(&r);
  EXPECT_EQ(DecodePpsImage(nullptr, 0, &r), 0u);
}

TEST(PpsContainer, SaveWritesStatedSize) {
  TestImage t = MakeImage("save", 3, 3, 1, IMAGE_ALPHA);
  Bytes c = Encode(t.record, PPS_BEST);
  const size_t stated = c.size();
  // The size stated in the container's header stays as it was, so the file must end there although
  // the buffer is eight bytes longer.
  c.insert(c.end(), 8, 0xEE);  // trailing bytes are not written
  const std::string path = testing::TempDir() + "/save_test.pps";
  ASSERT_EQ(SavePpsFile(c.data(), c.size(), path), 1);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::fseek(f, 0, SEEK_END);
  EXPECT_EQ(static_cast<size_t>(std::ftell(f)), stated);
  std::fclose(f);
  std::remove(path.c_str());
  const uint8_t notPps[32] = {'b', 'm', 'p'};
  EXPECT_EQ(SavePpsFile(notPps, sizeof notPps, path), 0);
}
