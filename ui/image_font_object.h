// CImageFontObject: text drawn from a bitmap font. Every character (one byte
// or a two-byte GBK character) maps to one frame of a picture; the text is
// laid out with fixed or proportional widths and anchored left, centred or
// right on the control's own position.
#pragma once

#include <cstdint>
#include <map>

#include "engine/image_record.h"
#include "ui/ui_object.h"

class CanvasObject;

// Flags of an image font.
enum ImageFontFlag : int {
  FONT_ANCHOR_LEFT = 0x1,    // the text's left edge at the control's x
  FONT_QUARTER_CENTRE = 0x2, // DrawText: centre by a quarter advance per byte
  FONT_ANCHOR_RIGHT = 0x4,   // its right edge there (neither: centred)
  FONT_SUFFIX = 0x8,         // image numbers: draw the suffix
  FONT_PROPORTIONAL = 0x10,
};

class CImageFontObject : public CUIObject {
 public:
  CImageFontObject() = default;
  ~CImageFontObject() override = default;

  void MoveBy(double dx, double dy) override;

  // Needs the control registered.
  virtual void Create(int cellWidth, int cellHeight, int flags);
  // A character that has a glyph keeps its first one.
  virtual void AddGlyph(const char* character, const ImageInfo* glyph);
  // The j-th character takes frame j of the picture; nothing for a missing picture.
  virtual void AddGlyphs(const char* characters, const char* imageName);
  // Measures, resizes the canvas, draws and anchors.
  virtual void SetText(const char* text);
  // Draws into any canvas; flags FONT_ANCHOR_LEFT (from x) or centred about x.
  virtual void DrawText(CanvasObject* canvas, double x, double y, const char* text, int flags);
  virtual void Anchor();
  virtual void SetSpacing(int pixels) { spacing_ = pixels; }
  // A font that switches its picture drops its glyphs and takes a new cell.
  void ClearGlyphs() { glyphs_.clear(); }
  void SetCellSize(int width, int height) { cellWidth_ = width, cellHeight_ = height; }
  CanvasObject* GetSurface() const { return surface_; }

  // The width SetText gives a text.
  int MeasureText(const char* text) const;
  int GetFontFlags() const { return flags_; }
  int GetCellWidth() const { return cellWidth_; }
  int GetCellHeight() const { return cellHeight_; }
  size_t GlyphCount() const { return glyphs_.size(); }
  const ImageInfo* FindGlyph(uint16_t code) const;

 protected:
  int flags_ = 0;

 private:
  CanvasObject* surface_ = nullptr;
  std::map<uint16_t, ImageInfo> glyphs_;
  int cellWidth_ = 0;
  int cellHeight_ = 0;
  int spacing_ = 0;
};
