// CHtmlPicture: where a web view control shows in the engine's scene. A
// canvas over the control's rectangle takes the page's pixels each time the
// browser engine draws a frame (so only that area is redrawn), and the
// pointer, wheel and keys that reach the canvas go on to the page.
#pragma once

#include <cstdint>

#include "engine/canvas_object.h"
#include "platform/window.h"

class CHtmlCtrl;

class CHtmlPicture : public CanvasObject {
 public:
  ~CHtmlPicture() override;

  // Shows the control's page from now on (null: none). The control must
  // stay until it is detached or the picture is gone. Call once registered.
  void Attach(CHtmlCtrl* ctrl);
  CHtmlCtrl* GetCtrl() const { return ctrl_; }
  // The picture and the control to a rectangle of the view.
  void Place(const platform::Rect& rect);
  const platform::Rect& GetPlace() const { return place_; }
  // The page shown or hidden, the control with it.
  void ShowPage(bool show);
  // Takes the page's last frame; the frame callback calls it.
  void Refresh();
  uint64_t FramesTaken() const { return frames_; }

  int OnEvent(const EventRecord* rec) override;

 private:
  CHtmlCtrl* ctrl_ = nullptr;
  platform::Rect place_{};
  uint64_t frames_ = 0;
};
