// The painter behind the paint module: three ARGB buffers of the view size
// (background, work, display), the composition of a render packet's dirty
// rectangles, the conversion to the screen's depth and the hand-over to a
// presenter (a window, or a headless buffer that tests read and save as PNG).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/blit.h"
#include "engine/blit_plan.h"
#include "engine/image_record.h"
#include "platform/page_memory.h"
#include "platform/region.h"

// ---- Screen depths ---------------------------------------------------------

// 0xAARRGGBB to 16 bits: red 5, green 6, blue 5.
inline uint16_t PixelToDepth16(uint32_t p) {
  return static_cast<uint16_t>((((p >> 10) << 5) & 0x7e0) | ((p >> 3) & 0x1f) | ((p >> 19) << 11));
}
// count pixels to 16-bit little-endian words (2 bytes each).
void ConvertToDepth16(const uint32_t* pixels, size_t count, uint8_t* out);
// count pixels to blue, green, red bytes (3 bytes each, no padding).
void ConvertToDepth24(const uint32_t* pixels, size_t count, uint8_t* out);

// ---- Frame-rate meter ------------------------------------------------------

// How often the paint module runs: the mean of the first 99 samples, then an
// exponential average with weight 0.01.
class FrameRateMeter {
 public:
  // One sample at the module's run time (ms).
  void Sample(uint32_t now);
  // Frames per second; 0 before the first sample.
  double Get() const;
  uint32_t Count() const { return count_; }

 private:
  uint32_t last_ = 0;
  double sum_ = 0;
  uint32_t count_ = 0;
};

// ---- Presenters ------------------------------------------------------------

// Where the composed picture goes.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // Bits per pixel of the screen: 16, 24 or 32.
  virtual int GetDepth() const = 0;
  // The whole picture at the screen depth, width x height, rows unpadded; the
  // bits stay valid until the painter's next resize.
  virtual void SetBits(const uint8_t* bits, int width, int height) = 0;
  // The rectangle changed and must be shown.
  virtual void Invalidate(const BlitRect& rect) = 0;
  // Shows the picture (the paint handler); 1 when shown.
  virtual int Show() = 0;
};

// Keeps the last picture in memory: for tests and runs without a desktop.
class HeadlessPresenter : public Presenter {
 public:
  explicit HeadlessPresenter(int depth = 32) : depth_(depth) {}
  int GetDepth() const override { return depth_; }
  void SetBits(const uint8_t* bits, int width, int height) override;
  void Invalidate(const BlitRect& rect) override { invalidated_.push_back(rect); }
  int Show() override;

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<uint8_t>& Bits() const { return bits_; }
  const std::vector<BlitRect>& Invalidated() const { return invalidated_; }
  int ShowCount() const { return shown_; }
  // The picture as the screen shows it: 0xFFRRGGBB (16-bit channels widened).
  std::vector<uint32_t> Picture() const;
  // Writes Picture() as a PNG (UTF-8 path); false on failure.
  bool WritePng(const std::string& pathUtf8) const;

 private:
  int depth_;
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> bits_;
  std::vector<BlitRect> invalidated_;
  int shown_ = 0;
};

// ---- Dirty rectangles ------------------------------------------------------

// Disjoint rectangles that cover exactly the union of the given ones (empty
// ones ignored): y-x bands from top to bottom, touching bands with the same
// spans merged.
std::vector<BlitRect> DisjointCover(const BlitRect* rects, int count);

// The same for at most kBandedPieces rectangles (the first ones of more),
// found without building a region: `out` becomes their bands.
inline constexpr size_t kBandedPieces = 32;
void BandPieces(const BlitRect* in, size_t count, std::vector<BlitRect>& out);

// ---- Painter ---------------------------------------------------------------

// The three buffers and the composition of one present at a time.
class Painter {
 public:
  explicit Painter(Presenter* presenter) : presenter_(presenter) {}

  // Reallocates the buffers (zero-filled) for a new size; the same size does nothing.
  void SetSize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Depth() const { return presenter_ ? presenter_->GetDepth() : 32; }
  Presenter* GetPresenter() const { return presenter_; }
  // Takes effect for the screen depth at the next resize.
  void SetPresenter(Presenter* presenter) { presenter_ = presenter; }

  // Every background pixel becomes opaque `colorref` (0x00BBGGRR); returns the pixel.
  uint32_t Fill(uint32_t colorref);
  // Draws an image onto the background with its top-left at (x, y).
  BlitResult BlitOntoBackground(const ImageInfo& info, int x, int y, int width, int height,
                                double angle);
  // The background as a surface, with the screen depth in bytesPerPixel's place.
  SurfaceInfo GetBufferInfo() const;

  // Drawing items whole (the plain way) or only inside the dirty
  // rectangles they meet; the display is the same either way.
  void SetClipToDirty(bool on) { clipToDirty_ = on; }

  // One present: BeginPresent clamps the rectangles to the buffer (in place)
  // and restores them from the background; DrawSprite draws an item; EndPresent
  // converts the rectangles to the screen's depth, hands the picture over and
  // invalidates them. Items clipped to the rectangles are composed in the
  // display itself; items drawn whole are composed in the work buffer, whose
  // rectangles EndPresent copies to the display. Outside the rectangles the
  // display never changes. A clipped present of many rectangles restores and
  // draws only in EndPresent, band by band: the pictures drawn must stay as
  // they are until then (DrawSprite still reports what each draw does).
  void BeginPresent(BlitRect* rects, int count);
  BlitResult DrawSprite(BlitParams params, const ImageInfo& info, double alpha);
  // False when the screen depth is not 16, 24 or 32 (the picture is not updated).
  bool EndPresent();

  // The rectangles this present restores from the background.
  size_t CoverSize() const { return cover_.size(); }
  const uint32_t* Background() const { return background_.get(); }
  const uint32_t* Work() const { return work_.get(); }
  const uint32_t* Display() const { return display_.get(); }
  uint32_t* MutableBackground() { return background_.get(); }

 private:
  SurfaceInfo Surface(uint32_t* pixels) const;
  void CopyRect(const uint32_t* from, uint32_t* to, const BlitRect& r) const;
  // The first of lookup_ that may reach row y or below it.
  std::vector<BlitRect>::const_iterator FirstReaching(int32_t y) const;
  void ComposeBands();
  void UseBake(BlitPlan& plan, const ImageInfo& info);
  void DropStaleBakes();
  bool Convert(const BlitRect& r);

  Presenter* presenter_;
  int width_ = 0;
  int height_ = 0;
  platform::PageArray<uint32_t> background_;
  platform::PageArray<uint32_t> work_;
  platform::PageArray<uint32_t> display_;
  std::unique_ptr<uint8_t[]> device_;  // the display at 16 or 24 bits
  int deviceDepth_ = 32;
  bool clipToDirty_ = true;
  std::vector<BlitRect> rects_;  // this present's rectangles, clamped
  std::vector<BlitRect> cover_;   // what is copied: the rectangles, or their banded union
  std::vector<BlitRect> lookup_;  // the same by their tops
  int32_t tallest_ = 0;           // the highest of them
  int64_t coverPixels_ = 0;       // their area, overlaps counted again
  platform::Region region_;       // the union, when it is built
  platform::Region itemRegion_;   // the part of the cover one item meets, banded
  std::vector<platform::RegionBox> boxes_;
  // Where this present draws (the display, or the work buffer when items
  // are drawn whole); null between presents.
  uint32_t* target_ = nullptr;
  bool clippedPresent_ = true;
  bool banding_ = false;  // this present draws at its end, band by band
  std::vector<BlitRect> pieces_;  // the part of the cover one item meets, banded
  std::vector<BlitRect> banded_;  // up to kBandedPieces pieces banded by a sweep; more by a region
  // A clipped present that restores much draws at its end, a band of screen
  // rows at a time, so that the rows restored in a band are still in the
  // cache when its items blend over them.
  struct Deferred {
    BlitPlan plan;
    uint32_t first = 0, end = 0;  // its pieces in deferredPieces_, banded top to bottom
    int32_t top = 0, bottom = 0;
  };
  std::vector<Deferred> deferred_;
  BlitPlan plan_;  // an item drawn at once
  std::vector<BlitRect> deferredPieces_;
  std::vector<BlitRect> bandPieces_;
  // Rotated and resized pictures of the picture cache baked as they are
  // drawn (see CanBakeBlitPlan): a picture of the cache never changes under
  // its serial, so the same draw of it is baked once, the second time it is
  // seen, and kept while it is drawn.
  struct BakeKey {
    const ImageRecord* record;
    uint32_t serial;
    int64_t sx, sy, cw, ch, w, h, radius, c, s;
    bool rotated, smooth;
    bool operator==(const BakeKey&) const = default;
  };
  struct BakeKeyHash {
    size_t operator()(const BakeKey& k) const;
  };
  struct Baked {
    std::vector<uint32_t> pixels;  // empty: not baked yet
    bool seen = false;             // drawn once before
    uint32_t lastPresent = 0;
  };
  std::unordered_map<BakeKey, Baked, BakeKeyHash> bakes_;
  size_t bakedPixels_ = 0;
  uint32_t presents_ = 0;
};

// The source rectangle of an image descriptor within its record (frames stacked).
inline int32_t FrameSourceY(const ImageInfo& info) {
  return info.sourceY + (info.record ? info.record->height : 0) * info.frame;
}
