#include "engine/painter.h"

#include <algorithm>
#include <cstring>

#include "platform/png_file.h"
#include "platform/region.h"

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

namespace {

void SetRegion(platform::Region& region, const BlitRect* rects, int count) {
  std::vector<platform::RegionBox> boxes;
  boxes.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) boxes.push_back({rects[i].left, rects[i].top, rects[i].right, rects[i].bottom});
  region.SetUnion(boxes.data(), boxes.size());
}

void ReadRegion(const platform::Region& region, std::vector<BlitRect>& out) {
  out.clear();
  for (size_t i = 0, n = region.Count(); i < n; ++i) {
    const platform::RegionBox b = region.Box(i);
    out.push_back({b.left, b.top, b.right, b.bottom});
  }
}

}  // namespace

std::vector<BlitRect> DisjointCover(const BlitRect* rects, int count) {
  platform::Region region;
  SetRegion(region, rects, count);
  std::vector<BlitRect> out;
  ReadRegion(region, out);
  return out;
}

// The bands of a few rectangles by a sweep down their edges: the rectangles
// that hold the rows between two edges, kept in order of their left sides,
// merge into the band's spans; a band with the same spans as the one it
// touches above joins it. The bands are those of the rectangles' region as
// pixman keeps it. Small sorts by insertion, on the stack: a frame bands a
// few rectangles for each of its items.
void BandPieces(const BlitRect* in, size_t count, std::vector<BlitRect>& out) {
  out.clear();
  count = std::min(count, kBandedPieces);
  // The rectangles by their tops, and every edge once, top to bottom.
  const BlitRect* byTop[kBandedPieces];
  int32_t cuts[2 * kBandedPieces];
  size_t n = 0, m = 0;
  auto addCut = [&](int32_t y) {
    size_t i = m;
    while (i > 0 && cuts[i - 1] > y) --i;
    if (i > 0 && cuts[i - 1] == y) return;
    std::copy_backward(cuts + i, cuts + m, cuts + m + 1);
    cuts[i] = y, ++m;
  };
  for (size_t i = 0; i < count; ++i) {
    const BlitRect& r = in[i];
    if (r.Empty()) continue;
    size_t at = n++;
    for (; at > 0 && byTop[at - 1]->top > r.top; --at) byTop[at] = byTop[at - 1];
    byTop[at] = &r;
    addCut(r.top), addCut(r.bottom);
  }
  const BlitRect* active[kBandedPieces];  // by their left sides
  size_t live = 0, next = 0;
  size_t band = 0, bandSize = 0;  // where the last band's spans start in out, and how many
  int32_t bandBottom = INT32_MIN;
  for (size_t k = 0; k + 1 < m; ++k) {
    const int32_t y0 = cuts[k], y1 = cuts[k + 1];
    size_t kept = 0;
    for (size_t i = 0; i < live; ++i) {
      active[kept] = active[i];
      kept += active[i]->bottom > y0;
    }
    live = kept;
    for (; next < n && byTop[next]->top == y0; ++next) {
      size_t at = live++;
      for (; at > 0 && active[at - 1]->left > byTop[next]->left; --at) active[at] = active[at - 1];
      active[at] = byTop[next];
    }
    if (live == 0) continue;
    int32_t lefts[kBandedPieces], rights[kBandedPieces];
    size_t spans = 0;
    for (size_t i = 0; i < live; ++i) {
      const BlitRect& r = *active[i];
      if (spans > 0 && r.left <= rights[spans - 1]) {
        rights[spans - 1] = std::max(rights[spans - 1], r.right);
      } else {
        lefts[spans] = r.left, rights[spans] = r.right, ++spans;
      }
    }
    bool same = bandBottom == y0 && bandSize == spans;
    for (size_t i = 0; same && i < spans; ++i) same = out[band + i].left == lefts[i] && out[band + i].right == rights[i];
    if (same) {
      for (size_t i = 0; i < spans; ++i) out[band + i].bottom = y1;
    } else {
      band = out.size(), bandSize = spans;
      for (size_t i = 0; i < spans; ++i) out.push_back({lefts[i], y0, rights[i], y1});
    }
    bandBottom = y1;
  }
}

// ---- Painter ---------------------------------------------------------------

void Painter::SetSize(int width, int height) {
  width = std::max(width, 0), height = std::max(height, 0);
  if (width == width_ && height == height_ && background_) return;
  width_ = width;
  height_ = height;
  const size_t n = static_cast<size_t>(width) * height;
  background_ = platform::MakePageArray<uint32_t>(n);
  work_ = platform::MakePageArray<uint32_t>(n);
  display_ = platform::MakePageArray<uint32_t>(n);
  target_ = nullptr;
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

namespace {

// The baked pictures kept at most (16 MB), how many presents one is kept
// undrawn, and how many draws are remembered at most.
constexpr size_t kBakedPixels = size_t{4} << 20;
constexpr uint32_t kBakeSweep = 64;
constexpr size_t kBakeEntries = 4096;

constexpr int64_t kBandBytes = 512 * 1024;

}  // namespace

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
  // The copies to and from the work buffer may meet a pixel twice, so they
  // take the rectangles as they are, unless they overlap so much that their
  // banded union (exact, but dear to build for many small rectangles) is
  // the cheaper copy.
  cover_.clear();
  lookup_.clear();
  int64_t sum = 0;
  BlitRect all{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const BlitRect& r : rects_) {
    if (r.Empty()) continue;
    cover_.push_back(r);
    sum += int64_t{r.right - r.left} * (r.bottom - r.top);
    all = {std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
           std::max(all.bottom, r.bottom)};
  }
  if (!cover_.empty() && sum > int64_t{all.right - all.left} * (all.bottom - all.top)) {
    SetRegion(region_, cover_.data(), static_cast<int>(cover_.size()));
    ReadRegion(region_, cover_);
  }
  coverPixels_ = sum;
  // The items find the rectangles they meet by their tops.
  lookup_ = cover_;
  std::sort(lookup_.begin(), lookup_.end(), [](const BlitRect& a, const BlitRect& b) { return a.top < b.top; });
  tallest_ = 0;
  for (const BlitRect& r : lookup_) tallest_ = std::max(tallest_, r.bottom - r.top);
  if (!background_) return;
  // Items drawn only inside the rectangles change nothing else, so they are
  // drawn straight into the display; items drawn whole go to the work buffer
  // and only the rectangles reach the display.
  clippedPresent_ = clipToDirty_;
  target_ = clippedPresent_ ? display_.get() : work_.get();
  deferred_.clear();
  deferredPieces_.clear();
  DropStaleBakes();
  // A clipped present that restores more than a band's worth restores band
  // by band as it draws, at its end; a smaller one restores now and draws
  // each item as it comes.
  banding_ = clippedPresent_ && coverPixels_ * 4 > kBandBytes;
  if (!banding_) {
    for (const BlitRect& r : cover_) CopyRect(background_.get(), target_, r);
  }
}

BlitResult Painter::DrawSprite(BlitParams params, const ImageInfo& info, double alpha) {
  if (!info.record || !work_) return BlitResult::Nothing;
  // Outside a present an item can only go to the work buffer, never shown.
  const bool clipped = target_ ? clippedPresent_ : clipToDirty_;
  const SurfaceInfo s = Surface(target_ && clipped ? display_.get() : work_.get());
  const int32_t sy = FrameSourceY(info);
  // The dirty rectangles the item meets, cut to its bounds and banded (y-x
  // bands, touching bands with the same spans merged): the item is set up
  // once and drawn once per span of its own bands, each pixel once; an item
  // that meets none reports what drawing it would. A few pieces are banded
  // by a sweep, cheaper than building a region for them.
  const BlitRect bounds = GetBlitBounds(params);
  // In a clipped present the item is drawn at its end, set up now: what
  // drawing it reports is known before a pixel is touched.
  const bool defer = clipped && target_ && banding_;
  BlitPlan& plan = defer ? deferred_.emplace_back().plan : plan_;
  const BlitResult result =
      PlanBlit(s, params, *info.record, info.sourceX, sy, info.width, info.height, alpha, info.colorKey, plan);
  if (result != BlitResult::Drawn) {
    if (defer) deferred_.pop_back();
    return result;
  }
  if (!clipped) {
    UseBake(plan, info);
    const BlitRect all{0, 0, s.width, s.height};
    DrawBlitPlan(plan, &all, 1);
    return result;
  }
  pieces_.clear();
  for (auto it = FirstReaching(bounds.top); it != lookup_.end() && it->top < bounds.bottom; ++it) {
    const BlitRect c{std::max(it->left, bounds.left), std::max(it->top, bounds.top),
                     std::min(it->right, bounds.right), std::min(it->bottom, bounds.bottom)};
    if (!c.Empty()) pieces_.push_back(c);
  }
  if (pieces_.size() > 1 && pieces_.size() <= kBandedPieces) {
    BandPieces(pieces_.data(), pieces_.size(), banded_);
    pieces_.swap(banded_);
  } else if (pieces_.size() > 1) {
    boxes_.clear();
    for (const BlitRect& c : pieces_) boxes_.push_back({c.left, c.top, c.right, c.bottom});
    itemRegion_.SetUnion(boxes_.data(), boxes_.size());
    pieces_.clear();
    for (size_t i = 0, n = itemRegion_.Count(); i < n; ++i) {
      const platform::RegionBox b = itemRegion_.Box(i);
      pieces_.push_back({b.left, b.top, b.right, b.bottom});
    }
  }
  if (pieces_.empty()) {  // nothing of it shows: no pixel to draw, nothing to bake
    if (defer) deferred_.pop_back();
    return result;
  }
  UseBake(plan, info);
  if (!defer) {
    DrawBlitPlan(plan, pieces_.data(), pieces_.size());
    return result;
  }
  Deferred& d = deferred_.back();
  d.first = static_cast<uint32_t>(deferredPieces_.size());
  deferredPieces_.insert(deferredPieces_.end(), pieces_.begin(), pieces_.end());
  d.end = static_cast<uint32_t>(deferredPieces_.size());
  d.top = pieces_.front().top, d.bottom = pieces_.back().bottom;
  return result;
}

size_t Painter::BakeKeyHash::operator()(const BakeKey& k) const {
  uint64_t h = reinterpret_cast<uintptr_t>(k.record) ^ (uint64_t{k.serial} << 32);
  for (int64_t v : {k.sx, k.sy, k.cw, k.ch, k.w, k.h, k.radius, k.c, k.s}) {
    h = (h ^ static_cast<uint64_t>(v)) * 0x100000001b3ull;
  }
  return static_cast<size_t>(h ^ (h >> 29) ^ (uint64_t{k.rotated} << 1) ^ k.smooth);
}

void Painter::UseBake(BlitPlan& plan, const ImageInfo& info) {
  // Only the cache's pictures (serial 2 and up) are known not to change.
  if (info.record->serial < 2 || !CanBakeBlitPlan(plan)) return;
  const BakeKey key{info.record, info.record->serial, plan.rs.sx, plan.rs.sy, plan.rs.cw, plan.rs.ch,
                    plan.g.w, plan.g.h, plan.g.radius, plan.g.c, plan.g.s,
                    plan.walk == blit_detail::Walk::Rotated, plan.rs.smooth};
  Baked& baked = bakes_[key];
  baked.lastPresent = presents_;
  if (baked.pixels.empty()) {
    if (!baked.seen) {
      baked.seen = true;
      return;
    }
    int64_t w = 0, h = 0;
    BakedSize(plan, w, h);
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (w <= 0 || h <= 0 || bakedPixels_ + n > kBakedPixels) return;
    baked.pixels.assign(n, 0);
    BakeBlitPlan(plan, baked.pixels.data());
    bakedPixels_ += n;
  }
  UseBakedPixels(plan, baked.pixels.data());
}

void Painter::DropStaleBakes() {
  // Every so often, what was not drawn for a while goes.
  ++presents_;
  if (presents_ % kBakeSweep != 0 && bakes_.size() < kBakeEntries) return;
  for (auto it = bakes_.begin(); it != bakes_.end();) {
    if (presents_ - it->second.lastPresent > kBakeSweep || bakes_.size() >= kBakeEntries) {
      bakedPixels_ -= it->second.pixels.size();
      it = bakes_.erase(it);
    } else {
      ++it;
    }
  }
}

std::vector<BlitRect>::const_iterator Painter::FirstReaching(int32_t y) const {
  // No rectangle before it reaches row y: none is taller than tallest_.
  return std::lower_bound(lookup_.begin(), lookup_.end(), int64_t{y} - tallest_ + 1,
                          [](const BlitRect& r, int64_t top) { return r.top < top; });
}

void Painter::ComposeBands() {
  // Bands of about 512 KB of the display: a band's restored rows and the
  // items over them stay in the core's own cache.
  const int32_t rows =
      static_cast<int32_t>(std::max<int64_t>(16, kBandBytes / (int64_t{std::max(width_, 1)} * 4)));
  for (int32_t y0 = 0; y0 < height_; y0 += rows) {
    const int32_t y1 = std::min(height_, y0 + rows);
    bool any = false;
    for (auto it = FirstReaching(y0); it != lookup_.end() && it->top < y1; ++it) {
      const BlitRect c{it->left, std::max(it->top, y0), it->right, std::min(it->bottom, y1)};
      if (c.Empty()) continue;
      CopyRect(background_.get(), display_.get(), c);
      any = true;
    }
    if (!any) continue;
    for (Deferred& d : deferred_) {
      if (d.top >= y1 || d.bottom <= y0) continue;
      bandPieces_.clear();
      while (d.first < d.end && deferredPieces_[d.first].bottom <= y0) ++d.first;
      for (uint32_t i = d.first; i < d.end && deferredPieces_[i].top < y1; ++i) {
        const BlitRect& p = deferredPieces_[i];
        bandPieces_.push_back({p.left, std::max(p.top, y0), p.right, std::min(p.bottom, y1)});
      }
      if (bandPieces_.empty()) continue;
      DrawBlitPlan(d.plan, bandPieces_.data(), bandPieces_.size());
    }
  }
  deferred_.clear();
  deferredPieces_.clear();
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
  bool ok = deviceDepth_ == 16 || deviceDepth_ == 24 || deviceDepth_ == 32;
  if (target_ == work_.get()) {
    for (const BlitRect& r : cover_) CopyRect(work_.get(), display_.get(), r);
  } else if (target_ && banding_) {
    ComposeBands();
  }
  target_ = nullptr;
  // The device copy changes only where the display did.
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
