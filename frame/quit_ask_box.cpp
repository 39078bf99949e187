#include "frame/quit_ask_box.h"

#include <algorithm>
#include <cstring>

#include "engine/canvas_object.h"
#include "engine/sprite_object.h"
#include "frame/gbk_cut.h"
#include "session/format_text.h"

namespace {

constexpr const char* kQuitText = "<c=255>%s<c=0> 请求退出!";
constexpr uint32_t kRuleUpper = 0xBDD0B4, kRuleLower = 0xDEEED7;
constexpr int kTickMs = 1000, kSpareTicks = 3;
constexpr double kBackBelow = 0.0000001;
// Names longer than the record's field are cut on a whole character.
constexpr size_t kNameLimit = 32;

}  // namespace

void CQuitAskBox::SetupRequest(const char* userName, const char* reason, const char* face, const EventRecord* ok,
                               const EventRecord* cancel, int seconds) {
  // A name is the player's own text: the colour tags around it are ours,
  // so a '<' inside it must not open one.
  std::string name = CutGbk(userName ? userName : "", kNameLimit);
  std::replace(name.begin(), name.end(), '<', '(');
  nameLength_ = static_cast<int>(name.size());
  reason_ = reason ? reason : "";
  const std::string text = FormatText(kQuitText, name.c_str());
  Setup(text.c_str(), ok, cancel, seconds, MSGBOX_TWO_BUTTONS | MSGBOX_TIMEOUT_CANCELS | MSGBOX_FACE, face,
        kAgreeImage, kRejectImage);
}

void CQuitAskBox::StartCountdown(int seconds) {
  // No label: only the ticks.
  countdown_ = seconds;
  if (seconds < 1) return;
  EventRecord tick;
  RepeatEvent(kTickMs, seconds + kSpareTicks, MakeEventRecord(&tick, GetId(), MSGBOX_TICK, 0, 0));
}

int CQuitAskBox::MeasureText(CanvasObject* canvas, const char*, int fs) {
  textWidth_ = fs * std::max(kMinNameChars, (nameLength_ + 10) / 2);
  textHeight_ = canvas->MeasureText(reason_.c_str(), textWidth_) + 2 * fs;
  return 1;
}

void CQuitAskBox::DrawRequestHead(CanvasObject* canvas, const char* text) {
  const int fs = GetFontSize();
  canvas->Clear();
  canvas->SetFont(fs, 700, "宋体");
  canvas->SetTextColor(0, 1.0);
  canvas->DrawText(0, 0, text);
  const uint32_t ink = canvas->GetTextColor();
  canvas->SetTextColor(kRuleUpper, 1.0);
  canvas->DrawLine(0, fs + 5, canvas->GetPixelWidth() - 1, fs + 5);
  canvas->SetTextColor(kRuleLower, 1.0);
  canvas->DrawLine(0, fs + 6, canvas->GetPixelWidth() - 1, fs + 6);
  canvas->SetTextColor(ink, 1.0);
}

void CQuitAskBox::DrawText(CanvasObject* canvas, const char* text) {
  DrawRequestHead(canvas, text);
  canvas->SetFont(GetFontSize(), 400, "宋体");
  canvas->DrawPlainText(0, 2 * GetFontSize(), reason_.c_str());
  canvas->Update();
}

void CQuitAskBox::CreateFace(const char* face) {
  CSysMsgBox::CreateFace(face);
  SpriteObject* sprite = GetFace();
  if (!sprite) return;
  ImageInfo info;
  GetImageInfo(&info, kFaceBack, 0);
  SpriteObject* back = CreateSprite(&info);
  if (!back) return;
  back->MoveTo(sprite->GetX(), sprite->GetY());
  back->SetZ(sprite->GetZ() - kBackBelow);
  sprite->AddChild(back, kPartLink);
  back->Update();
}
