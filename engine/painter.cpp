#include "engine/painter.h"

#include <algorithm>
#include <cstring>

#include "platform/png_file.h"

// ---- Screen depths ---------------------------------------------------------

void ConvertToDepth16(const uint32_t* pixels, size_t count, uint8_t* out) {
  for (size_t i = 0; i < count; ++i) {
    const uint16_t v = PixelToDepth16(pixels[i]);
    out[2 * i] = static_cast<uint8_t>(v);
    out[2 * i + 1] = static_cast<uint8_t>(v >> 8);
  }
}

void ConvertToDepth24(const uint32_t* pixels, size_t count, uint8_t* out) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = pixels[i];
    out[3 * i] = static_cast<uint8_t>(p);
    out[3 * i + 1] = static_cast<uint8_t>(p >> 8);
    out[3 * i + 2] = static_cast<uint8_t>(p >> 16);
  }
}

// ---- Frame-rate meter ------------------------------------------------------

void FrameRateMeter::Sample(uint32_t now) {
  const uint32_t elapsed = now - last_;
  const double sample = elapsed == 0 ? 999.99 : 1000.0 / elapsed;
  ++count_;
  if (count_ < 100) {
    sum_ += sample;
  } else {
    sum_ = sum_ - sum_ * 0.01 + sample;
  }
  last_ = now;
}

double FrameRateMeter::Get() const {
  if (count_ == 0) return 0;
  return count_ < 100 ? sum_ / count_ : sum_ * 0.01;
}

// ---- Headless presenter ----------------------------------------------------

void HeadlessPresenter::SetBits(const uint8_t* bits, int width, int height) {
  width_ = width;
  height_ = height;
  bits_.assign(bits, bits + static_cast<size_t>(width) * height * (depth_ / 8));
}

int HeadlessPresenter::Show() {
  ++shown_;
  invalidated_.clear();
  return 1;
}

std::vector<uint32_t> HeadlessPresenter::Picture() const {
  const size_t n = static_cast<size_t>(width_) * height_;
  std::vector<uint32_t> out(n);
  if (bits_.size() < n * static_cast<size_t>(depth_ / 8)) return {};
  for (size_t i = 0; i < n; ++i) {
    uint32_t r, g, b;
    if (depth_ == 32) {
      std::memcpy(&b, &bits_[4 * i], 4);
      out[i] = b | 0xff000000u;
      continue;
    }
    if (depth_ == 24) {
      b = bits_[3 * i], g = bits_[3 * i + 1], r = bits_[3 * i + 2];
    } else {
      const uint32_t v = bits_[2 * i] | uint32_t{bits_[2 * i + 1]} << 8;
      r = (v >> 11) << 3, g = ((v >> 5) & 0x3f) << 2, b = (v & 0x1f) << 3;
    }
    out[i] = 0xff000000u | r << 16 | g << 8 | b;
  }
  return out;
}

bool HeadlessPresenter::WritePng(const std::string& pathUtf8) const {
  const std::vector<uint32_t> picture = Picture();
  if (picture.empty()) return false;
  return platform::WritePngFile(pathUtf8, picture.data(), width_, height_, width_);
}

// ---- Dirty rectangles ------------------------------------------------------

std::vector<BlitRect> DisjointCover(const BlitRect* rects, int count) {
  std::vector<int32_t> edges;
  for (int i = 0; i < count; ++i) {
    if (rects[i].Empty()) continue;
    edges.push_back(rects[i].top);
    edges.push_back(rects[i].bottom);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<BlitRect> out;
  std::vector<std::pair<int32_t, int32_t>> spans;
  size_t bandStart = 0;  // first rectangle of the previous band in out
  for (size_t e = 0; e + 1 < edges.size(); ++e) {
    const int32_t top = edges[e], bottom = edges[e + 1];
    spans.clear();
    for (int i = 0; i < count; ++i) {
      const BlitRect& r = rects[i];
      if (!r.Empty() && r.top <= top && r.bottom >= bottom) spans.emplace_back(r.left, r.right);
    }
    std::sort(spans.begin(), spans.end());
    std::vector<BlitRect> band;
    for (const auto& [l, r] : spans) {
      if (!band.empty() && l <= band.back().right) {
        band.back().right = std::max(band.back().right, r);
      } else {
        band.push_back({l, top, r, bottom});
      }
    }
    // A band with the same spans as the one above it extends that one.
    const size_t prevCount = out.size() - bandStart;
    bool same = prevCount == band.size() && !band.empty();
    for (size_t i = 0; same && i < band.size(); ++i) {
      const BlitRect& p = out[bandStart + i];
      same = p.left == band[i].left && p.right == band[i].right && p.bottom == top;
    }
    if (same) {
      for (size_t i = 0; i < band.size(); ++i) out[bandStart + i].bottom = bottom;
    } else {
      bandStart = out.size();
      out.insert(out.end(), band.begin(), band.end());
    }
  }
  return out;
}

// ---- Painter ---------------------------------------------------------------

void Painter::SetSize(int width, int height) {
  width = std::max(width, 0), height = std::max(height, 0);
  if (width == width_ && height == height_ && background_) return;
  width_ = width;
  height_ = height;
  const size_t n = static_cast<size_t>(width) * height;
  background_ = std::make_unique<uint32_t[]>(n);
  work_ = std::make_unique<uint32_t[]>(n);
  display_ = std::make_unique<uint32_t[]>(n);
  deviceDepth_ = Depth();
  device_.reset();
  if (deviceDepth_ == 16 || deviceDepth_ == 24) {
    device_ = std::make_unique<uint8_t[]>(n * static_cast<size_t>(deviceDepth_ / 8));
  }
  // The presenter may still hold the old buffer: it gets the new one at once.
  if (presenter_ && (deviceDepth_ == 32 || device_)) {
    presenter_->SetBits(deviceDepth_ == 32 ? reinterpret_cast<const uint8_t*>(display_.get()) : device_.get(),
                        width_, height_);
  }
}

SurfaceInfo Painter::Surface(uint32_t* pixels) const {
  SurfaceInfo s;
  s.pixels = pixels;
  s.width = width_;
  s.height = height_;
  s.bytesPerPixel = Depth() / 8;
  s.colorKey = IMAGE_BLEND_KEY;
  return s;
}

SurfaceInfo Painter::GetBufferInfo() const {
  SurfaceInfo s = Surface(background_.get());
  s.bytesPerPixel = Depth();
  return s;
}

uint32_t Painter::Fill(uint32_t colorref) {
  const uint32_t p = 0xff000000u | (colorref & 0xff) << 16 | (colorref & 0xff00) |
                     ((colorref >> 16) & 0xff);
  std::fill_n(background_.get(), static_cast<size_t>(width_) * height_, p);
  return p;
}

BlitResult Painter::BlitOntoBackground(const ImageInfo& info, int x, int y, int width, int height,
                                       double angle) {
  if (!info.record || !background_) return BlitResult::Nothing;
  BlitParams p;
  p.angle = angle;
  p.centreX = x + (width + 1) / 2;
  p.centreY = y + (height + 1) / 2;
  p.width = width;
  p.height = height;
  return BlitImage(Surface(background_.get()), p, *info.record, info.sourceX, FrameSourceY(info),
                   info.width, info.height, 1.0, info.colorKey);
}

void Painter::CopyRect(const uint32_t* from, uint32_t* to, const BlitRect& r) const {
  const size_t bytes = static_cast<size_t>(r.right - r.left) * 4;
  for (int y = r.top; y < r.bottom; ++y) {
    const size_t at = static_cast<size_t>(y) * width_ + r.left;
    std::memcpy(to + at, from + at, bytes);
  }
}

void Painter::BeginPresent(BlitRect* rects, int count) {
  rects_.clear();
  for (int i = 0; i < count; ++i) {
    BlitRect& r = rects[i];
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, width_);
    r.bottom = std::min(r.bottom, height_);
    r.left = std::min(r.left, r.right);
    r.top = std::min(r.top, r.bottom);
    rects_.push_back(r);
  }
  cover_ = DisjointCover(rects_.data(), static_cast<int>(rects_.size()));
  if (!background_) return;
  for (const BlitRect& r : cover_) CopyRect(background_.get(), work_.get(), r);
}

BlitResult Painter::DrawSprite(BlitParams params, const ImageInfo& info, double alpha) {
  if (!info.record || !work_) return BlitResult::Nothing;
  const SurfaceInfo s = Surface(work_.get());
  const int32_t sy = FrameSourceY(info);
  if (!clipToDirty_) {
    return BlitImage(s, params, *info.record, info.sourceX, sy, info.width, info.height, alpha,
                     info.colorKey);
  }
  BlitResult result = BlitResult::Nothing;
  const BlitRect bounds = GetBlitBounds(params);
  bool met = false;
  for (const BlitRect& r : cover_) {
    if (r.right <= bounds.left || r.left >= bounds.right || r.bottom <= bounds.top ||
        r.top >= bounds.bottom) {
      continue;
    }
    met = true;
    BlitParams p = params;
    result = BlitImage(s, p, *info.record, info.sourceX, sy, info.width, info.height, alpha,
                       info.colorKey, r);
    if (result != BlitResult::Drawn) break;  // nothing to draw anywhere
  }
  // An item that meets no rectangle reports what drawing it would.
  if (!met) {
    BlitParams p = params;
    result = BlitImage(s, p, *info.record, info.sourceX, sy, info.width, info.height, alpha,
                       info.colorKey, BlitRect{});
  }
  return result;
}

bool Painter::Convert(const BlitRect& r) {
  if (deviceDepth_ == 32) return true;
  if (!device_) return false;
  const size_t bpp = static_cast<size_t>(deviceDepth_ / 8);
  for (int y = r.top; y < r.bottom; ++y) {
    const size_t at = static_cast<size_t>(y) * width_ + r.left;
    const size_t n = static_cast<size_t>(r.right - r.left);
    if (deviceDepth_ == 16) {
      ConvertToDepth16(display_.get() + at, n, device_.get() + at * bpp);
    } else {
      ConvertToDepth24(display_.get() + at, n, device_.get() + at * bpp);
    }
  }
  return true;
}

bool Painter::EndPresent() {
  if (!display_) return true;  // not sized yet: nothing was composed
  for (const BlitRect& r : cover_) CopyRect(work_.get(), display_.get(), r);
  // The device copy changes only where the display did.
  bool ok = deviceDepth_ == 16 || deviceDepth_ == 24 || deviceDepth_ == 32;
  for (const BlitRect& r : cover_) ok = ok && Convert(r);
  if (ok && presenter_) {
    const uint8_t* bits = deviceDepth_ == 32 ? reinterpret_cast<const uint8_t*>(display_.get())
                                             : device_.get();
    presenter_->SetBits(bits, width_, height_);
  }
  if (presenter_) {
    for (const BlitRect& r : rects_) {
      if (!r.Empty()) presenter_->Invalidate(r);
    }
  }
  return ok;
}
