/*
 * Draws an integer as digit glyphs and can move it toward a target over time. SetValue and
 * AddValue end in Redraw, which builds the decimal text and hands it to SetText. RollTo packs its
 * target and step into an action record and posts it to the object module; RollStep is that
 * action's callback and moves value_ through AddValue and SetValue.
 */
#include "ui/image_number_object.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/game_core.h"
#include "engine/object_module.h"

namespace {

constexpr int kDigits = 10;

struct RollParams {
  int32_t target;
  int32_t step;
};
static_assert(sizeof(RollParams) <= kActionDataSize);

}  // namespace

void CImageNumberObject::LoadDigits(const char* imageName, int flags) {
  ImageInfo frame0;
  GetImageInfo(&frame0, imageName, 0);
  if (frame0.record == nullptr) return;
  // Without FONT_PROPORTIONAL a one-byte character takes half a cell, so the cell is twice the
  // frame: a 10-pixel digit gets a 20-pixel cell and is drawn 10 wide.
  Create(2 * frame0.width, frame0.height, flags);
  for (int i = 0; i < kDigits; ++i) {
    const std::string digit = std::to_string(i);
    ImageInfo glyph;
    GetImageInfo(&glyph, imageName, i);
    AddGlyph(digit.c_str(), &glyph);
  }
}

void CImageNumberObject::Redraw() {
  std::string text = std::to_string(value_);
  if (flags_ & FONT_SUFFIX) text += suffix_;
  SetText(text.c_str());
}

void CImageNumberObject::SetValue(int value) {
  value_ = value;
  Redraw();
}

void CImageNumberObject::AddValue(int delta) {
  // Wraps like the machine word rather than overflowing.
  value_ = static_cast<int>(static_cast<uint32_t>(value_) + static_cast<uint32_t>(delta));
  Redraw();
}

void CImageNumberObject::SetSuffix(const char* suffix) {
  suffix_ = suffix != nullptr ? suffix : "";
  // Nothing is redrawn here; the suffix shows at the next Redraw.
  flags_ |= FONT_SUFFIX;
}

void CImageNumberObject::ClearSuffix() {
  flags_ &= ~FONT_SUFFIX;
  Redraw();
}

int CImageNumberObject::RollStep(SceneObject* owner, void* data, GameCore*, uint32_t) {
  auto* number = dynamic_cast<CImageNumberObject*>(owner);
  if (number == nullptr) return 1;
  RollParams p;
  std::memcpy(&p, data, sizeof p);
  // The gap is 64-bit because the difference of two ints can overflow one. The last step is
  // shortened to land on the target: from 95 to 100 by 3 the value goes to 98, then 100.
  const int64_t gap = int64_t{p.target} - number->value_;
  if (std::llabs(gap) <= p.step) {
    number->SetValue(p.target);
    return 1;
  }
  number->AddValue(gap > 0 ? p.step : -p.step);
  return 0;
}

uint64_t CImageNumberObject::RollTo(int target, int step, int interval, const EventRecord* done) {
  ObjectModule* objects = GetObjectModule();
  ActionRecord* action = objects != nullptr ? objects->NewAction() : nullptr;
  if (action == nullptr) return 0;
  action->owner = this;
  if (done != nullptr) action->done = *done;
  // |INT_MIN| does not fit: the step is capped at the largest int.
  const int64_t size = std::llabs(int64_t{step});
  RollParams p{target, step == 0 ? 1 : static_cast<int32_t>(size > INT32_MAX ? INT32_MAX : size)};
  std::memcpy(action->data, &p, sizeof p);
  // A negative interval would read as weeks: it takes the default like 0.
  action->interval = interval > 0 ? static_cast<uint32_t>(interval) : GetActionInterval();
  action->callback = &CImageNumberObject::RollStep;
  const uint64_t handle = action->handle;
  GetCore()->PostMessage(MODULE_OBJECT, MSG_ADD_ACTION, reinterpret_cast<std::intptr_t>(action), 0);
  return handle;
}
