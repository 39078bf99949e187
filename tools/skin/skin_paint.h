// Drawing for the skin tool: one picture is a strip of frames, each frame a
// canvas of the engine (so text goes through the engine's own renderer and
// CJK font), painted with the shapes below and packed as a ".pps" container.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas_object.h"
#include "engine/font_render.h"

namespace skin {

// 0xRRGGBB colours of the skin, one palette for every pack.
namespace colour {
inline constexpr uint32_t kFelt = 0x1E6B3A;
inline constexpr uint32_t kFeltDark = 0x0F4526;
inline constexpr uint32_t kFeltLight = 0x3C9A5C;
inline constexpr uint32_t kIvory = 0xF5EBD0;
inline constexpr uint32_t kIvoryShade = 0xD9CBA6;
inline constexpr uint32_t kGold = 0xD4A93A;
inline constexpr uint32_t kGoldLight = 0xF2D27A;
inline constexpr uint32_t kGoldDark = 0x8C6A1C;
inline constexpr uint32_t kRed = 0xB22222;
inline constexpr uint32_t kInk = 0x3A2410;
inline constexpr uint32_t kGrey = 0x8A8A8A;
inline constexpr uint32_t kGreyDark = 0x5E5E5E;
}  // namespace colour

// The four looks of a state strip: normal, hover, pressed, disabled.
enum State { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

// One frame being drawn: ARGB pixels of an engine canvas.
class Frame {
 public:
  Frame(int w, int h, FontRender* renderer);
  int Width() const { return w_; }
  int Height() const { return h_; }
  uint32_t* Pixels() { return canvas_.GetPixels(); }
  FontRender* Renderer() const { return renderer_; }

  // rgb over the pixel with coverage 0..1.
  void Blend(int x, int y, uint32_t rgb, double coverage);
  // Rounded rectangle [x0, x1) x [y0, y1) with corner radius r, anti-aliased,
  // filled with a vertical gradient from top to bottom.
  void RoundRect(double x0, double y0, double x1, double y1, double r, uint32_t top, uint32_t bottom);
  // A frame line of width 1 inside the rounded rectangle's edge.
  void RoundFrame(double x0, double y0, double x1, double y1, double r, uint32_t rgb);
  void Disc(double cx, double cy, double r, uint32_t inner, uint32_t outer);
  // Filled triangle, anti-aliased by supersampling.
  void Triangle(double ax, double ay, double bx, double by, double cx, double cy, uint32_t rgb);
  void Line(double x0, double y0, double x1, double y1, double width, uint32_t rgb);
  // Centred GBK text with a one-pixel shadow when shadow is not negative.
  void Text(int cx, int cy, const char* text, int size, int weight, uint32_t rgb, int64_t shadow = -1);

 private:
  // Coverage of the rounded rectangle at a pixel, by 4 x 4 samples.
  double RoundCoverage(int x, int y, double x0, double y0, double x1, double y1, double r) const;

  CanvasObject canvas_;
  FontRender* renderer_;
  int w_, h_;
};

// Mixes a and b (0xRRGGBB) by t in 0..1.
uint32_t Mix(uint32_t a, uint32_t b, double t);

// A finished picture: frames stacked top-down, as the engine's records hold them.
struct Picture {
  std::string name;
  int width = 0;
  int height = 0;
  int frames = 0;
  int hotX = 0, hotY = 0;  // cut points of three-piece pictures (0: none)
  std::vector<uint32_t> pixels;
};

// The ".pps" container of a picture (best compression, alpha kept).
std::vector<uint8_t> EncodePicture(const Picture& p);

}  // namespace skin
