/*
 * Shows a head line with the asker's name and the typed reason below it. SetupRequest stores the
 * name's length and the reason before Setup, since measuring and drawing read them.
 */
#include "frame/quit_ask_box.h"

#include "engine/canvas_object.h"

namespace {

constexpr const char* kQuitText = "<c=255>%s<c=0> 请求退出!";
constexpr int kTickMs = 1000, kSpareTicks = 3;

}  // namespace

void CQuitAskBox::SetupRequest(const char* userName, const char* reason, const char* face, const EventRecord* ok,
                               const EventRecord* cancel, int seconds) {
  const std::string text = RequestText(kQuitText, userName);
  reason_ = reason ? reason : "";
  Setup(text.c_str(), ok, cancel, seconds, MSGBOX_TWO_BUTTONS | MSGBOX_TIMEOUT_CANCELS | MSGBOX_FACE, face,
        kAgreeImage, kRejectImage);
}

void CQuitAskBox::StartCountdown(int seconds) {
  // No label: only the ticks.
  countdown_ = seconds;
  if (seconds < 1) return;
  EventRecord tick;
  // Asks for three ticks more than the seconds, so 10 seconds get 13.
  RepeatEvent(kTickMs, seconds + kSpareTicks, MakeEventRecord(&tick, GetId(), MSGBOX_TICK, 0, 0));
}

int CQuitAskBox::MeasureText(CanvasObject* canvas, const char*, int fs) {
  textWidth_ = RequestWidth(fs);
  // The two extra font sizes are the head's room; DrawText starts the reason at that height, so
  // change both together.
  textHeight_ = canvas->MeasureText(reason_.c_str(), textWidth_) + 2 * fs;
  return 1;
}

void CQuitAskBox::DrawText(CanvasObject* canvas, const char* text) {
  DrawRequestHead(canvas, text);
  canvas->SetFont(GetFontSize(), 400, "宋体");
  // The reason is the other player's text, so it is drawn without mark-up.
  canvas->DrawPlainText(0, 2 * GetFontSize(), reason_.c_str());
  canvas->Update();
}
