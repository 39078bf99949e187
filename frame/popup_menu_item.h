// CPopupMenuItem: one entry of the frame's pop-up menu. A text button drawn
// flat in the menu's colours, with an optional icon in the indent, an
// optional bold face, and an optional separator line under it that ends a
// group of entries.
#pragma once

#include <cstdint>

#include "engine/image_record.h"
#include "ui/text_button_object.h"

class CPopupMenuItem : public CTextButtonObject {
 public:
  static constexpr int kDefaultSeparatorMargin = 4;
  static constexpr uint32_t kDefaultNormal = 0xF0F0F0;
  static constexpr uint32_t kDefaultHover = 0xCBDADC;
  static constexpr uint32_t kDefaultUpperLine = 0xA0A0A0;
  static constexpr uint32_t kDefaultLowerLine = 0xFFFFFF;
  static constexpr int kDefaultIndent = 40;
  static constexpr int kLargestIcon = 24;

  CPopupMenuItem() = default;
  ~CPopupMenuItem() override = default;

  // 0 normal, 1 hover, 2 pressed, 3 disabled.
  void DrawState(int state) override;
  // Also the surface's text colour; redraws the normal look.
  void SetTextColour(uint32_t colour) override;

  virtual void SetIcon(ImageInfo icon) { icon_ = icon; }
  const ImageInfo& GetIcon() const { return icon_; }
  // Redraws the normal look.
  virtual void SetSeparator(int on);
  // Kept only when positive; the indent in force.
  virtual int SetIndent(int indent);
  virtual void SetBold(int on) { bold_ = on; }
  // A label taken from another player (a nickname) is drawn as typed: its
  // '#' and '<' never start mark-up.
  void SetPlainText(bool plain) { plain_ = plain; }
  bool IsPlainText() const { return plain_; }
  // A pressed colour of 0 inverts the picture instead.
  virtual void SetColours(uint32_t normal, uint32_t hover, uint32_t pressed);
  virtual void SetSeparatorColours(uint32_t upper, uint32_t lower);
  virtual void SetSeparatorMargin(int margin) { separatorMargin_ = margin; }
  // The icon's side: its height when 1..23, else 24.
  virtual int GetIconSize();

  CPopupMenuItem* GetNext() const { return next_; }
  void SetNext(CPopupMenuItem* next) { next_ = next; }
  int IsSeparator() const { return separator_; }
  int IsBold() const { return bold_; }
  int GetIndent() const { return indent_; }
  uint32_t GetNormalColour() const { return normal_; }
  uint32_t GetHoverColour() const { return hover_; }
  uint32_t GetPressedColour() const { return pressed_; }

 private:
  int separatorMargin_ = kDefaultSeparatorMargin;
  uint32_t textColour_ = 0;
  uint32_t normal_ = kDefaultNormal, hover_ = kDefaultHover, pressed_ = 0;
  uint32_t upperLine_ = kDefaultUpperLine, lowerLine_ = kDefaultLowerLine;
  CPopupMenuItem* next_ = nullptr;  // owned by the menu, as its engine child
  int separator_ = 0;
  ImageInfo icon_;
  int indent_ = kDefaultIndent;
  int bold_ = 0;
  bool plain_ = false;
};
