#include "frame/peer_request_box.h"

#include <algorithm>

#include "engine/canvas_object.h"
#include "engine/sprite_object.h"
#include "frame/gbk_cut.h"
#include "session/format_text.h"

namespace {

constexpr uint32_t kRuleUpper = 0xBDD0B4, kRuleLower = 0xDEEED7;
constexpr double kBackBelow = 0.0000001;
// Names longer than the record's field are cut on a whole character.
constexpr size_t kNameLimit = 32;

}  // namespace

std::string CPeerRequestBox::RequestText(const char* format, const char* userName) {
  // A name is the player's own text: the colour tags around it are ours,
  // so a '<' inside it must not open one.
  std::string name = CutGbk(userName ? userName : "", kNameLimit);
  std::replace(name.begin(), name.end(), '<', '(');
  nameLength_ = static_cast<int>(name.size());
  return FormatText(format, name.c_str());
}

int CPeerRequestBox::RequestWidth(int fs) const { return fs * std::max(kMinNameChars, (nameLength_ + 10) / 2); }

void CPeerRequestBox::DrawRequestHead(CanvasObject* canvas, const char* text) {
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

void CPeerRequestBox::CreateFace(const char* face) {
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
