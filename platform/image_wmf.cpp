#include <libwmf/api.h>
#include <libwmf/gd.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/image_decoders.h"

namespace platform {

namespace {

// Metafiles state their size in their own units: a picture larger than this
// on a side is scaled down, keeping its aspect.
constexpr double kMaxSide = 2048;

bool Fail(std::string* error, std::string why) {
  if (error != nullptr) *error = std::move(why);
  return false;
}

// The PNG that libwmf's picture layer writes, collected in memory.
int CollectPng(void* context, char* buffer, int length) {
  auto* png = static_cast<std::vector<uint8_t>*>(context);
  if (length > 0) png->insert(png->end(), buffer, buffer + length);
  return length;
}

}  // namespace

bool DecodeWmf(const uint8_t* data, size_t size, DecodedImage* out, std::string* error) {
  if (data == nullptr || out == nullptr || size == 0 || size > INT32_MAX) return Fail(error, "no image data");
  wmfAPI_Options options{};
  options.function = wmf_gd_function;
  // Quiet: a damaged metafile is our caller's error, not a line on stderr.
  const unsigned long flags =
      WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
  wmfAPI* api = nullptr;
  if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
    if (api != nullptr) wmf_api_destroy(api);
    return Fail(error, "libwmf does not start");
  }
  struct Cleanup {
    wmfAPI* api;
    ~Cleanup() { wmf_api_destroy(api); }
  } cleanup{api};
  wmf_gd_t* device = WMF_GD_GetData(api);
  if (!(device->flags & WMF_GD_SUPPORTS_PNG)) return Fail(error, "libwmf draws no PNG");
  // libwmf reads the bytes through a non-const pointer but does not write them.
  std::vector<uint8_t> copy(data, data + size);
  if (wmf_mem_open(api, copy.data(), static_cast<long>(size)) != wmf_E_None)
    return Fail(error, "metafile does not open");
  wmfD_Rect bbox{};
  if (wmf_scan(api, 0, &bbox) != wmf_E_None) return Fail(error, "metafile does not decode");
  float w = 0, h = 0;
  if (wmf_size(api, &w, &h) != wmf_E_None || !(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h))
    return Fail(error, "metafile has no size");
  const double scale = std::min(1.0, kMaxSide / std::max<double>(w, h));
  device->width = static_cast<unsigned>(std::max(1.0, std::ceil(w * scale)));
  device->height = static_cast<unsigned>(std::max(1.0, std::ceil(h * scale)));
  device->bbox = bbox;
  device->type = wmf_gd_png;
  std::vector<uint8_t> png;
  device->flags |= WMF_GD_OUTPUT_MEMORY | WMF_GD_OWN_BUFFER;
  device->sink.context = &png;
  device->sink.function = CollectPng;
  if (wmf_play(api, 0, &bbox) != wmf_E_None || png.empty()) return Fail(error, "metafile does not play");
  DecodedImage img;
  if (!DecodeImage(png.data(), png.size(), ".png", &img, error)) return false;
  *out = std::move(img);
  return true;
}

}  // namespace platform
