/*
 * Builds two ready-made panels, a message box with optional buttons and countdown, and a panel of
 * engine figures, as plain functions that InstallSystemBoxes hands to the engine. Both makers take
 * the same path: register a box with the calling object, let it create its canvas, paint that
 * canvas, then centre the box and fade it in. Registration comes first because a box that fails it
 * is deleted at once. The message box also measures its text to find its size before anything is
 * painted.
 */
#include "ui/system_boxes.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/block_pool.h"
#include "engine/canvas_object.h"
#include "engine/game_core.h"
#include "engine/game_object.h"
#include "engine/object_module.h"
#include "engine/paint_module.h"
#include "ui/message_box_object.h"
#include "ui/text_button_object.h"

namespace {

constexpr const char* kFace = "宋体";
constexpr int kFontSize = 15, kFontWeight = 400;
constexpr int kTextMargin = 10;
constexpr int kStartWidth = 200, kBaseHeight = 70, kWidthStep = 50, kMaxWidth = 500;
constexpr int kTextTop = 10;
constexpr int kButtonGap = 10, kButtonRise = 20, kLabelInset = 10;
constexpr double kBoxZ = 100000.0;
constexpr double kFadeStep = 0.1;
constexpr int kDetailsWidth = 300, kDetailsHeight = 200;
constexpr uint32_t kDetailsBack = 0x8000, kDetailsText = 0xFFFFFF;

// The text's lines, cut at line breaks; an empty line stays (it takes a
// line's height when measured, and draws nothing).
std::vector<std::string> Lines(const char* text) {
  std::vector<std::string> lines;
  std::string t = text != nullptr ? text : "";
  size_t from = 0;
  // The text "a\n\nb" gives "a", "" and "b"; null or empty text gives one empty line, so the
  // result is never empty.
  for (size_t at; (at = t.find('\n', from)) != std::string::npos; from = at + 1) lines.push_back(t.substr(from, at - from));
  lines.push_back(t.substr(from));
  return lines;
}

int LineHeight(CanvasObject* c, const std::string& line, int width) {
  return line.empty() ? c->Style().size : c->MeasureText(line.c_str(), width);
}

int TextHeight(CanvasObject* c, const std::vector<std::string>& lines, int width) {
  int h = 0;
  for (const std::string& l : lines) h += LineHeight(c, l, width);
  return h;
}

// Centred in the view from alpha 0, fading in at the shortest interval.
uint64_t FadeInCentred(GameObject* self, SceneObject* box) {
  box->MoveTo(self->GetViewWidth() / 2, self->GetViewHeight() / 2);
  // Alpha drops to 0 before Show so that the box does not flash at full strength; steps of 0.1 up
  // to 1.0 then make ten steps.
  box->SetAlpha(0);
  box->Show();
  box->Update();
  return self->FadeTo(box, kFadeStep, 1.0, self->GetActionInterval(), nullptr);
}

// Returns the handle of the fade, or 0 when the box cannot be registered or gets no canvas.
uint64_t MakeMessageBox(GameObject* self, const char* text, const EventRecord* ok, const EventRecord* cancel,
                        int seconds) {
  auto* box = new CMessageBoxObject;
  self->AddObject(box);
  if (!box->IsRegistered()) {
    delete box;
    return 0;
  }
  // The canvas starts at a token 10 by 10, since its real size depends on text that can be
  // measured only once the canvas has its font and margins.
  CanvasObject* c = box->Create(10, 10, ok, cancel, seconds);
  if (c == nullptr) return 0;
  c->SetTextColor(static_cast<uint32_t>(self->GetGlobalInt(PROP_MSGBOX_TEXT_COLOR)), 1.0);
  c->SetFont(kFontSize, kFontWeight, kFace);
  c->SetMargins(kTextMargin, kTextMargin);
  const std::vector<std::string> lines = Lines(text);
  int width = kStartWidth;
  int height = kBaseHeight + TextHeight(c, lines, width);
  // Integer division makes the quotient 0 while the box is taller than wide. Text 180 high at
  // width 200 gives height 250, so the width grows to 250; if the text then measures 140, the
  // height is 210, 250 / 210 is 1 and the loop ends. It also ends at width 500, however tall the
  // box is.
  while (width / height == 0 && width < kMaxWidth) {
    width += kWidthStep;
    height = kBaseHeight + TextHeight(c, lines, width);
  }
  c->ResizeBuffer(width, height);
  c->Resize(width, height);
  c->SetBackgroundColor(static_cast<uint32_t>(self->GetGlobalInt(PROP_MSGBOX_BACK_COLOR)));
  c->Clear();
  c->DrawBorder(0, 2);
  // Drawn after the wider border, which would otherwise paint over it.
  c->DrawBorder(static_cast<uint32_t>(self->GetGlobalInt(PROP_MSGBOX_BORDER_COLOR)), 1);
  int y = kTextTop;
  for (const std::string& l : lines) {
    if (!l.empty()) c->DrawTextBlock(l.c_str(), y);
    // Advances by the same measure that TextHeight summed at this width, so the lines fill just
    // the height reserved for them.
    y += LineHeight(c, l, width);
  }
  c->Update();

  const double cx = c->GetX(), cy = c->GetY();
  // The buttons' centre line, 20 above the bottom edge: with cy 100 and height 70 it is 100 + 35 -
  // 20 = 115, and the bottom is at 135.
  const double y0 = cy + height / 2 - kButtonRise;
  CTextButtonObject* okButton = box->GetOkButton();
  CTextButtonObject* cancelButton = box->GetCancelButton();
  // Which buttons exist is known only after Create, hence the null checks. A pair stands 10 to
  // either side of the middle: an OK button 60 wide is centred at cx - 40, so its right edge is at
  // cx - 10.
  if (okButton != nullptr && cancelButton != nullptr) {
    okButton->MoveTo(cx - okButton->GetWidth() / 2 - kButtonGap, y0);
    cancelButton->MoveTo(cx + cancelButton->GetWidth() / 2 + kButtonGap, y0);
  } else if (okButton != nullptr) {
    okButton->MoveTo(cx, y0);
  } else if (cancelButton != nullptr) {
    cancelButton->MoveTo(cx, y0);
  }
  if (CanvasObject* label = box->GetCountdownLabel()) {
    const double right = c->GetRight();
    // A lone OK button leaves room on its own row; with two buttons the label moves up until its
    // lower edge meets the top of the OK button.
    if (okButton != nullptr && cancelButton == nullptr) label->MoveTo(right - kLabelInset, y0);
    else if (okButton != nullptr) label->MoveTo(right - kLabelInset, okButton->GetTop() - label->GetHeight() / 2);
    else label->MoveTo(cx + label->GetHeight() / 2, y0);
  }
  box->SetZ(kBoxZ);
  return FadeInCentred(self, box);
}

// The figures are read once, while the panel is drawn, and do not change afterwards. A module that
// is not there shows as 0.
void MakeSystemDetails(GameObject* self) {
  auto* box = new CMessageBoxObject;
  self->AddObject(box);
  if (!box->IsRegistered()) {
    delete box;
    return;
  }
  CanvasObject* c = box->Create(kDetailsWidth, kDetailsHeight, nullptr, nullptr, 0);
  if (c == nullptr) return;
  ObjectModule* objects = self->GetObjectModule();
  PaintModule* paint = self->GetPaintModule();
  c->SetBackgroundColor(kDetailsBack);
  c->Clear();
  c->DrawBorder(0, 1);
  c->SetTextColor(kDetailsText, 1.0);
  c->SetFont(kFontSize, kFontWeight, kFace);
  char line[96];
  c->DrawText(100, 0, "<size=20>系统详情");
  std::snprintf(line, sizeof line, "实体:%d", objects != nullptr ? objects->GetObjectCount() : 0);
  c->DrawText(10, 20, line);
  std::snprintf(line, sizeof line, "事件:%d", objects != nullptr ? objects->GetEventCount() : 0);
  c->DrawText(10, 40, line);
  std::snprintf(line, sizeof line, "内存申请:%ld Byte", static_cast<long>(BlockPool::AllocatedBytes()));
  c->DrawText(10, 60, line);
  std::snprintf(line, sizeof line, "内存使用:%ld Byte", static_cast<long>(BlockPool::UsedBytes()));
  c->DrawText(10, 80, line);
  std::snprintf(line, sizeof line, "FPS:%.1f 帧", paint != nullptr ? paint->GetFrameRate() : 0.0);
  c->DrawText(10, 100, line);
  c->Update();
  FadeInCentred(self, box);
}

}  // namespace

void InstallSystemBoxes() {
  SystemBoxMakers makers;
  makers.messageBox = &MakeMessageBox;
  makers.systemDetails = &MakeSystemDetails;
  SetSystemBoxMakers(makers);
}
