// CSkinPanel: the nine-part framed panel. One frame picture, cut into
// corners, edges and a window by its transparency, is stretched around a
// content area of any size, with a title on the top edge and an optional
// back picture inside. The frame's message boxes derive from it.
#pragma once

#include <array>
#include <string>

#include "engine/image_record.h"
#include "ui/ui_object.h"

class CanvasObject;

// A rectangle of the panel's cuts: left, top, right, bottom.
struct PanelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  friend bool operator==(const PanelRect&, const PanelRect&) = default;
};

// The nine slices, in this order.
enum PanelSlice { kSliceTL, kSliceT, kSliceTR, kSliceL, kSliceC, kSliceR, kSliceBL, kSliceB, kSliceBR, kSliceCount };

// Cuts a frame rectangle (x0, y0, w, h) into the nine source slices from the
// alpha it gives (nonzero: opaque). A column without a transparent run cuts
// on the centre lines.
template <typename Alpha>
std::array<PanelRect, kSliceCount> CutPanelFrame(int x0, int y0, int w, int h, Alpha alpha);

class CSkinPanel : public CUIObject {
 public:
  static constexpr uint32_t kKeyColour = 0xFF00FF;

  CSkinPanel() = default;
  ~CSkinPanel() override = default;

  virtual void CreateWithBack(const ImageInfo* frame, const ImageInfo* back, int contentWidth, int contentHeight);
  virtual void Create(const ImageInfo* frame, uint32_t keyColour, int contentWidth, int contentHeight);
  virtual void SetTitle(const char* text);
  virtual void SetFrameImage(const ImageInfo* frame);
  virtual void SetSize(int contentWidth, int contentHeight);
  void Resize(double w, double h) override { SetSize(static_cast<int>(w), static_cast<int>(h)); }
  virtual void DrawTitle();
  virtual void Layout();

  void SetContent(SceneObject* content);
  PanelRect GetContentRect() const { return dest_[kSliceC]; }
  CanvasObject* GetContent();
  CanvasObject* GetBackground() const { return background_; }
  CanvasObject* GetTitleSurface() const { return title_; }
  const std::array<PanelRect, kSliceCount>& SourceSlices() const { return source_; }
  const std::string& GetTitle() const { return titleText_; }

 protected:
  // Every box draws its title this way (font, place); boxes change it.
  virtual void DrawTitleText(CanvasObject* surface);

 private:
  void Build(const ImageInfo* frame, const ImageInfo* back, uint32_t key, int contentWidth, int contentHeight);

  std::string titleText_;
  ImageInfo frame_;
  ImageInfo back_;
  bool hasBack_ = false;
  uint32_t key_ = kKeyColour;
  CanvasObject* title_ = nullptr;
  CanvasObject* background_ = nullptr;
  SceneObject* content_ = nullptr;
  std::array<PanelRect, kSliceCount> source_{};
  std::array<PanelRect, kSliceCount> dest_{};
  int width_ = 0, height_ = 0;
};

template <typename Alpha>
std::array<PanelRect, kSliceCount> CutPanelFrame(int x0, int y0, int w, int h, Alpha alpha) {
  const int cx = x0 + w / 2;
  int t = y0 + h;
  for (int y = y0; y < y0 + h; ++y)
    if (alpha(cx, y)) { t = y; break; }
  int b = t + 1;
  for (int y = y0 + h - 1; y > t; --y)
    if (alpha(cx, y)) { b = y + 1; break; }
  int wy = -1;
  for (int y = t; y < b; ++y)
    if (!alpha(cx, y)) { wy = y; break; }
  if (wy < 0) wy = y0 + h / 2;
  int left = cx;
  while (left > x0 && !alpha(left - 1, wy)) --left;
  int right = cx;
  while (right < x0 + w && !alpha(right, wy)) ++right;
  int top = wy;
  while (top > y0 && !alpha(cx, top - 1)) --top;
  int bottom = wy;
  while (bottom < y0 + h && !alpha(cx, bottom)) ++bottom;
  const int xs[4] = {x0, left, right, x0 + w}, ys[4] = {y0, top, bottom, y0 + h};
  std::array<PanelRect, kSliceCount> out{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[static_cast<size_t>(r * 3 + c)] = PanelRect{xs[c], ys[r], xs[c + 1], ys[r + 1]};
  return out;
}

// How the parts of a panel, box or board hang on it: they follow it in
// everything but size, since the engine hands a parent's new size to its
// size-linked children as theirs, and a panel is resized when it is laid
// out again.
inline constexpr uint32_t kPartLink = LINK_FOLLOW_ALL & ~(LINK_SIZE | LINK_SCALE);
