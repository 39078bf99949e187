// A handle on one frame of a decoded image (frame choice, timed animation,
// pixel queries), and the rotated-geometry helpers of the scene.
#pragma once

#include <cstdint>

#include "engine/blit.h"
#include "engine/image_record.h"
#include "engine/scene_object_types.h"

class ImageRefBase {
 public:
  virtual ~ImageRefBase() = default;
  virtual int IsSkipped() = 0;
  virtual int HitTestPixel(int x, int y) = 0;
  virtual int IsCurrent() { return 1; }
};

// Never owns its record: the paint module's cache or a canvas does.
class ImageRef : public ImageRefBase {
 public:
  int IsSkipped() override { return 0; }
  // The pixel at (x, y) of the descriptor's rectangle is not transparent.
  int HitTestPixel(int x, int y) override;
  // The record was not replaced since the descriptor was made; 0 without one.
  int IsCurrent() override;

  void SetImageInfo(const ImageInfo* info);
  ImageRecord* GetRecord() const { return info_.record; }
  void SetRecord(ImageRecord* record) { info_.record = record; }
  void MarkChanged();
  void ClearChanged();
  uint32_t GetImageColorKey() const;
  ImageInfo* GetImageInfo(ImageInfo* out) const;
  const ImageInfo& Info() const { return info_; }
  int GetSourceX() const { return info_.sourceX; }
  int GetSourceY() const { return info_.sourceY; }
  int GetWidth() const { return info_.width; }
  int GetHeight() const { return info_.height; }
  uint32_t GetFrameDuration(int frame) const;
  uint32_t GetTotalDuration() const;
  int GetFrame() const { return info_.frame; }
  uint32_t GetColorKey() const { return info_.colorKey; }
  int GetHotSpotX() const;
  int GetHotSpotY() const;
  // Frame pixels from the frame's top-left (the source position is not added).
  uint32_t GetPixelColor(int x, int y) const;  // COLORREF 0x00BBGGRR
  int GetPixelAlpha(int x, int y) const;
  int GetFrameCount() const;
  ResourceKey* GetKey(ResourceKey* out) const;
  uint32_t GetSerial() const { return info_.serial; }
  void SetSize(int w, int h);
  // n modulo the frame count; returns the new frame's duration.
  uint32_t SetFrame(int n);
  // The frame showing elapsed ms after the animation stood at startFrame.
  void AdvanceByTime(uint32_t elapsed, int startFrame);
  uint32_t NextFrame();
  void SetColorKey(uint32_t key) { info_.colorKey = key; }

  uint32_t LastCheckTime() const { return lastCheck_; }
  void SetLastCheckTime(uint32_t t) { lastCheck_ = t; }

 private:
  // Byte offset of frame pixel (x, y) of frame `frame`, or -1 when it lies
  // outside the frame or the buffer.
  int64_t PixelOffset(int x, int y, int frame, bool fromSource) const;

  uint32_t lastCheck_ = 0;
  ImageInfo info_;
};

// Where the blitter draws a geometry: its position floored to the pixel and
// moved by a whole-pixel offset (the view's), its size truncated.
BlitParams GetObjectBlitParams(const ObjectGeometry& g, int32_t offsetX = 0, int32_t offsetY = 0);
// The pixel rectangle that holds every pixel drawing the object can touch:
// the blitter's own bounds of GetObjectBlitParams, so that the rectangle
// marked for redrawing and the pixels drawn agree to the pixel.
ViewRect* GetObjectBounds(ViewRect* out, const ObjectGeometry* g);
ViewRect GetObjectBounds(const ObjectGeometry& g);
// x, y, width, height and angle exactly equal.
int IsSameGeometry(const ObjectGeometry* a, const ObjectGeometry* b);
// The rectangle may touch the object (errs towards yes for rotated objects:
// their whole drawn square counts).
int RectHitsObject(const ViewRect* rect, const ObjectGeometry* g);

struct ViewPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const ViewPoint&, const ViewPoint&) = default;
};
// (px, py) turned about (cx, cy) by angle degrees, counter-clockwise on the
// screen when forward, else back.
ViewPoint RotatePoint(int px, int py, int cx, int cy, double angle, bool forward = true);

double CrossProduct2(double ax, double ay, double bx, double by, double cx, double cy);
double DotProduct2(double ax, double ay, double bx, double by, double cx, double cy);
