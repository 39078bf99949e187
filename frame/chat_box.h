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
class CFacePanel;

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
  // The face panel: its button, its index, its grid, and the event its loss
  // of the focus sends to the box.
  static constexpr const char* kFaceButton = "系统栏表情按钮";
  static constexpr const char* kFaceIndex = "表情索引.text";
  static constexpr int kFaceColumns = 10, kFaceRows = 8, kFaceSize = 32, kFaceMargin = 2;
  static constexpr int kFaceButtonEvent = 80001000;
  static constexpr int kAboveBarMargin = 50;
  static constexpr double kFacePanelZ = 10000;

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
  // The face button's click: opens the face panel (made on first use) or
  // closes it.
  virtual void ToggleFacePanel();
  virtual void LoadFaceIndex();
  // Above the input bar, 50 pixels inside the side area's right edge.
  virtual void PlaceFacePanel();
  int OnEvent(const EventRecord* rec) override;

  CChatView* GetView() const { return view_; }
  CFacePanel* GetFacePanel() const { return faces_; }
  int BoxWidth() const { return width_; }
  int BoxHeight() const { return height_; }

 private:
  CanvasObject* body_ = nullptr;
  CChatView* view_ = nullptr;
  CFacePanel* faces_ = nullptr;
  int width_ = 100, height_ = 50;
};
