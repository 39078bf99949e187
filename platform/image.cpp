/*
 * Turns picture bytes into a DecodedImage. DecodeImage checks its input, sends three formats to
 * their own readers, tries a GIF as an animation first, and loads everything else, still GIFs
 * included, as one SDL surface. FromSurface takes size, palette and transparency from that
 * surface, and TakeFrame copies the pixels for both the still and the animated path. The SDL paths
 * build a local image and move it to the output only on success, so a failure there leaves the
 * output empty.
 */
#include "platform/image.h"

#include "platform/image_decoders.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>

namespace platform {

namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

bool Fail(std::string* error, std::string why) {
  if (error != nullptr) *error = std::move(why);
  return false;
}

// Copies one surface into the frame form: palette pixels as they are, every
// other format through ARGB8888 (bytes B, G, R, A on this little-endian build).
bool TakeFrame(SDL_Surface* s, bool indexed, std::vector<uint8_t>* out) {
  const size_t w = static_cast<size_t>(s->w), h = static_cast<size_t>(s->h);
  if (indexed) {
    out->resize(w * h);
    if (SDL_LockSurface(s) != 0) return false;
    // Rows are copied one at a time because a surface row may be padded: at width 5 and pitch 8,
    // row 1 is read from byte 8 and written to byte 5.
    for (size_t y = 0; y < h; ++y)
      std::memcpy(out->data() + y * w, static_cast<const uint8_t*>(s->pixels) + y * static_cast<size_t>(s->pitch), w);
    SDL_UnlockSurface(s);
    return true;
  }
  Surface argb(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0));
  if (!argb) return false;
  out->resize(w * h * 4);
  if (SDL_LockSurface(argb.get()) != 0) return false;
  for (size_t y = 0; y < h; ++y)
    std::memcpy(out->data() + y * w * 4,
                static_cast<const uint8_t*>(argb->pixels) + y * static_cast<size_t>(argb->pitch), w * 4);
  SDL_UnlockSurface(argb.get());
  return true;
}

bool FromSurface(SDL_Surface* s, DecodedImage* img, std::string* error) {
  if (s->w <= 0 || s->h <= 0 || s->w > 65535 || s->h > 65535) return Fail(error, "image size out of range");
  const SDL_PixelFormat* f = s->format;
  img->width = s->w;
  img->height = s->h;
  // TakeFrame copies one byte per pixel for indexed images, so a palette surface of fewer bits
  // goes through the 32-bit conversion instead.
  img->indexed = f->palette != nullptr && f->BitsPerPixel == 8 && f->palette->ncolors >= 1 &&
                 f->palette->ncolors <= 256;
  Uint32 key = 0;
  // The call returns 0 only when a key is set. The key is a raw pixel value: a palette index here,
  // a packed colour for other formats.
  const bool keyed = SDL_GetColorKey(s, &key) == 0;
  if (img->indexed) {
    const SDL_Palette* p = f->palette;
    img->palette.resize(static_cast<size_t>(p->ncolors) * 3);
    img->paletteAlpha.resize(static_cast<size_t>(p->ncolors));
    for (int i = 0; i < p->ncolors; ++i) {
      img->palette[i * 3] = p->colors[i].r;
      img->palette[i * 3 + 1] = p->colors[i].g;
      img->palette[i * 3 + 2] = p->colors[i].b;
      img->paletteAlpha[i] = p->colors[i].a;
      if (p->colors[i].a != 255) img->alphaValid = true;
    }
    // A key past the end of the palette is ignored, leaving transparentIndex at -1.
    if (keyed && key < static_cast<Uint32>(p->ncolors)) {
      img->transparent = true;
      img->transparentIndex = static_cast<int>(key);
    }
  } else {
    // Tells only that the format has an alpha channel; the pixels may still all be opaque.
    img->alphaValid = f->Amask != 0;
    if (keyed) {
      Uint8 r, g, b;
      SDL_GetRGB(key, f, &r, &g, &b);
      img->transparent = true;
      // Red goes in the lowest byte: red 255, green 128, blue 0 gives 0x000080FF.
      img->transparentColor = uint32_t{r} | (uint32_t{g} << 8) | (uint32_t{b} << 16);
    }
  }
  img->frames.emplace_back();
  img->delays.push_back(0);
  if (!TakeFrame(s, img->indexed, &img->frames.back())) return Fail(error, SDL_GetError());
  return true;
}

// Matched exactly, so ".tiff" or ".TIF" is refused.
constexpr std::string_view kExtensions[] = {".bmp", ".gif", ".jpg", ".jpeg", ".png", ".ico",
                                           ".tif", ".tga", ".pcx", ".wbmp", ".mng", ".wmf"};

}  // namespace

bool IsDecodableImageExtension(std::string_view extension) {
  for (std::string_view e : kExtensions)
    if (e == extension) return true;
  return false;
}

bool DecodeImage(const uint8_t* data, size_t size, std::string_view extension, DecodedImage* out,
                 std::string* error) {
  if (out == nullptr) return Fail(error, "no output");
  *out = DecodedImage{};
  if (!IsDecodableImageExtension(extension))
    return Fail(error, "unsupported image format " + std::string(extension));
  // SDL_RWFromConstMem takes the size as an int, hence the upper limit.
  if (data == nullptr || size == 0 || size > INT32_MAX) return Fail(error, "no image data");
  // Makes a new reader for each load, since a GIF may be read twice and each loader closes the one
  // it is given.
  const auto open = [&] { return SDL_RWFromConstMem(data, static_cast<int>(size)); };

  if (extension == ".wbmp") return DecodeWbmp(data, size, out, error);
  if (extension == ".mng") return DecodeMng(data, size, out, error);
  if (extension == ".wmf") return DecodeWmf(data, size, out, error);
  DecodedImage img;
  if (extension == ".gif") {
    // Every frame with its delay; a still picture keeps its palette.
    IMG_Animation* anim = IMG_LoadAnimation_RW(open(), 1);
    // A null or single-frame result falls through to the still path below, which gives the GIF a
    // second try.
    if (anim != nullptr && anim->count > 1) {
      bool ok = anim->w > 0 && anim->h > 0 && anim->w <= 65535 && anim->h <= 65535;
      img.width = anim->w;
      img.height = anim->h;
      img.alphaValid = true;
      for (int i = 0; ok && i < anim->count; ++i) {
        SDL_Surface* fs = anim->frames[i];
        // DecodedImage has one width and height for all frames, so a frame of another size fails
        // the whole picture.
        ok = fs != nullptr && fs->w == anim->w && fs->h == anim->h;
        if (!ok) break;
        img.frames.emplace_back();
        // A negative delay becomes 0; cast directly, -1 would turn into 4294967295 ms.
        img.delays.push_back(anim->delays[i] > 0 ? static_cast<uint32_t>(anim->delays[i]) : 0);
        ok = TakeFrame(fs, false, &img.frames.back());
      }
      // Frees the frame surfaces as well, so it has to come after the last TakeFrame.
      IMG_FreeAnimation(anim);
      if (!ok) return Fail(error, "animation frames do not decode");
      *out = std::move(img);
      return true;
    }
    if (anim != nullptr) IMG_FreeAnimation(anim);
  }
  // Types left null are recognised by content, so PNG data named ".jpg" still decodes.
  const char* type = extension == ".tga" ? "TGA" : extension == ".ico" ? "ICO" : nullptr;
  SDL_RWops* rw = open();
  if (rw == nullptr) return Fail(error, SDL_GetError());
  // The 1 makes SDL_image close rw even when loading fails, so it must not be closed here.
  Surface s(type != nullptr ? IMG_LoadTyped_RW(rw, 1, type) : IMG_Load_RW(rw, 1));
  if (!s) return Fail(error, std::string("image does not decode: ") + IMG_GetError());
  if (!FromSurface(s.get(), &img, error)) return false;
  *out = std::move(img);
  return true;
}

}  // namespace platform
