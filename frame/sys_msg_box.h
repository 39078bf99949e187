// CSysMsgBox: the frame's skinned, draggable message box. A text with an OK
// button, optionally a Cancel button, a close button in the title bar, an
// optional face picture left of the text, an optional countdown that
// answers by itself, and an optional web link that OK opens. It answers only
// by sending one of the two records its creator handed in, exactly once,
// and then removes itself. Enter answers OK and Escape closes (Cancel in a
// two-button box, OK in a one-button box), as the close button does.
#pragma once

#include <cstdint>
#include <string>

#include "frame/skin_panel.h"

class CButtonObject;
class SpriteObject;

// MsgBoxFlag bits.
enum MsgBoxFlag : int {
  MSGBOX_TWO_BUTTONS = 0x1,
  MSGBOX_TIMEOUT_CANCELS = 0x4,
  MSGBOX_FACE = 0x10,
  MSGBOX_FACE_ANIMATED = 0x20,
};

// The codes a box sends to itself.
enum MsgBoxCode : int {
  MSGBOX_TICK = 80000001,
  MSGBOX_OK = 80000002,
  MSGBOX_CANCEL = 80000003,
  MSGBOX_KEY = 80000004,
};

class CSysMsgBox : public CSkinPanel {
 public:
  // Pictures of the box.
  static constexpr const char* kOkImage = "系统信息框_确定";
  static constexpr const char* kCancelImage = "系统信息框_取消";
  static constexpr const char* kCloseImage = "系统信息框_关闭";
  static constexpr const char* kTemplate = "系统信息框模板";
  static constexpr const char* kFaceBack = "系统通知框_头像背景";

  CSysMsgBox() = default;
  ~CSysMsgBox() override = default;

  int OnEvent(const EventRecord* rec) override;

  // Builds the whole box; null events send nothing, null images take the
  // box's own, seconds of 0 or less mean no countdown.
  virtual void Setup(const char* text, const EventRecord* ok, const EventRecord* cancel, int seconds, int flags,
                     const char* face, const char* okImage, const char* cancelImage);
  virtual void CreateButtons(const EventRecord* ok, const EventRecord* cancel, const char* okImage,
                             const char* cancelImage);
  virtual CButtonObject* CreateOkButton(const char* image);
  virtual CButtonObject* CreateCancelButton(const char* image);
  virtual void CreateCloseButton();
  virtual void StartCountdown(int seconds);
  virtual void CreateFace(const char* face);
  // A hook that may set the text area itself (non-zero) instead of the
  // default rule.
  virtual int MeasureText(CanvasObject* canvas, const char* text, int fs);
  virtual void DrawText(CanvasObject* canvas, const char* text);
  virtual int GetButtonHeight();
  virtual int GetTextHeight() { return textHeight_; }
  virtual int GetTextWidth() { return textWidth_; }
  virtual int GetLineChars() { return 17; }
  virtual int GetMinLines() { return 4; }
  virtual int GetFaceWidth();
  virtual int GetFontSize();
  virtual int GetMargin() { return GetFontSize() * 3 / 2; }
  virtual int GetSpacing() { return GetFontSize(); }
  virtual const char* GetTemplateName() { return kTemplate; }
  virtual std::string GetBoxTitle();
  virtual void OnCountdownTick();
  virtual void OnOk();
  virtual void OnCancel();
  virtual void SetLink(const char* address, int sign);

  int GetCountdown() const { return countdown_; }
  int GetFlags() const { return flags_; }
  CButtonObject* GetOkButton() const { return ok_; }
  CButtonObject* GetCancelButton() const { return cancel_; }
  CButtonObject* GetCloseButton() const { return close_; }
  CanvasObject* GetTextCanvas() const { return text_; }
  CanvasObject* GetCountdownLabel() const { return label_; }
  SpriteObject* GetFace() const { return face_; }
  bool IsAnswered() const { return answered_; }

 protected:
  void DrawTitleText(CanvasObject* surface) override;
  // Cancels the box's timed actions, sends the event and removes the box;
  // only the first answer does anything.
  void Answer(const EventRecord& e);
  const EventRecord& OkEvent() const { return okEvent_; }
  // A button of a picture whose click sends code to the box.
  CButtonObject* MakeButton(const char* image, int code);
  CanvasObject* text_ = nullptr;
  int textWidth_ = 0;
  int textHeight_ = 0;
  int countdown_ = 0;

 private:
  void DrawCountdownNumber();

  CanvasObject* label_ = nullptr;
  CButtonObject* ok_ = nullptr;
  CButtonObject* cancel_ = nullptr;
  CButtonObject* close_ = nullptr;
  SpriteObject* face_ = nullptr;
  int flags_ = 0;
  EventRecord okEvent_;
  EventRecord cancelEvent_;
  std::string link_;
  int linkSigned_ = 0;
  bool answered_ = false;
};
