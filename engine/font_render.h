// The engine's text renderer: GBK text laid out on a fixed cell grid (half
// width for one-byte characters, full width for two-byte ones), with its own
// tag language for colour, size, face, weight, spacing, margins and breaks,
// blended into 32-bit ARGB buffers.
#pragma once

#include <cstdint>
#include <memory>
#include <semaphore>
#include <string>
#include <vector>

namespace platform {
class FontRasterizer;
}

// The style a canvas keeps and hands to the renderer.
struct TextStyle {
  char face[32] = {};      // GBK face name; empty = the default Chinese face
  uint32_t colour = 0;     // COLORREF 0x00BBGGRR
  int32_t size = 12;       // em height in pixels, at most 300
  int32_t wideAdvance = 12;
  int32_t weight = 400;    // 700 = bold
  int32_t pitch = 0;       // extra pixels before each character but a line's first
  int32_t rowSpace = 0;    // extra pixels between lines
  int32_t leftMargin = 0;  // x of every line after a break
  int32_t rightMargin = 0; // pixels kept free at the right
  int32_t wrap = 1;
  int32_t underline = 0;
  int32_t italic = 0;
  int32_t alpha = 255;     // 255 = coverage as it is, else scaled by alpha / 256
};

class FontRender {
 public:
  static constexpr int kMaxSize = 300;

  FontRender();
  ~FontRender();
  FontRender(const FontRender&) = delete;
  FontRender& operator=(const FontRender&) = delete;

  // Resets the style and opens the glyph source; false (after an error-log
  // line) when no font can be used, and nothing is drawn from then on.
  bool Create();
  void Destroy();

  void SetFont(int size, int weight, const char* face, int italic, int underline);
  void SetSize(int size);
  void SetColor(uint32_t colour);
  void SetStyle(const TextStyle& style);
  void GetStyle(TextStyle& out) const { out = style_; }
  const TextStyle& Style() const { return style_; }

  void Lock() { lock_.acquire(); }
  void Unlock() { lock_.release(); }

  // Lays the text out from (x, y) and draws it into a width x height buffer of
  // 0xAARRGGBB pixels. Tags are interpreted.
  void DrawText(uint32_t* pixels, int width, int height, int x, int y, const char* text);
  // The same with every byte taken as text: for player names, chat and other
  // text from outside, which must not change the style.
  void DrawPlainText(uint32_t* pixels, int width, int height, int x, int y, const char* text);
  // The height DrawText would need at this width.
  int MeasureHeight(int width, const char* text);
  // The bottom of the last line of the latest draw.
  int ResultHeight() const { return resultHeight_; }

  // Applies a tag's text (between '<' and '>'); non-zero when recognised.
  int ParseTag(const char* text, int length);
  int ApplyTagAttribute(const std::string& key, const std::string& value);

  const std::vector<std::string>& ScriptTags() const { return scripts_; }
  int HalfAdvance() const { return halfAdvance_; }
  // The pen's x after the latest call: where the next character would go.
  int PenX() const { return penX_; }

 private:
  void UpdateAdvances();
  void Layout(uint32_t* pixels, int width, int height, int x, int y, const char* text, bool measuring, bool tags);
  void DrawChar(const char* ch, int count);
  // Starts the next pass or line; false when the call must end there.
  bool NewLine();
  void RestartLine();

  std::unique_ptr<platform::FontRasterizer> fonts_;
  bool created_ = false;
  bool fontSet_ = false;
  int halfAdvance_ = 6;
  TextStyle style_;
  TextStyle start_;
  // The colour an end-colour tag goes back to: the one before the latest
  // colour tag, else the start colour. Kept apart from the start style so
  // that an early end restores the colour the call began with.
  uint32_t previousColour_ = 0;
  uint8_t red_ = 0, green_ = 0, blue_ = 0;
  std::binary_semaphore lock_{1};
  std::vector<std::string> scripts_;
  int scriptIndex_ = -1;

  // Layout state of the call in progress.
  uint32_t* target_ = nullptr;
  int width_ = 0, height_ = 0;
  int penX_ = 0, lineTop_ = 0, lineHeight_ = 1, lineBottom_ = 1;
  size_t index_ = 0, lineStartIndex_ = 0;
  int lineStartX_ = 0;
  TextStyle lineStartStyle_;
  bool drawing_ = false, measuring_ = false;
  int resultHeight_ = 0;
};

// Fits a short label into a W x H box: writes size, pitch, rowSpace and
// leftMargin into the style, may shorten the label, and returns the x and y
// offsets of the text. Zero paddings and size mean "derive them".
struct LabelOffset {
  int x = 0;
  int y = 0;
};
LabelOffset FitLabelText(int W, int H, std::string& label, TextStyle& style, int padX, int padY, int fixedSize);
