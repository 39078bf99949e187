/*
 * Turns the value into text, keeps it for GetShown and passes it to the base, and rebuilds the
 * glyph set when the digit picture changes.
 */
#include "frame/digit_number.h"

#include "engine/canvas_object.h"
#include "session/format_text.h"

void CDigitNumber::Redraw() {
  const int v = GetValue();
  // The suffix wins over padding: with both on, 5 shows as 5 and the suffix, not as 05.
  if ((GetFontFlags() & FONT_SUFFIX) && !GetSuffix().empty()) shown_ = FormatText("%d%s", v, GetSuffix().c_str());
  // Only single digits are padded: a negative value keeps its sign first.
  else if (zeroPad_ && v >= 0 && v <= 9) shown_ = FormatText("0%d", v);
  else shown_ = FormatText("%d", v);
  SetText(shown_.c_str());
}

void CDigitNumber::SetDigitImage(const char* name) {
  ImageInfo first;
  GetImageInfo(&first, name, 0);
  SetCellSize(first.width * 2, first.height);
  if (CanvasObject* c = GetSurface()) {
    c->Create(first.width * 2, first.height, c->GetBackgroundColor(), c->GetRenderer());
    c->SetSize(first.width * 2, first.height);
    c->Clear();
  }
  ClearGlyphs();
  for (int d = 0; d <= 9; ++d) {
    const char digit[2] = {static_cast<char>('0' + d), 0};
    ImageInfo glyph;
    GetImageInfo(&glyph, name, d);
    // Frame d holds digit d; a missing frame leaves that digit without a glyph.
    if (glyph.record) AddGlyph(digit, &glyph);
  }
  Redraw();
}
