// CQuitAskBox: another player asks to leave the running bout with a typed
// reason; this player agrees or refuses, and the box refuses by itself when
// its countdown (no label) ends.
#pragma once

#include <string>

#include "frame/peer_request_box.h"

class CQuitAskBox : public CPeerRequestBox {
 public:
  virtual void SetupRequest(const char* userName, const char* reason, const char* face, const EventRecord* ok,
                            const EventRecord* cancel, int seconds);
  void StartCountdown(int seconds) override;
  int MeasureText(CanvasObject* canvas, const char* text, int fs) override;
  void DrawText(CanvasObject* canvas, const char* text) override;
  const std::string& GetReason() const { return reason_; }

 protected:
  std::string reason_;
};
