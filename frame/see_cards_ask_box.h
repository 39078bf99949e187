// CSeeCardsAskBox: an onlooker asks this player to show the hand; the player
// accepts or refuses. No countdown: the box stays until answered.
#pragma once

#include "frame/peer_request_box.h"

class CSeeCardsAskBox : public CPeerRequestBox {
 public:
  virtual void SetupRequest(const char* userName, const char* face, const EventRecord* ok, const EventRecord* cancel);
  int MeasureText(CanvasObject* canvas, const char* text, int fs) override;
  void DrawText(CanvasObject* canvas, const char* text) override;
};
