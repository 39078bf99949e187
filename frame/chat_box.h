// CChatBox ("ChatBox"): the chat and system lines of the side bar in a chat
// view over a skinned background. Lines from other players arrive as their
// records and are read within the record's length (a text without its zero
// ends at the record's end), then escaped into the chat mark-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/side_bar_chat.h"
#include "ui/ui_object.h"

class CanvasObject;
class CChatView;

class CChatBox : public CUIObject {
 public:
  static constexpr const char* kName = "ChatBox";
  static constexpr const char* kTopImage = "SystemChatBox1";
  static constexpr const char* kMiddleImage = "SystemChatBox2";
  static constexpr uint32_t kViewStyle = 0x40F;
  static constexpr int kViewValue = 0x200;
  static constexpr uint32_t kTransparent = 0xFF00FF;
  static constexpr int kSizeCap = 30, kNoticeSizeCap = 3000, kAfterNoticeCap = 300;
  static constexpr int kFontSize = 12, kLineSpacing = 5;
  static constexpr int kMarginX = 0, kMarginY = 3, kViewInsetW = 12, kViewInsetH = 7;
  // Table chat record: sender at 0, the text from byte 48.
  static constexpr size_t kChatTextAt = 48;

  int OnCreate() override;
  // The box's size; lays the view and the background out again.
  void SetBoxSize(int width, int height);
  virtual void DrawBackground();
  virtual void Clear();
  // A line of our own mark-up (system texts).
  virtual void AppendText(const char* text);
  // A downloaded notice: larger sizes allowed, links on while it is added.
  virtual void AppendNotice(const char* text);
  // A table chat record from a peer; false for a record too short to hold a
  // sender.
  bool AppendTableChat(const uint8_t* record, size_t length, const ChatSender& from, const ChatColours& colours);

  CChatView* GetView() const { return view_; }
  int BoxWidth() const { return width_; }
  int BoxHeight() const { return height_; }

 private:
  CanvasObject* body_ = nullptr;
  CChatView* view_ = nullptr;
  int width_ = 100, height_ = 50;
};
