// CTextButtonObject: a button drawn on a canvas from a text, a border colour
// and state tints (normal, hover, pressed, disabled). No sounds, no Enter key,
// no fire-on-press. Menu items derive from it.
#pragma once

#include <cstdint>
#include <string>

#include "ui/ui_object.h"

class CanvasObject;

class CTextButtonObject : public CUIObject {
 public:
  enum State { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

  CTextButtonObject() = default;
  ~CTextButtonObject() override = default;

  int OnEvent(const EventRecord* rec) override;

  // Needs the button registered; a font size of 0 lets the label fitting
  // choose. Returns the canvas.
  virtual CanvasObject* Create(const char* text, int width, int height, int fontSize, uint32_t keyColour,
                               uint32_t borderColour, const EventRecord* click);
  virtual CanvasObject* GetSurface() { return surface_; }
  virtual void OnMouseEnter();
  virtual void OnMouseLeave();
  virtual void OnMouseDown();
  virtual void OnClick();
  // States above 3 only update.
  virtual void DrawState(int state);
  virtual void SetClickEvent(const EventRecord* e);
  virtual int HitTestSurface(int x, int y);
  virtual void SetTextColour(uint32_t colour);
  virtual std::string GetText() { return text_; }
  virtual void SetText(const char* text);
  virtual int UsesHandCursor() { return handCursor_; }
  virtual void SetUseHandCursor(int on) { handCursor_ = on; }
  virtual void ShowHandCursor() { RequestCursor(true); }
  virtual void ShowArrowCursor() { RequestCursor(false); }

  const EventRecord& GetClickEvent() const { return click_; }
  int GetFontSize() const { return fontSize_; }

 protected:
  const std::string& Text() const { return text_; }

 private:
  CanvasObject* surface_ = nullptr;
  EventRecord click_;
  uint32_t keyColour_ = 0;
  uint32_t borderColour_ = 0;
  std::string text_;
  int fontSize_ = 0;
  int handCursor_ = 0;
};
