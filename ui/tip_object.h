// CTipObject: a tool tip. A bordered canvas of black text that appears above
// its target while the mouse rests on the target, fading in, and vanishes
// when the mouse leaves.
#pragma once

#include "ui/ui_object.h"

class CanvasObject;

class CTipObject : public CUIObject {
 public:
  CTipObject() = default;
  ~CTipObject() override = default;

  // Makes the canvas when the tip is registered.
  int OnCreate() override;
  int OnEvent(const EventRecord* rec) override;

  virtual void SetText(const char* text, int maxWidth);
  // Nothing for a null target.
  virtual void BindTo(SceneObject* target, const char* text, int maxWidth);
  virtual void FadeIn(double step, int hideAfter);
  virtual void HideTip();
  virtual void ClearBack();
  virtual void PlaceNear(SceneObject* target);
  // Sizes the canvas to the text; the margin, 0 without a canvas.
  virtual int FitText(const char* text, int maxWidth);
  virtual CanvasObject* GetSurface();
};
