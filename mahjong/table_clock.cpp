/*
 * Shows a countdown and a hand that points at the seat to act, as two children of the view. Create
 * must come first; Start and TurnArrow then set up repeating events addressed to the view, which
 * has to pass each hand step back to StepArrow. Value and direction are kept even when the hand or
 * the digits could not be made.
 */
#include "mahjong/table_clock.h"

#include "engine/sprite_object.h"
#include "frame/digit_number.h"
#include "mahjong/tile_table.h"

namespace {

constexpr char kHandImage[] = "clock_hand_big";
constexpr char kDigitImage[] = "digit_Clock_big";
constexpr int kAboveMiddle = 35;

}  // namespace

void TableClock::Create(GameObject* view) {
  if (view_ || !view) return;
  view_ = view;
  ImageInfo info;
  view->GetImageInfo(&info, kHandImage, 0);
  if (info.record) hand_ = view->CreateSprite(&info);
  if (hand_) {
    hand_->SetZ(kDepth);
    hand_->Hide();
  }
  digits_ = new CDigitNumber;
  view->AddObject(digits_);
  // An object the view did not register is still owned here, so it is deleted and the clock goes
  // on without digits.
  if (!digits_->IsRegistered()) {
    delete digits_;
    digits_ = nullptr;
    return;
  }
  digits_->Create(40, 28, 0);
  digits_->SetDigitImage(kDigitImage);
  digits_->SetZeroPad(1);
  digits_->SetZ(kDepth + 1);
  digits_->SetValue(0);
  digits_->Hide();
}

void TableClock::Layout(const PageRect& area) {
  // The clock's centre half its width left of the middle: the info panel
  // takes the other side.
  const double half = hand_ ? hand_->GetWidth() / 2.0 : 0.0;
  // An area from 0 to 1000 and a hand 100 wide give x = 450.
  const double x = area.left + (area.right - area.left) / 2.0 - half;
  const double y = area.top + (area.bottom - area.top) / 2.0 - kAboveMiddle;
  if (hand_) hand_->MoveTo(x, y), hand_->Update();
  if (digits_) digits_->MoveTo(x + 1, y), digits_->Update();
}

void TableClock::Show(bool show) {
  shown_ = show;
  for (SceneObject* o : {static_cast<SceneObject*>(hand_), static_cast<SceneObject*>(digits_)}) {
    if (!o) continue;
    if (show) o->Show();
    else o->Hide();
    o->Update();
  }
}

void TableClock::Start() {
  // Cancels a running tick first, so repeated starts don't count down twice as fast. Stop also
  // drops queued hand steps.
  Stop();
  if (!view_) return;
  EventRecord tick;
  tick_ = view_->RepeatEvent(kTickMs, -1, MakeEventRecord(&tick, view_->GetId(), kTickEvent, 0, 0));
}

void TableClock::Stop() {
  if (view_ && tick_) view_->CancelAction(tick_);
  if (view_ && steps_) view_->CancelAction(steps_);
  tick_ = steps_ = 0;
  pending_.clear();
}

void TableClock::SetValue(int seconds) {
  if (seconds < 0) return;
  value_ = seconds;
  if (digits_) {
    digits_->SetValue(seconds);
    digits_->Update();
  }
}

void TableClock::SetArrow(int direction) {
  // The second modulo brings negatives into 0 to 7: -1 becomes 7, and 10 becomes 2.
  arrow_ = ((direction % 8) + 8) % 8;
  pending_.clear();
  if (hand_) {
    hand_->SetFrame(arrow_);
    hand_->Update();
  }
}

void TableClock::TurnArrow(int from, int to) {
  const std::vector<int> steps = CTileTable::ArrowSteps(from, to);
  if (steps.empty() || !view_) {
    SetArrow(to);
    return;
  }
  if (view_ && steps_) view_->CancelAction(steps_);
  // One event is ordered per queued step, so queue and timer run out together.
  pending_.assign(steps.begin(), steps.end());
  EventRecord step;
  steps_ = view_->RepeatEvent(kArrowStepMs, static_cast<int>(pending_.size()),
                              MakeEventRecord(&step, view_->GetId(), kArrowStepEvent, 0, 0));
  // Without a timer no step would ever come, so the hand jumps to its goal.
  if (!steps_) SetArrow(to);
}

void TableClock::StepArrow() {
  // SetArrow may have emptied the queue while its timer was still running; such late events do
  // nothing.
  if (pending_.empty()) return;
  const int next = pending_.front() % 8;
  pending_.pop_front();
  arrow_ = next;
  if (hand_) {
    hand_->SetFrame(arrow_);
    hand_->Update();
  }
  // The timer has used up its count, so its id is forgotten and not cancelled later.
  if (pending_.empty()) steps_ = 0;
}
