// The timed actions of GameObject: each maker fills one action record of the
// object module with its owner, callback, interval and parameter block and
// posts it; the object module runs it until the callback reports finished.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "engine/game_core.h"
#include "engine/game_object.h"
#include "engine/image_record.h"
#include "engine/music_module.h"
#include "engine/object_module.h"
#include "engine/sprite_object.h"

namespace {

// A bound of 0 on the accelerated move means none.
constexpr double kNoSpeedBound = 99999999.0;
// Slightly less than pi/180, so at exactly 90 degrees the cosine in RunFlip is still just above 0
// and the first face stays on.
constexpr double kFlipDegToRad = 0.017453292;
// Includes the terminating zero, so a name may have at most 31 characters.
constexpr size_t kSoundNameRoom = 32;
constexpr size_t kCallArgumentRoom = 60;

// Raises a shorter interval to the minimum: 0 gives 30, while 50 stays 50.
uint32_t AtLeastShortest(uint32_t interval) { return std::max(interval, GameObject::kActionInterval); }

// Views an action's raw data bytes as its parameter struct. The reference points into the record
// itself, so a callback that changes a field finds the change on its next run. The assertion keeps
// the block small enough that PostAction does not cut it, and plain enough to be filled by memcpy.
template <typename T>
T& Params(void* data) {
  static_assert(sizeof(T) <= kActionDataSize && std::is_trivially_copyable_v<T>);
  return *static_cast<T*>(data);
}

struct BlinkParams {
  double step, upper, lower;
  int32_t count;
};
// Swings alpha between the bounds by reversing the step at each end. Only an overshoot of upper
// counts as a blink: from 0.5 with step 0.25, upper 1 and count 1, the runs give 0.75, 1.0 and
// then 1.25, which is clamped to 1 and ends the action. It therefore finishes at the upper bound.
int RunBlink(SceneObject* o, void* data, GameCore*, uint32_t) {
  auto& p = Params<BlinkParams>(data);
  double a = o->GetAlpha() + p.step;
  if (a <= p.lower) {
    a = p.lower;
    if (p.step < 0) p.step = -p.step;
  } else if (a > p.upper) {
    a = p.upper;
    if (p.step > 0) {
      p.step = -p.step;
      --p.count;
    }
  }
  o->SetAlpha(a);
  o->Update();
  return p.count == 0;
}

struct RotateParams {
  double step, target;
};
int RunRotate(SceneObject* o, void* data, GameCore*, uint32_t) {
  const auto& p = Params<RotateParams>(data);
  o->RotateBy(p.step);
  o->Update();
  // Both values are cut to whole degrees before they are compared. With step 7 and target 90, an
  // angle of 84 leaves 6, which is below 7, so the object snaps to 90. The step must be at least 1
  // in size, as a smaller one becomes 0 and no distance is below that.
  const auto d = static_cast<int64_t>(o->GetAngle() - p.target);
  const auto s = static_cast<int64_t>(p.step);
  if (std::llabs(d) >= std::llabs(s)) return 0;
  o->SetAngle(p.target);
  o->Update();
  return 1;
}

struct FadeParams {
  double step, target;
};
int RunFade(SceneObject* o, void* data, GameCore*, uint32_t) {
  const auto& p = Params<FadeParams>(data);
  const double alpha = o->GetAlpha();
  // The exact target is set on the run after the one that reached it.
  if ((p.step < 0 && alpha <= p.target) || (p.step > 0 && alpha >= p.target)) {
    o->SetAlpha(p.target);
    o->Update();
    return 1;
  }
  // The clamp is to the alpha range, not to the target, so a fade may pass its target for one
  // interval: 0.4 with step 0.2 and target 0.5 shows 0.6 before the next run sets 0.5.
  o->SetAlpha(std::clamp(alpha + p.step, 0.0, 1.0));
  o->Update();
  return 0;
}

struct ShowParams {
  uint8_t show;
};
int RunShow(SceneObject* o, void* data, GameCore*, uint32_t) {
  if (Params<ShowParams>(data).show) o->Show();
  else o->Hide();
  o->Update();
  return 1;
}

struct MoveParams {
  double speed, acceleration, bound, tx, ty;
};
// Moves along the straight line to the target, recomputing the direction from the current position
// on each run, so an object displaced in between still arrives. The speed grows before the step is
// taken, and the bound applies only when there is acceleration.
int RunMove(SceneObject* o, void* data, GameCore*, uint32_t) {
  auto& p = Params<MoveParams>(data);
  p.speed += p.acceleration;
  if (p.acceleration > 0) p.speed = std::min(p.speed, p.bound);
  double x = o->GetX(), y = o->GetY();
  if (x == p.tx && y == p.ty) {
    // already there
  } else if (x == p.tx || y == p.ty) {
    // One axis already matches, so only the other coordinate moves. The distance is cut to whole
    // pixels: with speed 10 and 10.9 left, 10 is not above 10 and the object lands on the target.
    double& c = x == p.tx ? y : x;
    const double t = x == p.tx ? p.ty : p.tx;
    if (static_cast<int64_t>(std::fabs(t - c)) > p.speed) c += t > c ? p.speed : -p.speed;
    else c = t;
  } else {
    // From (0, 0) to (30, 40) the distance is 50, so speed 10 moves to (6, 8). A distance under
    // one pixel becomes 0, which a speed of 0 or more is never below, so the division is skipped
    // and the target is taken.
    const auto dist = static_cast<double>(static_cast<int64_t>(std::sqrt((x - p.tx) * (x - p.tx) + (y - p.ty) * (y - p.ty))));
    if (p.speed < dist) {
      const double nx = x + p.speed * (p.tx - x) / dist;
      const double ny = y + p.speed * (p.ty - y) / dist;
      x = nx;
      y = ny;
    } else {
      x = p.tx;
      y = p.ty;
    }
  }
  o->MoveTo(x, y);
  o->Update();
  return x == p.tx && y == p.ty;
}

struct WaitParams {
  uint32_t ms;
};
int RunWait(SceneObject*, void* data, GameCore*, uint32_t elapsed) { return elapsed >= Params<WaitParams>(data).ms; }

struct WaitTimeParams {
  uint32_t start, ms;
};
// Measures against the core's clock from the moment WaitTime was called, unlike RunWait, which
// relies on the elapsed time passed in. The comparison is strict, so a wait of 0 ends only once
// the clock has moved on.
int RunWaitTime(SceneObject*, void* data, GameCore* core, uint32_t) {
  const auto& p = Params<WaitTimeParams>(data);
  return core != nullptr && core->GetTime() - p.start > p.ms;
}

struct RepeatParams {
  uint32_t period;
  int32_t times, count;
  EventRecord event;
};
// Sends the event until the count matches the whole periods elapsed: with period 100, elapsed 350
// and count 1, two more are sent. The limit is also tested inside the loop, so a long gap cannot
// send more than times. A times of 0 or less repeats without end.
int RunRepeat(SceneObject* o, void* data, GameCore*, uint32_t elapsed) {
  auto& p = Params<RepeatParams>(data);
  // Missed periods are caught up in one run.
  while (static_cast<uint32_t>(p.count) < elapsed / p.period) {
    if (p.times > 0 && p.count >= p.times) break;
    // The handler gets a local copy, not a pointer into the action's record.
    const EventRecord copy = p.event;
    o->OnEvent(&copy);
    ++p.count;
  }
  return p.times > 0 && p.count >= p.times;
}

struct AnimateParams {
  int32_t start, mode, a;
  uint32_t limit;
};
int RunAnimate(SceneObject* o, void* data, GameCore*, uint32_t elapsed) {
  auto* s = static_cast<SpriteObject*>(o);
  auto& p = Params<AnimateParams>(data);
  // Ends the animation once the sprite's image reference is no longer current, before any frame is
  // touched.
  if (!s->GetImageRef()->IsCurrent()) return 1;
  // Redraws only when the elapsed time has really led to another frame.
  const auto advance = [&] {
    const int before = s->GetFrame();
    s->AdvanceByTime(elapsed, p.start);
    if (s->GetFrame() != before) s->Update();
  };
  switch (p.mode) {
    case 0:
      advance();
      if (p.limit != 0 && elapsed >= p.limit) {
        // Leaves the sprite on the frame before the start frame, the last of a full loop: 8 frames
        // started at 3 end on 2. The lower bound of 1 keeps the modulo from dividing by zero.
        const int n = std::max(s->GetFrameCount(), 1);
        s->SetFrame((n + p.start - 1) % n);
        s->Update();
        return 1;
      }
      return 0;
    case 1:
      advance();
      return p.limit != 0 && elapsed >= p.limit;
    case 2:
      advance();
      if (p.a != 0 && elapsed >= static_cast<uint32_t>(p.a)) {
        s->SetFrame(p.a);
        s->Update();
        return 1;
      }
      return 0;
    case 3:
      s->SetFrame(static_cast<uint16_t>(p.a));
      s->Update();
      return 1;
    case 4:
      s->NextFrame();
      s->Update();
      // Here a is the number of runs left, one frame each, so 3 shows three further frames. It
      // must start at 1 or more to meet 0 on the way down.
      return --p.a == 0;
    default:
      return 0;
  }
}

struct SoundParams {
  char name[kSoundNameRoom];
  int32_t loops;
  EventRecord notify;
};
int RunSound(SceneObject*, void* data, GameCore* core, uint32_t) {
  const auto& p = Params<SoundParams>(data);
  // The cast gives null for a missing or different module; the action then ends silently.
  if (auto* music = core ? dynamic_cast<MusicModule*>(core->GetModule(MODULE_MUSIC)) : nullptr)
    music->PlaySound(p.name, p.loops, &p.notify);
  return 1;
}

int RunDestroy(SceneObject* o, void*, GameCore* core, uint32_t) {
  // The removal is posted instead of done here, because the object is the owner of the action
  // still running.
  if (core) core->PostMessage(MODULE_OBJECT, MSG_REMOVE_OBJECT, reinterpret_cast<std::intptr_t>(o), 0);
  return 1;
}

struct ResizeParams {
  int32_t width, height, targetWidth, targetHeight, widthStep, heightStep;
};
// Stops at the target instead of passing it: 100 towards 70 by 40 gives 70. The step is a size
// without direction and must be positive to make progress.
int StepToward(int value, int target, int step) {
  return value > target ? std::max(value - step, target) : std::min(value + step, target);
}
int RunResize(SceneObject* o, void* data, GameCore*, uint32_t) {
  auto& p = Params<ResizeParams>(data);
  // The first run normally lands here and applies the start size. Later runs step only if the
  // object still has the recorded size; if something else resized it, that size is restored first.
  if (o->GetWidth() != p.width || o->GetHeight() != p.height) {
    o->Resize(p.width, p.height);
  } else {
    p.width = StepToward(p.width, p.targetWidth, p.widthStep);
    p.height = StepToward(p.height, p.targetHeight, p.heightStep);
    o->Resize(p.width, p.height);
  }
  o->Update();
  return p.width == p.targetWidth && p.height == p.targetHeight;
}

struct FlipParams {
  double step, end, angle;
  ImageInfo other;
  int32_t flipped, width;
};
// Squeezes the sprite's width by the cosine of the angle and swaps faces when the sign changes.
// With width 100, 60 degrees draws 50 wide, and 120 degrees draws 50 wide with the other face.
int RunFlip(SceneObject* o, void* data, GameCore*, uint32_t) {
  auto* s = static_cast<SpriteObject*>(o);
  auto& p = Params<FlipParams>(data);
  if (p.angle == 0) {
    s->Resize(p.width, s->GetHeight());
  } else {
    // The last run draws the end angle itself: the card lands face on.
    p.angle = std::min(p.angle, p.end);
    const double c = std::cos(p.angle * kFlipDegToRad);
    if ((c >= 0 && p.flipped) || (c < 0 && !p.flipped)) {
      // The image being replaced is kept as the other face, so a turn past 270 degrees can swap it
      // back.
      ImageInfo current;
      s->GetImageInfo(&current);
      s->SetImage(&p.other, true);
      p.other = current;
      p.flipped = !p.flipped;
    }
    s->Resize(std::fabs(c) * p.width, s->GetHeight());
    s->Update();
  }
  if (p.angle >= p.end) return 1;
  p.angle += p.step;
  return 0;
}

struct CallParams {
  DelayedCall function;
  uint8_t bytes[kCallArgumentRoom];
};
int RunCall(SceneObject*, void* data, GameCore*, uint32_t) {
  auto& p = Params<CallParams>(data);
  if (p.function) p.function(p.bytes);
  return 1;
}

}  // namespace

// The record comes from the object module and is handed back by message, so the action starts when
// that message is handled. GetCore needs no null check after a module was found, since modules
// come from the core.
uint64_t GameObject::PostAction(SceneObject* owner, ActionCallback callback, uint32_t interval, const void* params,
                                size_t size, const EventRecord* done) {
  ObjectModule* objects = GetObjectModule();
  ActionRecord* a = objects ? objects->NewAction() : nullptr;
  if (a == nullptr) return 0;
  a->owner = owner;
  a->callback = callback;
  a->interval = interval;
  if (params != nullptr) std::memcpy(a->data, params, std::min(size, kActionDataSize));
  if (done != nullptr) a->done = *done;
  GetCore()->PostMessage(MODULE_OBJECT, MSG_ADD_ACTION, reinterpret_cast<std::intptr_t>(a), 0);
  return a->handle;
}

uint64_t GameObject::Blink(SceneObject* object, double step, int count, uint32_t interval, double upper,
                           double lower, const EventRecord* done) {
  if (object == nullptr) return 0;
  const BlinkParams p{step, upper, lower, count};
  return PostAction(object, &RunBlink, AtLeastShortest(interval), &p, sizeof p, done);
}

uint64_t GameObject::RotateTo(SceneObject* object, double step, double target, uint32_t interval,
                              const EventRecord* done) {
  if (object == nullptr) return 0;
  const RotateParams p{step, target};
  return PostAction(object, &RunRotate, AtLeastShortest(interval), &p, sizeof p, done);
}

uint64_t GameObject::FadeTo(SceneObject* object, double step, double target, uint32_t interval,
                            const EventRecord* done) {
  if (object == nullptr || step == 0) return 0;
  const double alpha = object->GetAlpha();
  // A step leading away from the target is refused, as RunFade would take the target as already
  // passed and jump to it. A step of 0 would never finish.
  if ((alpha < target && step < 0) || (alpha > target && step > 0)) return 0;
  const FadeParams p{step, target};
  return PostAction(object, &RunFade, AtLeastShortest(interval), &p, sizeof p, done);
}

uint64_t GameObject::ShowDelayed(SceneObject* object, bool show, const EventRecord* done) {
  if (object == nullptr) return 0;
  const ShowParams p{static_cast<uint8_t>(show ? 1 : 0)};
  return PostAction(object, &RunShow, kActionInterval, &p, sizeof p, done);
}

uint64_t GameObject::MoveToAccelerated(SceneObject* object, int x, int y, double speed, double acceleration,
                                       double bound, const EventRecord* done) {
  if (object == nullptr) return 0;
  // Drops sign and fraction, so -3.7 becomes 3 and 0.8 becomes 0; the direction comes from the
  // target alone.
  const auto whole = [](double v) { return std::fabs(std::trunc(v)); };
  MoveParams p{whole(speed), whole(acceleration), whole(bound), static_cast<double>(x), static_cast<double>(y)};
  if (p.bound == 0) p.bound = kNoSpeedBound;
  return PostAction(object, &RunMove, kActionInterval, &p, sizeof p, done);
}

uint64_t GameObject::Wait(uint32_t ms, const EventRecord* done) {
  const WaitParams p{ms};
  return PostAction(nullptr, &RunWait, ms, &p, sizeof p, done);
}

uint64_t GameObject::WaitTime(uint32_t ms, const EventRecord* done) {
  const WaitTimeParams p{GetTime(), ms};
  return PostAction(nullptr, &RunWaitTime, 0, &p, sizeof p, done);
}

uint64_t GameObject::RepeatEvent(uint32_t period, int times, const EventRecord* event) {
  if (event == nullptr || period == 0) return 0;
  // The target id is resolved once, now, and the object becomes the action's owner. The period was
  // checked above because RunRepeat divides by it.
  SceneObject* target = FindObjectById(event->target);
  if (target == nullptr) return 0;
  const RepeatParams p{period, times, 0, *event};
  return PostAction(target, &RunRepeat, period, &p, sizeof p, nullptr);
}

uint64_t GameObject::AnimateFrames(SpriteObject* sprite, int mode, int a, int startFrame, uint32_t interval,
                                   const EventRecord* done) {
  if (sprite == nullptr) return 0;
  AnimateParams p{startFrame, mode, a, 0};
  if (mode == 0) {
    // Total time of a loops: 400 ms played 3 times gives 1200. The value -1 gives limit 0, which
    // RunAnimate reads as endless.
    p.limit = a == -1 ? 0 : sprite->GetTotalDuration() * static_cast<uint32_t>(a);
  } else if (mode == 1) {
    const int n = sprite->GetFrameCount();
    // The limit adds up frame durations from the sprite's current frame, wrapping at the end. With
    // -1 it covers all but one frame: 4 frames of 100 ms give 300, the moment the fourth appears.
    const int frames = a == -1 ? n - 1 : a;
    uint32_t sum = 0;
    for (int i = 0; i < frames && n > 0; ++i) sum += sprite->GetFrameDuration((sprite->GetFrame() + i) % n);
    p.limit = sum;
  } else if (mode == 2) {
    p.limit = static_cast<uint32_t>(a);
  }
  // Modes 3 and 4 take the caller's interval unraised; the time-driven modes poll at the shortest
  // interval.
  const uint32_t every = mode == 3 || mode == 4 ? interval : kActionInterval;
  return PostAction(sprite, &RunAnimate, every, &p, sizeof p, done);
}

uint64_t GameObject::PlaySoundDelayed(const char* name, int loops, const EventRecord* notify) {
  // An overlong name is refused, since a shortened one would name another sound.
  if (name == nullptr || std::strlen(name) >= kSoundNameRoom) return 0;
  SoundParams p{};
  std::memcpy(p.name, name, std::strlen(name) + 1);
  p.loops = loops;
  if (notify != nullptr) p.notify = *notify;
  return PostAction(nullptr, &RunSound, 0, &p, sizeof p, nullptr);
}

uint64_t GameObject::DestroyDelayed(SceneObject* object, const EventRecord* done) {
  if (object == nullptr) return 0;
  return PostAction(object, &RunDestroy, kActionInterval, nullptr, 0, done);
}

uint64_t GameObject::ResizeTo(SceneObject* object, int startWidth, int startHeight, int targetWidth,
                              int targetHeight, int widthStep, int heightStep, const EventRecord* done) {
  if (object == nullptr) return 0;
  const ResizeParams p{startWidth, startHeight, targetWidth, targetHeight, widthStep, heightStep};
  return PostAction(object, &RunResize, kActionInterval, &p, sizeof p, done);
}

uint64_t GameObject::Flip(SpriteObject* sprite, double step, double endAngle, const ImageInfo* otherFace,
                          uint32_t interval, const EventRecord* done) {
  if (sprite == nullptr) return 0;
  // The other face's descriptor is copied, but the image record it points to is not owned and must
  // outlive the flip. The width is taken now, because the sprite's own width shrinks during the
  // turn.
  const FlipParams p{step, endAngle, 0, otherFace ? *otherFace : ImageInfo{}, 0,
                     static_cast<int32_t>(sprite->GetWidth())};
  return PostAction(sprite, &RunFlip, AtLeastShortest(interval), &p, sizeof p, done);
}

uint64_t GameObject::CallDelayed(DelayedCall function, const void* arguments, uint32_t length) {
  CallParams p{};
  p.function = function;
  // Arguments beyond 60 bytes are dropped without notice. Data they merely point to is not copied
  // and must live until the call.
  if (arguments != nullptr) std::memcpy(p.bytes, arguments, std::min<size_t>(length, kCallArgumentRoom));
  return PostAction(nullptr, &RunCall, kActionInterval, &p, sizeof p, nullptr);
}
