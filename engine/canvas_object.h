// CanvasObject: a scene object with its own 32-bit pixel buffer, described to
// the engine as a private image record. It draws pixels, lines, rectangles,
// borders, tints, pictures (through the blitter) and text (through the shared
// text renderer) straight into that buffer; the owner redraws it when its
// content changes.
#pragma once

#include <cstdint>

#include "engine/font_render.h"
#include "engine/image_ref.h"
#include "engine/scene_object.h"

class CanvasObject : public SceneObject {
 public:
  // Colours are COLORREF (0x00BBGGRR); pixels 0xAARRGGBB.
  static constexpr uint32_t kDefaultKey = IMAGE_BLEND_KEY;
  // The largest side a canvas buffer may have (the record keeps 16-bit sizes).
  static constexpr int kMaxSide = 65535;

  CanvasObject();
  // A registered canvas hands its record to the paint module for release;
  // otherwise it frees the record itself.
  ~CanvasObject() override;

  int GetObjectType() override { return OBJECT_CANVAS; }
  ImageRef* GetImageRef() override { return &image_; }

  // The renderer is lent, not owned. Sizes are cut to 0..kMaxSide.
  virtual void Create(int w, int h, uint32_t background, FontRender* renderer);
  // The pixel a colour becomes: transparent when it equals the key.
  virtual uint32_t ToPixel(uint32_t colour, uint32_t key);
  virtual void ClearRect(int left, int top, int right, int bottom);
  virtual void Clear();
  virtual void SetPixel(int x, int y, uint32_t colour);
  virtual void SetPixelAlpha(int x, int y, double alpha);
  virtual void DrawBorder(uint32_t colour, int thickness);
  virtual void DrawDottedBorder(uint32_t colour);
  // Lines and rectangles are drawn in the text colour.
  virtual void DrawLine(int x0, int y0, int x1, int y1);
  virtual void DrawRect(int x0, int y0, int x1, int y1, bool filled);
  virtual void DrawDottedRect(int x0, int y0, int x1, int y1);
  // w or h 0: the canvas's; negative: the picture's. The whole source
  // rectangle is scaled to w x h and turned about the box's centre.
  virtual void DrawImage(const ImageInfo* info, int x, int y, int w, int h, double angle, double alpha);
  virtual void DrawThreeSliceV(const ImageInfo* top, const ImageInfo* middle, const ImageInfo* bottom);
  // One picture cut by its hot spot into caps and a stretched middle.
  virtual void DrawSlicedV(ImageInfo info);
  virtual void DrawSlicedH(ImageInfo info);
  virtual void InvertRect(int x0, int y0, int x1, int y1);
  virtual void FitHeightToText(const char* text, int width);
  // Nearest-neighbour resample of the buffer; the object's size is kept.
  virtual void ResizeBuffer(int w, int h);
  virtual void ApplyColorKey();
  virtual void Tint(uint32_t colour, double amount);
  // Clears the alpha of every pixel where the mask (drawn from its top-left)
  // is transparent or absent.
  virtual void ApplyMask(const ImageInfo* mask);
  virtual void Darken();
  virtual void SetBackgroundColor(uint32_t colour) { background_ = colour; }
  virtual void SetColorKey(uint32_t key) { image_.SetColorKey(key); }
  virtual void SetImageColorKey(uint32_t colour);
  virtual void SetTextColor(uint32_t colour, double alpha);
  virtual void SetFont(int size, int weight, const char* face);
  // A negative value keeps the current one.
  virtual void SetSpacing(int pitch, int rowSpace);
  virtual void SetItalic(int on) { style_.italic = on; }
  virtual void SetUnderline(int on) { style_.underline = on; }
  virtual void SetMargins(int left, int right);
  virtual void SetTextStyle(const TextStyle* style);
  // Text in the renderer's tag language: for the program's own texts only.
  virtual void DrawText(int x, int y, const char* text);
  virtual void DrawTextCentred(int cx, int cy, const char* text);
  // Centred wrapped lines from y down; the last line that fits ends in "..."
  // when text remains.
  virtual void DrawTextBlock(const char* text, int y);
  virtual void DrawFittedLabel(const char* text, int fixedSize, int padX, int padY);
  virtual uint32_t GetTextColor() { return style_.colour; }
  virtual int MeasureText(const char* text, int width);
  virtual uint32_t GetImageColorKey();
  virtual uint32_t GetBackgroundColor() { return background_; }
  virtual uint32_t GetColorKey() { return image_.GetColorKey(); }
  // COLORREF of the pixel; 0 outside.
  virtual uint32_t GetPixel(int x, int y);
  virtual int GetPixelAlpha(int x, int y);
  virtual int GetPixelWidth() { return image_.GetWidth(); }
  virtual int GetPixelHeight() { return image_.GetHeight(); }
  virtual ImageInfo* GetImageInfo(ImageInfo* out) { return image_.GetImageInfo(out); }
  virtual uint32_t* GetPixels() { return pixels_; }
  virtual TextStyle* GetTextStyle(TextStyle* out);

  // Text from outside (player names, chat): every byte is text, tags are not
  // interpreted, so such text can never change the style or run a script.
  void DrawPlainText(int x, int y, const char* text);
  void DrawPlainTextCentred(int cx, int cy, const char* text);

  const TextStyle& Style() const { return style_; }
  FontRender* GetRenderer() const { return renderer_; }

 private:
  // The buffer's size as the record holds it.
  int BufferWidth() const;
  int BufferHeight() const;
  bool Inside(int x, int y) const;
  uint32_t RecordKey() const;
  // The buffer sides after normalising and cutting a rectangle to the canvas;
  // false when nothing of it is left.
  bool CutRect(int x0, int y0, int x1, int y1, int& left, int& top, int& right, int& bottom) const;
  void MarkChanged() { image_.MarkChanged(); }
  // One picture in three pieces along the height or the width.
  void DrawSliced(const ImageInfo& info, bool vertical);
  // The width DrawTextCentred gives a text in the canvas's style.
  int CentredWidth(const char* text) const;
  // Runs a renderer call with the canvas's style under the renderer's lock.
  void DrawWithStyle(int x, int y, const char* text, bool tags);
  // The record and the descriptor for a w x h buffer (the buffer itself is set).
  void DescribeBuffer(int w, int h);
  void ReleaseRecord();

  ImageRef image_;
  uint32_t* pixels_ = nullptr;  // std::malloc'd; the record owns it once described
  TextStyle style_;
  FontRender* renderer_ = nullptr;
  uint32_t background_ = kDefaultKey;
  ImageRecord* record_ = nullptr;  // new'd; freed by the paint module or by the canvas
};
