#include <cstdio>  // libmng's headers use FILE without it

#include <libmng.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/image_decoders.h"

namespace platform {

namespace {

// An animation that loops for ever (or says nothing of its length) is cut
// after this many frames.
constexpr size_t kMaxFrames = 256;
constexpr uint64_t kMaxCanvasBytes = uint64_t{1} << 28;

// What the callbacks share: the bytes to read, the canvas, the clock the
// animation's timers run on (ours: it jumps by each delay, nobody waits).
struct MngRead {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;
  uint32_t width = 0, height = 0;
  bool badSize = false;
  std::vector<uint8_t> canvas;  // blue, green, red, alpha
  uint32_t clock = 0;
  uint32_t delay = 0;
};

MngRead& Of(mng_handle h) { return *static_cast<MngRead*>(mng_get_userdata(h)); }

mng_ptr MNG_DECL Allocate(mng_size_t n) { return std::calloc(1, n); }  // libmng wants it zeroed
void MNG_DECL Release(mng_ptr p, mng_size_t) { std::free(p); }
mng_bool MNG_DECL OpenStream(mng_handle) { return MNG_TRUE; }
mng_bool MNG_DECL CloseStream(mng_handle) { return MNG_TRUE; }

mng_bool MNG_DECL ReadData(mng_handle h, mng_ptr buffer, mng_uint32 length, mng_uint32p read) {
  MngRead& r = Of(h);
  const size_t n = std::min<size_t>(length, r.size - r.at);
  if (n > 0) std::memcpy(buffer, r.data + r.at, n);
  r.at += n;
  *read = static_cast<mng_uint32>(n);
  return MNG_TRUE;
}

mng_bool MNG_DECL ProcessHeader(mng_handle h, mng_uint32 width, mng_uint32 height) {
  MngRead& r = Of(h);
  if (width == 0 || height == 0 || width > kMaxDecodedSide || height > kMaxDecodedSide ||
      uint64_t{width} * height * 4 > kMaxCanvasBytes) {
    r.badSize = true;
    return MNG_FALSE;
  }
  r.width = width;
  r.height = height;
  r.canvas.assign(size_t{width} * height * 4, 0);
  return mng_set_canvasstyle(h, MNG_CANVAS_BGRA8) == MNG_NOERROR ? MNG_TRUE : MNG_FALSE;
}

mng_ptr MNG_DECL CanvasLine(mng_handle h, mng_uint32 line) {
  MngRead& r = Of(h);
  if (line >= r.height) return nullptr;
  return r.canvas.data() + size_t{line} * r.width * 4;
}

mng_bool MNG_DECL Refresh(mng_handle, mng_uint32, mng_uint32, mng_uint32, mng_uint32) { return MNG_TRUE; }
mng_uint32 MNG_DECL TickCount(mng_handle h) { return Of(h).clock; }

mng_bool MNG_DECL SetTimer(mng_handle h, mng_uint32 ms) {
  MngRead& r = Of(h);
  r.delay = ms;
  r.clock += std::max<mng_uint32>(ms, 1);
  return MNG_TRUE;
}

bool Fail(std::string* error, std::string why) {
  if (error != nullptr) *error = std::move(why);
  return false;
}

}  // namespace

bool DecodeMng(const uint8_t* data, size_t size, DecodedImage* out, std::string* error) {
  if (data == nullptr || out == nullptr) return Fail(error, "no image data");
  MngRead r;
  r.data = data;
  r.size = size;
  mng_handle h = mng_initialize(&r, Allocate, Release, MNG_NULL);
  if (h == MNG_NULL) return Fail(error, "libmng does not start");
  struct Cleanup {
    mng_handle& h;
    ~Cleanup() { mng_cleanup(&h); }
  } cleanup{h};
  if (mng_setcb_openstream(h, OpenStream) != MNG_NOERROR || mng_setcb_closestream(h, CloseStream) != MNG_NOERROR ||
      mng_setcb_readdata(h, ReadData) != MNG_NOERROR || mng_setcb_processheader(h, ProcessHeader) != MNG_NOERROR ||
      mng_setcb_getcanvasline(h, CanvasLine) != MNG_NOERROR || mng_setcb_refresh(h, Refresh) != MNG_NOERROR ||
      mng_setcb_gettickcount(h, TickCount) != MNG_NOERROR || mng_setcb_settimer(h, SetTimer) != MNG_NOERROR)
    return Fail(error, "libmng refuses its callbacks");

  DecodedImage img;
  // Each stop of the display is one frame shown for the delay it asked for.
  mng_retcode rc = mng_readdisplay(h);
  while (rc == MNG_NEEDTIMERWAIT || rc == MNG_NOERROR) {
    if (r.width == 0 || r.canvas.empty()) break;
    img.frames.push_back(r.canvas);
    img.delays.push_back(rc == MNG_NEEDTIMERWAIT ? r.delay : 0);
    if (rc == MNG_NOERROR || img.frames.size() >= kMaxFrames) break;
    rc = mng_display_resume(h);
    // The last stop of an animation repeats the frame already taken.
    if (rc == MNG_NOERROR && img.frames.back() == r.canvas) break;
  }
  if (r.badSize) return Fail(error, "image size out of range");
  if (img.frames.empty()) return Fail(error, "image does not decode (libmng " + std::to_string(rc) + ")");
  img.width = static_cast<int>(r.width);
  img.height = static_cast<int>(r.height);
  img.alphaValid = true;
  *out = std::move(img);
  return true;
}

}  // namespace platform
