/*
 * Paints one menu entry on its own canvas: the state's background and label first, then the
 * separator and the icon over them. Most setters only store a value for the next DrawState;
 * SetSeparator redraws at once, and SetTextColour also passes the colour to the base class.
 */
#include "frame/popup_menu_item.h"

#include "engine/canvas_object.h"

namespace {

constexpr const char* kFace = "宋体";
constexpr int kNormalWeight = 400, kBoldWeight = 600;
constexpr int kBoldSpacing = 1;
constexpr uint32_t kPressedText = 0xFFFFFF;
constexpr double kDisabledAlpha = 0.3;

}  // namespace

void CPopupMenuItem::DrawState(int state) {
  CanvasObject* c = GetSurface();
  if (c == nullptr) return;
  if (state < kNormal || state > kDisabled) {
    c->Update();
    return;
  }
  bool text = true;
  switch (state) {
    case kNormal:
      c->SetBackgroundColor(normal_);
      c->Clear();
      c->SetAlpha(1.0);
      c->SetTextColor(textColour_, 1.0);
      // Hover and pressed set neither spacing nor font, so they draw with what an earlier state
      // left on the canvas.
      c->SetSpacing(bold_ ? kBoldSpacing : 0, 0);
      c->SetFont(GetFontSize(), bold_ ? kBoldWeight : kNormalWeight, kFace);
      break;
    case kHover:
      c->SetBackgroundColor(hover_);
      c->Clear();
      c->SetAlpha(1.0);
      c->SetTextColor(textColour_, 1.0);
      break;
    case kPressed:
      c->SetAlpha(1.0);
      if (pressed_ != 0) {
        c->SetBackgroundColor(pressed_);
        c->Clear();
        c->SetTextColor(kPressedText, 1.0);
      } else {
        // No pressed colour: the picture on show, inverted.
        c->InvertRect(0, 0, c->GetPixelWidth(), c->GetPixelHeight());
        // The inverted picture already holds the label, so it is not drawn a second time.
        text = false;
      }
      break;
    default:
      c->Clear();
      c->SetFont(GetFontSize(), kNormalWeight, kFace);
      c->SetAlpha(kDisabledAlpha);
      c->SetTextColor(textColour_, 1.0);
      break;
  }
  const int width = c->GetPixelWidth(), height = c->GetPixelHeight();
  if (text) {
    // Centres the line by font size: height 24 and size 12 give 12 - 6 = 6.
    const int y = static_cast<int>(height / 2.0 - GetFontSize() / 2.0);
    if (plain_) c->DrawPlainText(indent_, y, Text().c_str());
    else c->DrawText(indent_, y, Text().c_str());
  }
  if (separator_) {
    // Lines take the canvas's text colour, so the label's is saved here and put back after both
    // are drawn.
    const uint32_t keep = c->GetTextColor();
    c->SetTextColor(upperLine_, 1.0);
    c->DrawLine(separatorMargin_, height - 2, width - separatorMargin_, height - 2);
    c->SetTextColor(lowerLine_, 1.0);
    c->DrawLine(separatorMargin_, height - 1, width - separatorMargin_, height - 1);
    c->SetTextColor(keep, 1.0);
  }
  if (icon_.record != nullptr && icon_.height > 0) {
    const int s = GetIconSize();
    // The icon is centred in the indent: indent 40 and side 16 put it at 12. One 30 high is scaled
    // down to 24.
    c->DrawImage(&icon_, (indent_ - s) / 2, static_cast<int>((height - s) / 2.0), s, s, 0, 1.0);
  }
  c->Update();
}

void CPopupMenuItem::SetTextColour(uint32_t colour) {
  textColour_ = colour;
  CTextButtonObject::SetTextColour(colour);
}

void CPopupMenuItem::SetSeparator(int on) {
  separator_ = on;
  DrawState(kNormal);
}

int CPopupMenuItem::SetIndent(int indent) {
  if (indent > 0) indent_ = indent;
  return indent_;
}

void CPopupMenuItem::SetColours(uint32_t normal, uint32_t hover, uint32_t pressed) {
  normal_ = normal;
  hover_ = hover;
  pressed_ = pressed;
}

void CPopupMenuItem::SetSeparatorColours(uint32_t upper, uint32_t lower) {
  upperLine_ = upper;
  lowerLine_ = lower;
}

int CPopupMenuItem::GetIconSize() {
  return icon_.height >= 1 && icon_.height < kLargestIcon ? icon_.height : kLargestIcon;
}
