/*
 * Paints the entry's canvas for each button state; an unknown state draws nothing but still
 * updates the canvas. Normal, hover and disabled redraw the text on a cleared canvas, while
 * pressed works on the pixels already there.
 */
#include "ui/menu_item_object.h"

#include "engine/canvas_object.h"

namespace {

constexpr const char* kFace = "宋体";
constexpr int kNormalWeight = 400;
constexpr int kBoldWeight = 700;
constexpr uint32_t kHoverTint = 0xFF0000;  // blue, as COLORREF
constexpr double kHoverTintAmount = 0.2;
constexpr uint32_t kHoverBorder = 0xBB5B6C;
constexpr double kDisabledAlpha = 0.3;

}  // namespace

void CMenuItemObject::DrawState(int state) {
  CanvasObject* c = GetSurface();
  if (c == nullptr) return;
  const int cx = static_cast<int>(c->GetWidth() / 2), cy = static_cast<int>(c->GetHeight() / 2);
  const char* text = Text().c_str();
  switch (state) {
    case kNormal:
      c->Clear();
      c->SetAlpha(1.0);
      c->SetFont(GetFontSize(), kNormalWeight, kFace);
      c->DrawTextCentred(cx, cy, text);
      break;
    case kHover:
      c->SetFont(GetFontSize(), kBoldWeight, kFace);
      c->Clear();
      c->SetAlpha(1.0);
      c->DrawTextCentred(cx, cy, text);
      // Tint follows the text and so colours it too; the border comes last and keeps its own
      // colour.
      c->Tint(kHoverTint, kHoverTintAmount);
      c->DrawBorder(kHoverBorder, 1);
      break;
    case kPressed:
      c->SetAlpha(1.0);
      // Inverts the picture of the state before, so one must have been drawn.
      c->InvertRect(0, 0, c->GetPixelWidth(), c->GetPixelHeight());
      break;
    case kDisabled:
      c->Clear();
      c->SetFont(GetFontSize(), kNormalWeight, kFace);
      c->SetAlpha(kDisabledAlpha);
      c->DrawTextCentred(cx, cy, text);
      break;
    default:
      break;
  }
  c->Update();
}
