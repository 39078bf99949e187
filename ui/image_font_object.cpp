/*
 * Turns text into glyph pictures on a canvas. AddGlyph and AddGlyphs fill a map from character
 * code to image, and MeasureText and DrawText both walk a text through CharAt to look those codes
 * up. SetText measures, sizes the body canvas, draws from its left edge and calls Anchor to place
 * it against the control's position. Create must run before SetText, which does nothing without a
 * canvas.
 */
#include "ui/image_font_object.h"

#include <cstring>

#include "engine/canvas_object.h"
#include "platform/text.h"

namespace {

constexpr uint32_t kKey = 0xFF00FF;

// The code of the character at text[i] and its length in bytes (0 at the end).
int CharAt(const char* text, size_t i, uint16_t* code) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead == 0) return 0;
  // Bytes B0 A1 give code 0xB0A1 and length 2. A lead byte with nothing after it counts as one
  // byte, so a walk never steps over the terminator.
  if (lead > 0x80 && text[i + 1] != 0) {
    *code = static_cast<uint16_t>(lead * 256 + static_cast<unsigned char>(text[i + 1]));
    return 2;
  }
  *code = lead;
  return 1;
}

}  // namespace

void CImageFontObject::Create(int cellWidth, int cellHeight, int flags) {
  cellWidth_ = cellWidth;
  cellHeight_ = cellHeight;
  flags_ = flags;
  surface_ = CreateCanvas(cellWidth, cellHeight, kKey);
  if (surface_ != nullptr) SetBody(surface_, LINK_FOLLOW_ALL);
}

const ImageInfo* CImageFontObject::FindGlyph(uint16_t code) const {
  const auto it = glyphs_.find(code);
  return it != glyphs_.end() ? &it->second : nullptr;
}

void CImageFontObject::AddGlyph(const char* character, const ImageInfo* glyph) {
  if (character == nullptr || character[0] == 0 || glyph == nullptr) return;
  const auto first = static_cast<unsigned char>(character[0]);
  const uint16_t code = character[1] != 0 ? static_cast<uint16_t>(first * 256 + static_cast<unsigned char>(character[1]))
                                          : first;
  glyphs_.emplace(code, *glyph);
}

void CImageFontObject::AddGlyphs(const char* characters, const char* imageName) {
  if (characters == nullptr) return;
  ImageInfo frame0;
  GetImageInfo(&frame0, imageName, 0);
  if (frame0.record == nullptr) return;
  const int frames = frame0.record->frameCount;
  const int W = frame0.width;
  size_t i = 0;
  // Stops at whichever runs out first, frames or characters; a two-byte character still uses up
  // one frame.
  for (int j = 0; j < frames && characters[i] != 0; ++j) {
    char one[3] = {characters[i], 0, 0};
    int width = W;
    if (static_cast<unsigned char>(characters[i]) > 0x80 && characters[i + 1] != 0) {
      one[1] = characters[i + 1];
      i += 2;
    } else {
      // In a fixed-width font a one-byte character takes half a frame: 8 pixels of a 16-pixel one.
      if (!(flags_ & FONT_PROPORTIONAL)) width = W / 2;
      i += 1;
    }
    ImageInfo glyph = frame0;
    glyph.frame = j;
    glyph.width = width;
    AddGlyph(one, &glyph);
  }
}

int CImageFontObject::MeasureText(const char* text) const {
  if (text == nullptr) return 0;
  const bool proportional = (flags_ & FONT_PROPORTIONAL) != 0;
  int width = 0;
  uint16_t code = 0;
  for (size_t i = 0; const int n = CharAt(text, i, &code); i += static_cast<size_t>(n)) {
    // Spacing goes between characters, not after the last. In a fixed font with cell width 16 and
    // spacing 2, a one-byte then a two-byte character measure 8 + 1 + 16 = 25.
    const bool more = text[i + static_cast<size_t>(n)] != 0;
    const ImageInfo* glyph = FindGlyph(code);
    if (proportional) {
      width += glyph != nullptr ? glyph->width : (n == 2 ? cellWidth_ : cellWidth_ / 2);
      if (more) width += spacing_;
    } else {
      width += n == 2 ? cellWidth_ : cellWidth_ / 2;
      if (more) width += n == 2 ? spacing_ : spacing_ / 2;
    }
  }
  return width;
}

void CImageFontObject::SetText(const char* text) {
  if (surface_ == nullptr) return;
  const int w = MeasureText(text);
  // An empty text keeps a one-pixel canvas: a buffer is never zero wide.
  const int pw = w > 0 ? w : 1, ph = cellHeight_ > 0 ? cellHeight_ : 1;
  surface_->ResizeBuffer(pw, ph);
  surface_->SetSize(w, cellHeight_);
  surface_->Clear();
  // The left flag is passed whatever flags_ holds, since the text has to start at the canvas's own
  // left edge; Anchor applies flags_ afterwards.
  DrawText(surface_, 0, 0, text, FONT_ANCHOR_LEFT);
  Anchor();
}

void CImageFontObject::DrawText(CanvasObject* canvas, double x, double y, const char* text, int flags) {
  if (canvas == nullptr || text == nullptr) return;
  if (!(flags & FONT_ANCHOR_LEFT)) {
    const int n = static_cast<int>(std::strlen(text));
    // The shift counts bytes and ignores glyph widths. With cell width 16, no spacing and four
    // one-byte characters, the quarter form moves 4 * 16 / 4 = 16 pixels left, half of the 32 they
    // fill in a fixed font.
    x -= (flags & FONT_QUARTER_CENTRE) ? n * (cellWidth_ + spacing_) / 4 : n * (cellWidth_ + spacing_) / 2;
  }
  const bool proportional = (flags_ & FONT_PROPORTIONAL) != 0;
  uint16_t code = 0;
  for (size_t i = 0; const int n = CharAt(text, i, &code); i += static_cast<size_t>(n)) {
    const ImageInfo* glyph = FindGlyph(code);
    if (proportional) {
      if (glyph != nullptr) {
        // Centres the glyph's height in the cell: a 12-pixel glyph in a 20-pixel cell starts 4
        // below y.
        canvas->DrawImage(glyph, static_cast<int>(x), static_cast<int>(y + cellHeight_ / 2 - glyph->height / 2),
                          glyph->width, glyph->height, 0, 1.0);
        x += spacing_ + glyph->width;
      } else {
        x += n == 2 ? spacing_ + cellWidth_ : spacing_ / 2 + cellWidth_ / 2;
      }
    } else {
      const int w = n == 2 ? cellWidth_ : cellWidth_ / 2;
      if (glyph != nullptr) canvas->DrawImage(glyph, static_cast<int>(x), static_cast<int>(y), w, cellHeight_, 0, 1.0);
      x += n == 2 ? spacing_ + cellWidth_ : spacing_ / 2 + cellWidth_ / 2;
    }
  }
  canvas->Update();
}

void CImageFontObject::Anchor() {
  if (surface_ == nullptr) return;
  const double X = SceneObject::GetX(), Y = SceneObject::GetY();
  const double w = surface_->GetWidth();
  // MoveTo takes the canvas centre, so a left anchor at X = 100 with width 40 puts the centre at
  // 120.
  if (flags_ & FONT_ANCHOR_LEFT) surface_->MoveTo(X + w / 2, Y);
  else if (flags_ & FONT_ANCHOR_RIGHT) surface_->MoveTo(X - w / 2, Y);
  else surface_->MoveTo(X, Y);
  surface_->Update();
}

void CImageFontObject::MoveBy(double dx, double dy) {
  SceneObject::MoveBy(dx, dy);
  Anchor();
}
