/*
 * Fills the shared peer request box with the request to see the cards, its two answer pictures and
 * its text size.
 */
#include "frame/see_cards_ask_box.h"

#include "engine/canvas_object.h"

namespace {

constexpr const char* kSeeCardsText = "<c=255>%s<c=0> 请求看牌!";

}  // namespace

void CSeeCardsAskBox::SetupRequest(const char* userName, const char* face, const EventRecord* ok,
                                   const EventRecord* cancel) {
  const std::string text = RequestText(kSeeCardsText, userName);
  Setup(text.c_str(), ok, cancel, 0, MSGBOX_TWO_BUTTONS | MSGBOX_TIMEOUT_CANCELS | MSGBOX_FACE, face, kAgreeImage,
        kRejectImage);
}

// Measures neither canvas nor text: the height is two lines of the font size, so fs 12 gives 24.
int CSeeCardsAskBox::MeasureText(CanvasObject*, const char*, int fs) {
  textWidth_ = RequestWidth(fs);
  textHeight_ = 2 * fs;
  return 1;
}

void CSeeCardsAskBox::DrawText(CanvasObject* canvas, const char* text) {
  DrawRequestHead(canvas, text);
  canvas->Update();
}
