/*
 * Draws shapes, images and text into a heap buffer of 32-bit pixels, alpha in the top byte, that
 * an image record describes to the rest of the engine. Create and ResizeBuffer allocate the buffer
 * and DescribeBuffer points the record at it, so pixels_ and record_->pixels must stay the same
 * pointer. Without a buffer the width and height read as 0, which turns the drawing loops into
 * no-ops. Colours arrive with red in the low byte and are swapped on the way in; the colour key is
 * stored with alpha 0. Text goes through a renderer that borrows this canvas's style for the call.
 */
#include "engine/canvas_object.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/blit.h"
#include "engine/game_core.h"
#include "engine/painter_packet.h"
#include "platform/text.h"

namespace {

constexpr uint32_t kCanvasRecordFlags = IMAGE_TRANSPARENT | IMAGE_ALPHA;
// Work buffer of a fitted label: longer labels are cut to one byte less.
constexpr size_t kLabelBuffer = 260;
// How far a tag's closing '>' may lie from its '<'.
constexpr size_t kMaxTagBytes = 255;

// (int)(v x 255) for v in 0..1; values outside (and NaN) are held to the
// range before the cast, which would otherwise be undefined for them.
int Scale255(double v) {
  // Written as a negation so that NaN, which fails each comparison, also ends up as 0. The later
  // cast truncates: 0.5 gives 127.
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<int>(v * 255);
}

// Swaps the red and blue bytes and drops the top one: 0x000000FF (red) becomes 0x00FF0000. The
// same swap turns a pixel back into a colour.
uint32_t RgbOfColorref(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// Bytes of the GBK character at s (a lead byte of 129 or more starts a pair,
// unless the text ends after it).
size_t CharBytes(const char* s) {
  if (static_cast<unsigned char>(s[0]) >= 129 && s[1] != '\0') return 2;
  return 1;
}

}  // namespace

CanvasObject::CanvasObject() {
  // The style starts all zero; Create gives it its working values.
  style_.size = style_.wideAdvance = style_.weight = style_.wrap = style_.alpha = 0;
}

CanvasObject::~CanvasObject() { ReleaseRecord(); }

// Gives up the record and its pixels together. Only a canvas without a record frees pixels_
// directly; otherwise the record carries the same pointer, so pixels_ is just cleared here and a
// second free is avoided.
void CanvasObject::ReleaseRecord() {
  if (record_ == nullptr) {
    std::free(pixels_);
    pixels_ = nullptr;
    return;
  }
  GameCore* core = GetCore();
  // The paint module frees records it may still point at. Without it (an
  // unregistered canvas, or one removed after the paint module was unloaded)
  // nobody else would, so the canvas frees its own.
  if (IsRegistered() && core != nullptr && core->GetModule(MODULE_PAINT) != nullptr) {
    // The record now belongs to the paint module, so it must not be touched after this call.
    core->SendMessage(MODULE_PAINT, MSG_FREE_IMAGE, reinterpret_cast<std::intptr_t>(record_), 0);
  } else {
    FreeImageRecord(record_);
    delete record_;
  }
  record_ = nullptr;
  pixels_ = nullptr;
  // Detaches the image reference as well, since it was given this record in Create.
  image_.SetRecord(nullptr);
}

// Requires both the record and the pixels, so after a failed allocation Inside rejects each
// coordinate and no caller indexes a null buffer.
int CanvasObject::BufferWidth() const { return record_ != nullptr && pixels_ != nullptr ? record_->width : 0; }
int CanvasObject::BufferHeight() const { return record_ != nullptr && pixels_ != nullptr ? record_->height : 0; }

bool CanvasObject::Inside(int x, int y) const {
  return x >= 0 && y >= 0 && x < BufferWidth() && y < BufferHeight();
}

uint32_t CanvasObject::RecordKey() const { return record_ != nullptr ? record_->colorKey : kDefaultKey; }

// Rewrites the whole record for a plain single-frame image. The colour key goes back to
// kDefaultKey too, so a key set with SetImageColorKey does not survive Create or ResizeBuffer.
// Callers limit both sides to kMaxSide before the narrowing casts. A 100 x 50 buffer has a
// byteCount of 20000.
void CanvasObject::DescribeBuffer(int w, int h) {
  record_->serial = 1;
  record_->width = static_cast<uint16_t>(w);
  record_->height = static_cast<uint16_t>(h);
  record_->pixels = reinterpret_cast<uint8_t*>(pixels_);
  record_->byteCount = pixels_ != nullptr ? static_cast<uint32_t>(w) * static_cast<uint32_t>(h) * 4 : 0;
  record_->colorKey = kDefaultKey;
  record_->frameCount = 1;
  record_->flags = kCanvasRecordFlags;
  record_->palette = nullptr;
  record_->paletteCount = 0;
  record_->durations = nullptr;
  record_->hotSpotX = record_->hotSpotY = 0;
  record_->framesPerRow = 1;
  record_->loadTime = 0;
}

void CanvasObject::Create(int w, int h, uint32_t background, FontRender* renderer) {
  w = std::clamp(w, 0, kMaxSide);
  h = std::clamp(h, 0, kMaxSide);
  renderer_ = renderer;
  background_ = background;
  style_ = TextStyle{};
  // The text size starts at half the canvas height: a canvas 40 high begins with size 20.
  style_.size = h / 2;
  style_.wideAdvance = 0;
  style_.weight = 400;
  style_.colour = 0;
  style_.wrap = 1;
  style_.alpha = 255;

  if (record_ != nullptr) {
    // An existing record is kept and only its pixels are replaced, so whoever holds the record
    // pointer can go on using it. pixels_ is the same buffer and is cleared below.
    std::free(record_->pixels);
    record_->pixels = nullptr;
  } else {
    record_ = new ImageRecord();
  }
  pixels_ = nullptr;
  if (w > 0 && h > 0)
    pixels_ = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(w) * static_cast<size_t>(h), 4));
  // An empty side or a failed allocation leaves a valid 0 x 0 canvas rather than a record claiming
  // pixels it does not have.
  if (pixels_ == nullptr) w = h = 0;
  DescribeBuffer(w, h);

  ImageInfo info;
  info.serial = 1;
  info.record = record_;
  info.width = w;
  info.height = h;
  info.colorKey = kDefaultKey;
  image_.SetImageInfo(&info);

  SceneObject::SetSize(w, h);
  // Has to follow DescribeBuffer, because the fill takes its extent and colour key from the
  // record.
  Clear();
  Update();
}

// The key colour keeps its RGB but gets alpha 0; any other colour becomes opaque. The comparison
// is made before the byte swap, so key and colour must both have red in the low byte.
uint32_t CanvasObject::ToPixel(uint32_t colour, uint32_t key) {
  const uint32_t rgb = RgbOfColorref(colour);
  return colour == key ? rgb : (0xFF000000u | rgb);
}

// right and bottom are exclusive here, unlike in DrawRect: 0, 0, 10, 5 clears 10 columns and 5
// rows.
void CanvasObject::ClearRect(int left, int top, int right, int bottom) {
  const uint32_t p = ToPixel(background_, RecordKey());
  const int W = BufferWidth(), H = BufferHeight();
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, W);
  bottom = std::min(bottom, H);
  for (int y = top; y < bottom; ++y)
    std::fill(pixels_ + static_cast<size_t>(y) * W + left, pixels_ + static_cast<size_t>(y) * W + right, p);
  MarkChanged();
}

void CanvasObject::Clear() {
  const size_t n = static_cast<size_t>(BufferWidth()) * static_cast<size_t>(BufferHeight());
  if (n == 0) return;
  // With the key as background the pixels become all zero, whereas ClearRect keeps the key's RGB
  // under the zero alpha. Both show as transparent.
  if (background_ == RecordKey()) std::memset(pixels_, 0, n * 4);
  else std::fill(pixels_, pixels_ + n, ToPixel(background_, RecordKey()));
  MarkChanged();
}

// Does not call MarkChanged, so that loops can set many pixels cheaply; the caller reports the
// change once at the end.
void CanvasObject::SetPixel(int x, int y, uint32_t colour) {
  if (!Inside(x, y)) return;
  pixels_[static_cast<size_t>(y) * BufferWidth() + x] = ToPixel(colour, RecordKey());
}

// Replaces only the top byte, so a pixel hidden with alpha 0 gets its old colour back when the
// alpha is raised. Like SetPixel, it leaves MarkChanged to the caller.
void CanvasObject::SetPixelAlpha(int x, int y, double alpha) {
  if (!Inside(x, y)) return;
  uint32_t& p = pixels_[static_cast<size_t>(y) * BufferWidth() + x];
  const uint32_t a = static_cast<uint32_t>(Scale255(alpha));
  p = (p & 0x00FFFFFFu) | (a << 24);
}

void CanvasObject::DrawBorder(uint32_t colour, int thickness) {
  const int W = BufferWidth(), H = BufferHeight();
  // Capped at the longer side, since further rings lie wholly outside: thickness 100 on a 4 x 3
  // canvas makes 4 passes. Steps past the shorter side are dropped by SetPixel.
  const int t = std::min(thickness, std::max(W, H));
  for (int i = 0; i < t; ++i)
    for (int x = 0; x < W; ++x) SetPixel(x, i, colour);
  for (int i = 0; i < t; ++i)
    for (int y = 0; y < H; ++y) SetPixel(i, y, colour);
  for (int i = 0; i < t; ++i)
    for (int y = 0; y < H; ++y) SetPixel(W - 1 - i, y, colour);
  for (int i = 0; i < t; ++i)
    for (int x = 0; x < W; ++x) SetPixel(x, H - 1 - i, colour);
  MarkChanged();
}

// Each side counts its dots from 0. On a canvas 6 wide the top row sets columns 0, 2 and 4, and
// the corner at column 5 comes from the right side's first dot.
void CanvasObject::DrawDottedBorder(uint32_t colour) {
  const int W = BufferWidth(), H = BufferHeight();
  for (int x = 0; x < W; x += 2) SetPixel(x, 0, colour);
  for (int y = 0; y < H; y += 2) SetPixel(0, y, colour);
  for (int y = 0; y < H; y += 2) SetPixel(W - 1, y, colour);
  for (int x = 0; x < W; x += 2) SetPixel(x, H - 1, colour);
  MarkChanged();
}

void CanvasObject::DrawLine(int x0, int y0, int x1, int y1) {
  const uint32_t c = style_.colour;
  const int W = BufferWidth(), H = BufferHeight();
  // Loops run only over the steps that can land on the canvas; the pixels
  // set are those of the full walk.
  if (x0 == x1) {
    const int from = std::max(std::min(y0, y1), 0), to = std::min(std::max(y0, y1), H - 1);
    for (int y = from; y <= to; ++y) SetPixel(x0, y, c);
  } else if (y0 == y1) {
    const int from = std::max(std::min(x0, x1), 0), to = std::min(std::max(x0, x1), W - 1);
    for (int x = from; x <= to; ++x) SetPixel(x, y0, c);
  } else if (std::abs(int64_t{x1} - x0) > std::abs(int64_t{y1} - y0)) {
    // Mostly horizontal: walks x from the left end, whichever point that is, and ys is the height
    // there. The right end itself is not set, unlike in the two straight cases: 0,0 to 4,2 has
    // slope 0.5 and sets x 0 to 3 at y 0, 0, 1, 1.
    const int xs = std::min(x0, x1), ys = x0 < x1 ? y0 : y1;
    const int xe = std::max(x0, x1), ye = x0 < x1 ? y1 : y0;
    const double s = static_cast<double>(int64_t{ye} - ys) / static_cast<double>(int64_t{xe} - xs);
    // Skips the steps left of the canvas: with xs at -10 the walk starts at step 10. The 64-bit
    // arithmetic keeps far-off coordinates from overflowing.
    const int64_t first = std::max<int64_t>(0, -int64_t{xs});
    const int64_t last = std::min<int64_t>(int64_t{xe} - xs - 1, int64_t{W} - 1 - xs);
    for (int64_t i = first; i <= last; ++i)
      SetPixel(static_cast<int>(xs + i), static_cast<int>(static_cast<double>(i) * s + ys), c);
  } else {
    // The same walk with x and y exchanged. Exact diagonals come here too, as the test above needs
    // x to span strictly more than y.
    const int ys = std::min(y0, y1), xs = y0 < y1 ? x0 : x1;
    const int ye = std::max(y0, y1), xe = y0 < y1 ? x1 : x0;
    const double s = static_cast<double>(int64_t{xe} - xs) / static_cast<double>(int64_t{ye} - ys);
    const int64_t first = std::max<int64_t>(0, -int64_t{ys});
    const int64_t last = std::min<int64_t>(int64_t{ye} - ys - 1, int64_t{H} - 1 - ys);
    for (int64_t i = first; i <= last; ++i)
      SetPixel(static_cast<int>(static_cast<double>(i) * s + xs), static_cast<int>(ys + i), c);
  }
  MarkChanged();
  Update();
}

// Accepts the corners in any order and returns inclusive edges cut to the canvas; false means
// nothing is left. On a 40 x 40 canvas, 50,5 and -3,2 give left 0, right 39, top 2, bottom 5.
// Without a buffer right is at most -1, so the result is false.
bool CanvasObject::CutRect(int x0, int y0, int x1, int y1, int& left, int& top, int& right, int& bottom) const {
  left = std::max(std::min(x0, x1), 0);
  right = std::min(std::max(x0, x1), BufferWidth() - 1);
  top = std::max(std::min(y0, y1), 0);
  bottom = std::min(std::max(y0, y1), BufferHeight() - 1);
  return left <= right && top <= bottom;
}

void CanvasObject::DrawRect(int x0, int y0, int x1, int y1, bool filled) {
  int left, top, right, bottom;
  const uint32_t c = style_.colour;
  // The size is tested after cutting, so a rectangle reduced to one column or row draws nothing:
  // columns 39 to 60 on a canvas 40 wide leave only column 39. An outline that runs off the canvas
  // is drawn along the canvas edge instead.
  if (CutRect(x0, y0, x1, y1, left, top, right, bottom) && left != right && top != bottom) {
    if (filled) {
      for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) SetPixel(x, y, c);
    } else {
      for (int x = left; x <= right; ++x) {
        SetPixel(x, top, c);
        SetPixel(x, bottom, c);
      }
      for (int y = top; y <= bottom; ++y) {
        SetPixel(left, y, c);
        SetPixel(right, y, c);
      }
    }
  }
  MarkChanged();
  Update();
}

void CanvasObject::DrawDottedRect(int x0, int y0, int x1, int y1) {
  int left, top, right, bottom;
  const uint32_t c = style_.colour;
  if (CutRect(x0, y0, x1, y1, left, top, right, bottom) && left != right && top != bottom) {
    for (int x = left; x <= right; x += 2) {
      SetPixel(x, top, c);
      SetPixel(x, bottom, c);
    }
    for (int y = top; y <= bottom; y += 2) {
      SetPixel(left, y, c);
      SetPixel(right, y, c);
    }
  }
  MarkChanged();
  Update();
}

void CanvasObject::InvertRect(int x0, int y0, int x1, int y1) {
  int left, top, right, bottom;
  if (CutRect(x0, y0, x1, y1, left, top, right, bottom)) {
    const int W = BufferWidth();
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) {
        uint32_t& p = pixels_[static_cast<size_t>(y) * W + x];
        // Flips the colour but not the alpha, and leaves fully transparent pixels alone so that
        // their hidden colour stays as it was.
        if (p >> 24) p ^= 0x00FFFFFFu;
      }
  }
  // Inverting can produce the key colour, and such pixels turn transparent here. A second
  // InvertRect then skips them, so inverting twice does not restore those.
  ApplyColorKey();
}

void CanvasObject::DrawImage(const ImageInfo* info, int x, int y, int w, int h, double angle, double alpha) {
  if (info == nullptr || info->record == nullptr || pixels_ == nullptr) return;
  const ImageRecord& source = *info->record;
  const int W = BufferWidth(), H = BufferHeight();
  // A size of 0 means the whole canvas and a negative one the descriptor's own size. The slicing
  // methods rely on the 0 to span the canvas across their cut.
  if (w == 0) w = W;
  else if (w < 0) w = info->width;
  if (h == 0) h = H;
  else if (h < 0) h = info->height;

  SurfaceInfo surface;
  surface.pixels = pixels_;
  surface.width = W;
  surface.height = H;
  surface.bytesPerPixel = 4;
  surface.colorKey = RecordKey();
  BlitParams params;
  params.angle = angle;
  // The blit is placed by its centre, with the half rounded up: x 10 and width 21 give centre 21.
  params.centreX = x + (w + 1) / 2;
  params.centreY = y + (h + 1) / 2;
  params.width = w;
  params.height = h;
  params.radius = BlitRadius(w, h);

  // A frame the record does not hold draws nothing.
  if (info->frame >= 0 && info->frame < std::max<int>(source.frameCount, 1)) {
    // Frames laid out several to a row are first copied into a temporary record, which is freed
    // after the blit. Frames in a single column need no copy: the source row moves down by whole
    // frames, so frame 2 of height 32 starts 64 rows below sourceY.
    if (source.framesPerRow > 1) {
      ImageRecord frame;
      if (ExtractImageFrame(&frame, &source, info->frame)) {
        BlitImage(surface, params, frame, info->sourceX, info->sourceY, info->width, info->height, alpha,
                  info->colorKey);
        FreeImageRecord(&frame);
      }
    } else {
      BlitImage(surface, params, source, info->sourceX, info->sourceY + info->frame * source.height, info->width,
                info->height, alpha, info->colorKey);
    }
  }
  ApplyColorKey();
}

// The caps keep their heights and the middle is stretched between them, each piece as wide as the
// canvas. With a canvas 100 high, a top of 20 and a bottom of 30, the middle is drawn at 20, 50
// high.
void CanvasObject::DrawThreeSliceV(const ImageInfo* top, const ImageInfo* middle, const ImageInfo* bottom) {
  const int H = BufferHeight();
  const int a = top != nullptr ? top->height : 0;
  const int b = bottom != nullptr ? bottom->height : 0;
  // A height of 0 would mean the whole canvas, so empty pieces are skipped.
  const auto piece = [&](const ImageInfo* info, int at, int height) {
    if (info != nullptr && height > 0) DrawImage(info, 0, at, 0, height, 0, 1.0);
  };
  if (a + b < H) {
    piece(top, 0, a);
    piece(middle, a, H - a - b);
    piece(bottom, H - b, b);
  } else {
    // Too short for both caps: the top fills the upper half, the bottom the rest.
    piece(top, 0, H / 2);
    piece(bottom, H / 2, H - H / 2);
  }
}

void CanvasObject::DrawSliced(const ImageInfo& info, bool vertical) {
  if (info.record == nullptr) return;
  // Along the cut: the canvas's extent, the descriptor's, the record's and the hot spot.
  const int C = vertical ? BufferHeight() : BufferWidth();
  const int I = vertical ? info.height : info.width;
  const int R = vertical ? info.record->height : info.record->width;
  // Half the descriptor's extent, rounded up and shifted by the record's hot spot, which thus
  // controls how many source lines are left for the middle.
  const int cap = (I + 1) / 2 + (vertical ? info.record->hotSpotY : info.record->hotSpotX);
  // Source lines from..from+count-1 drawn at `at`, `extent` long; pieces run
  // the full canvas across the cut.
  const auto piece = [&](int from, int count, int at, int extent) {
    // DrawImage would take an extent of 0 as the whole canvas, so empty pieces must stop here.
    if (count <= 0 || extent <= 0) return;
    ImageInfo part = info;
    if (vertical) {
      part.sourceY = info.sourceY + std::max(from, 0);
      part.height = count;
      DrawImage(&part, 0, at, 0, extent, 0, 1.0);
    } else {
      part.sourceX = info.sourceX + std::max(from, 0);
      part.width = count;
      DrawImage(&part, at, 0, extent, 0, 0, 1.0);
    }
  };
  if (2 * cap < C) {
    piece(0, cap, 0, cap);
    piece(cap, R - 2 * cap, cap, C - 2 * cap);
    piece(I - cap, cap, C - cap, cap);
  } else {
    // Too small for both caps: C of 15 takes the first 8 source lines and then the last 7,
    // unscaled.
    const int t = (C + 1) / 2, r = C - t;
    piece(0, t, 0, t);
    // The second half starts where the first one ends, so an odd extent
    // leaves no empty line at the end.
    piece(I - r, r, t, r);
  }
}

void CanvasObject::DrawSlicedV(ImageInfo info) { DrawSliced(info, true); }

void CanvasObject::DrawSlicedH(ImageInfo info) { DrawSliced(info, false); }

// Without a renderer or text the measured height is 0, which ResizeBuffer ignores, so the pixel
// buffer keeps its size.
void CanvasObject::FitHeightToText(const char* text, int width) {
  const int h = MeasureText(text, width);
  Resize(width, h);
  ResizeBuffer(width, h);
}

void CanvasObject::ResizeBuffer(int w, int h) {
  if (w < 1 || h < 1 || record_ == nullptr) return;
  w = std::min(w, kMaxSide);
  h = std::min(h, kMaxSide);
  uint32_t* fresh = nullptr;
  if (pixels_ != nullptr) {
    const int W = BufferWidth(), H = BufferHeight();
    fresh = ResizePixels(pixels_, W, 0, 0, W, H, w, h);
  } else {
    fresh = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(w) * static_cast<size_t>(h), 4));
  }
  // Nothing has been changed yet, so a failed allocation leaves the old canvas fully usable.
  if (fresh == nullptr) return;
  uint32_t* old = pixels_;
  pixels_ = fresh;
  DescribeBuffer(w, h);
  image_.SetSize(w, h);
  MarkChanged();
  // Freed only after the record and pixels_ point at the new buffer, so neither refers to released
  // memory in between.
  std::free(old);
  Update();
}

// Makes each pixel whose RGB equals the key transparent, whatever its alpha, by clearing the top
// byte. It never makes a pixel opaque again.
void CanvasObject::ApplyColorKey() {
  const uint32_t key = RgbOfColorref(RecordKey());
  const size_t n = static_cast<size_t>(BufferWidth()) * static_cast<size_t>(BufferHeight());
  for (size_t i = 0; i < n; ++i)
    if ((pixels_[i] & 0x00FFFFFFu) == key) pixels_[i] &= 0x00FFFFFFu;
  MarkChanged();
  Update();
}

void CanvasObject::Tint(uint32_t colour, double amount) {
  // Blends with weights that add up to 255 but divides by 256 through the shift, so results round
  // down. Amount 0.5 gives k 127: a channel of 200 tinted towards 100 becomes (200 * 128 + 100 *
  // 127) >> 8 = 149.
  const uint32_t k = static_cast<uint32_t>(Scale255(amount));
  const uint32_t cr = colour & 0xFF, cg = (colour >> 8) & 0xFF, cb = (colour >> 16) & 0xFF;
  const size_t n = static_cast<size_t>(BufferWidth()) * static_cast<size_t>(BufferHeight());
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = pixels_[i];
    if ((p >> 24) == 0) continue;
    const uint32_t r = (((p >> 16) & 0xFF) * (255 - k) + cr * k) >> 8;
    const uint32_t g = (((p >> 8) & 0xFF) * (255 - k) + cg * k) >> 8;
    const uint32_t b = ((p & 0xFF) * (255 - k) + cb * k) >> 8;
    pixels_[i] = (p & 0xFF000000u) | (r << 16) | (g << 8) | b;
  }
  MarkChanged();
}

void CanvasObject::ApplyMask(const ImageInfo* mask) {
  if (mask == nullptr || mask->record == nullptr) return;
  // The mask is hit-tested at the canvas's own coordinates. A miss clears the pixel's alpha and a
  // hit leaves it as it is, so successive masks can only cut away more.
  ImageRef ref;
  ref.SetImageInfo(mask);
  const int W = BufferWidth(), H = BufferHeight();
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (!ref.HitTestPixel(x, y)) pixels_[static_cast<size_t>(y) * W + x] &= 0x00FFFFFFu;
  MarkChanged();
  Update();
}

void CanvasObject::Darken() {
  const size_t n = static_cast<size_t>(BufferWidth()) * static_cast<size_t>(BufferHeight());
  // Halves the three channels in one shift; the 0x7F mask drops the bit each channel would pass to
  // the one below. 0xFF804020 becomes 0xFF402010.
  for (size_t i = 0; i < n; ++i)
    if (pixels_[i] >> 24) pixels_[i] = (pixels_[i] & 0xFF000000u) | ((pixels_[i] >> 1) & 0x007F7F7Fu);
  MarkChanged();
}

// Pixels made transparent by the previous key stay so, because ApplyColorKey only removes alpha.
void CanvasObject::SetImageColorKey(uint32_t colour) {
  if (record_ != nullptr) record_->colorKey = colour;
  ApplyColorKey();
}

void CanvasObject::SetTextColor(uint32_t colour, double alpha) {
  style_.colour = colour;
  style_.alpha = Scale255(alpha);
}

void CanvasObject::SetFont(int size, int weight, const char* face) {
  style_.size = size;
  style_.weight = weight;
  // The whole field is zeroed and the name is cut to one byte less than it, so it always ends in a
  // zero. A null face leaves the name empty.
  std::memset(style_.face, 0, sizeof style_.face);
  if (face != nullptr) {
    const std::string cut = platform::GbkCut(face, sizeof style_.face - 1);
    std::memcpy(style_.face, cut.data(), cut.size());
  }
}

void CanvasObject::SetSpacing(int pitch, int rowSpace) {
  // A negative value keeps the current setting, so either spacing can be changed alone.
  if (pitch >= 0) style_.pitch = pitch;
  if (rowSpace >= 0) style_.rowSpace = rowSpace;
}

void CanvasObject::SetMargins(int left, int right) {
  style_.leftMargin = left;
  style_.rightMargin = right;
}

void CanvasObject::SetTextStyle(const TextStyle* style) {
  if (style != nullptr) style_ = *style;
}

void CanvasObject::DrawWithStyle(int x, int y, const char* text, bool tags) {
  if (renderer_ == nullptr || pixels_ == nullptr || text == nullptr) return;
  renderer_->Lock();
  // The renderer's own style is put back after drawing, so neither this canvas's style nor changes
  // made by tags in the text carry over to its next user. The lock covers the whole exchange.
  TextStyle saved;
  renderer_->GetStyle(saved);
  renderer_->SetStyle(style_);
  if (tags) renderer_->DrawText(pixels_, BufferWidth(), BufferHeight(), x, y, text);
  else renderer_->DrawPlainText(pixels_, BufferWidth(), BufferHeight(), x, y, text);
  renderer_->SetStyle(saved);
  renderer_->Unlock();
  MarkChanged();
}

void CanvasObject::DrawText(int x, int y, const char* text) { DrawWithStyle(x, y, text, true); }

void CanvasObject::DrawPlainText(int x, int y, const char* text) { DrawWithStyle(x, y, text, false); }

int CanvasObject::CentredWidth(const char* text) const {
  int width = 0;
  for (size_t i = 0; text[i] != '\0';) {
    const size_t n = CharBytes(text + i);
    // With size 16 and pitch 1 a two-byte character counts 18 and a single byte 8 + 1 = 9.
    width += n == 2 ? style_.size + 2 * style_.pitch : (style_.size + 1) / 2 + style_.pitch;
    i += n;
  }
  return width;
}

void CanvasObject::DrawTextCentred(int cx, int cy, const char* text) {
  if (text == nullptr) return;
  DrawText(cx - CentredWidth(text) / 2, cy - style_.size / 2, text);
}

void CanvasObject::DrawPlainTextCentred(int cx, int cy, const char* text) {
  if (text == nullptr) return;
  DrawPlainText(cx - CentredWidth(text) / 2, cy - style_.size / 2, text);
}

// Fills a line until the next character would pass the right margin, draws it centred on the
// canvas, and continues below. Text that does not fit the height is dropped, and the last visible
// line gets dots.
void CanvasObject::DrawTextBlock(const char* text, int y) {
  if (text == nullptr) return;
  const int W = BufferWidth(), H = BufferHeight();
  const int size = style_.size;
  const int limit = W - style_.rightMargin;
  int pen = style_.leftMargin;
  // From here y is the middle of the current line, as DrawTextCentred expects, and y - size / 2 is
  // its top.
  y += size / 2;
  // Whether the renderer takes the bytes between '<' and '>' as a tag; asked
  // with the renderer's style saved, since parsing a tag applies it.
  const auto isTag = [&](const char* body, size_t length) {
    if (renderer_ == nullptr) return false;
    renderer_->Lock();
    TextStyle saved;
    renderer_->GetStyle(saved);
    const int ok = renderer_->ParseTag(body, static_cast<int>(length));
    renderer_->SetStyle(saved);
    renderer_->Unlock();
    return ok != 0;
  };

  std::string line;
  const size_t n = std::strlen(text);
  for (size_t i = 0; i < n;) {
    if (text[i] == '<') {
      size_t close = i + 1;
      while (close < n && close <= i + kMaxTagBytes && text[close] != '>') ++close;
      if (close < n && text[close] == '>' && isTag(text + i + 1, close - i - 1)) {
        // A tag is copied whole without moving the pen, so it takes no width and is never split
        // between lines.
        line.append(text + i, close - i + 1);
        i = close + 1;
        continue;
      }
    }
    const size_t bytes = CharBytes(text + i);
    // Must match the widths in CentredWidth, or lines would be broken by one measure and centred
    // by another.
    const int advance = bytes == 2 ? size + 2 * style_.pitch : (size + 1) / 2 + style_.pitch;
    pen += advance;
    if (pen > limit) {
      if (!line.empty()) {
        // True when another full line fits below this one. With H 50, size 16 and row space 2, a
        // line whose top is at 16 still has a successor; one at 18 is the last.
        const bool nextFits = !(H - 2 * size - style_.rowSpace < y - size / 2);
        if (!nextFits && line.size() > 2) {
          size_t last = 0;  // where the line's last two-byte character begins
          for (size_t k = 0; k < line.size();) {
            const size_t b = CharBytes(line.c_str() + k);
            if (b == 2) last = k;
            k += b;
          }
          const size_t len = line.size();
          line[len - 1] = line[len - 2] = '.';
          // The third dot must not split a two-byte character. If the line ends in a pair, two
          // dots replace it exactly; if a pair and two single bytes end it, a third dot would
          // overwrite the pair's second byte. The length check above keeps len - 3 in range.
          if (len != last + 2 && len != last + 4) line[len - 3] = '.';
        }
        DrawTextCentred(W / 2, y, line.c_str());
        line.clear();
      }
      // The character that overflowed opens the new line, so its width is already counted.
      pen = style_.leftMargin + advance;
      y += size + style_.rowSpace;
      if (H - size < y - size / 2) return;
    }
    line.append(text + i, bytes);
    i += bytes;
  }
  if (!line.empty()) DrawTextCentred(W / 2, y, line.c_str());
}

void CanvasObject::DrawFittedLabel(const char* text, int fixedSize, int padX, int padY) {
  if (text == nullptr) return;
  std::string label = platform::GbkCut(text, kLabelBuffer - 1);
  TextStyle work = style_;
  const LabelOffset at = FitLabelText(BufferWidth(), BufferHeight(), label, work, padX, padY, fixedSize);
  // DrawText draws with style_, so the fitted style must be stored first. It stays in force for
  // later text.
  style_ = work;
  DrawText(at.x, at.y, label.c_str());
}

int CanvasObject::MeasureText(const char* text, int width) {
  if (renderer_ == nullptr || text == nullptr) return 0;
  TextStyle saved;
  renderer_->GetStyle(saved);
  // Measures under this canvas's style so that the height agrees with what DrawText will draw,
  // then restores the renderer's.
  renderer_->SetStyle(style_);
  const int h = renderer_->MeasureHeight(width, text);
  renderer_->SetStyle(saved);
  return h;
}

uint32_t CanvasObject::GetImageColorKey() { return RecordKey(); }

// Returns the colour with red in the low byte, as SetPixel takes it, without the alpha. A position
// outside gives 0, the same as black.
uint32_t CanvasObject::GetPixel(int x, int y) {
  if (!Inside(x, y)) return 0;
  const uint32_t p = pixels_[static_cast<size_t>(y) * BufferWidth() + x];
  return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

int CanvasObject::GetPixelAlpha(int x, int y) {
  if (!Inside(x, y)) return 0;
  return static_cast<int>(pixels_[static_cast<size_t>(y) * BufferWidth() + x] >> 24);
}

TextStyle* CanvasObject::GetTextStyle(TextStyle* out) {
  if (out != nullptr) *out = style_;
  return out;
}
