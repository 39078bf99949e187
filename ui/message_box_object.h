// CMessageBoxObject: the engine's message box. A draggable canvas with an OK
// ("确定") and a Cancel ("取消") text button and an optional countdown of
// whole seconds that answers Cancel when it runs out. It answers once: the
// first answer closes it, stops the countdown and fades it out.
#pragma once

#include <cstdint>

#include "ui/ui_object.h"

class CanvasObject;
class CTextButtonObject;

class CMessageBoxObject : public CUIObject {
 public:
  static constexpr int kMaxSeconds = 99;

  CMessageBoxObject() = default;
  ~CMessageBoxObject() override = default;

  int OnEvent(const EventRecord* rec) override;

  // Needs the box registered. A button exists only for a given record, a
  // countdown only for seconds above 0. The buttons are placed by the caller.
  virtual CanvasObject* Create(int width, int height, const EventRecord* ok, const EventRecord* cancel, int seconds);
  virtual CanvasObject* GetSurface() { return surface_; }
  virtual CTextButtonObject* GetOkButton() { return ok_; }
  virtual CTextButtonObject* GetCancelButton() { return cancel_; }
  virtual int GetExtra() { return extra_; }
  virtual CanvasObject* GetCountdownLabel() { return label_; }
  virtual void DrawCountdown();
  virtual void Close();

  int GetSecondsLeft() const { return secondsLeft_; }
  bool IsClosed() const { return closed_; }

 private:
  CTextButtonObject* MakeButton(const char* text, int code);
  void Answer(const EventRecord& e);

  CanvasObject* surface_ = nullptr;
  CTextButtonObject* ok_ = nullptr;
  CTextButtonObject* cancel_ = nullptr;
  int extra_ = 0;
  CanvasObject* label_ = nullptr;
  int secondsLeft_ = 0;
  EventRecord okEvent_;
  EventRecord cancelEvent_;
  uint64_t tick_ = 0;    // the pending countdown wait
  bool closed_ = false;  // answered: later answers and ticks do nothing
};
