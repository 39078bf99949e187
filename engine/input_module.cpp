/*
 * Turns pointer, wheel, key and character input into event messages for scene objects. The
 * handlers update one shared MouseState and call PostObjectEvent, which sends pool-allocated
 * records, often with a copy of that state, to the object module; MSG_FREE_INPUT_EVENT brings a
 * record back to be freed. Many events go to a listener object first, then to the hovered object
 * for the pointer or the focused one for wheel and keys. Run measures how long the pointer rests
 * and brings hover and focus up to date when objects change without input. Nothing can be posted
 * before Init has made the pools.
 */
#include "engine/input_module.h"

#include "engine/game_core.h"
#include "engine/object_module.h"
#include "engine/scene_object.h"
#include "platform/text.h"
#include "platform/window.h"

namespace {

// How many steps a display-count walk may take before giving up.
constexpr int kCursorCountSteps = 64;

// A GBK trail byte: 0x40..0xFE without 0x7F.
bool IsGbkTrail(uint8_t c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

}  // namespace

bool InputModule::Init() {
  statePool_ = std::make_unique<BlockPool>(static_cast<uint32_t>(sizeof(MouseState)), kPoolBlocks);
  eventPool_ = std::make_unique<BlockPool>(static_cast<uint32_t>(sizeof(EventRecord)), kPoolBlocks);
  SetInterval(kRunInterval);
  return true;
}

// With the pools gone, PostObjectEvent returns 0 and FreeEvent returns at once, so late calls to
// either touch no block.
bool InputModule::Release() {
  if (statePool_) statePool_->Reset();
  if (eventPool_) eventPool_->Reset();
  statePool_.reset();
  eventPool_.reset();
  return true;
}

int InputModule::OnMessage(int message, std::intptr_t param1, std::intptr_t param2) {
  (void)param2;
  switch (message) {
    case MSG_FREE_INPUT_EVENT:
      FreeEvent(reinterpret_cast<EventRecord*>(param1));
      break;
    case MSG_ENABLE_INPUT:
      inputEnabled_ = true;
      break;
    case MSG_DISABLE_INPUT:
      inputEnabled_ = false;
      break;
    default:
      break;
  }
  return 1;
}

ObjectModule* InputModule::Objects() {
  GameCore* core = GetCore();
  return core != nullptr ? dynamic_cast<ObjectModule*>(core->GetModule(MODULE_OBJECT)) : nullptr;
}

bool InputModule::TakesInput(SceneObject* obj) {
  return obj != nullptr && obj->IsShown() && obj->IsVisible() && obj->IsInputEnabled();
}

// Returns 1 when at least one event was posted and 0 otherwise; OnLButtonDown relies on this to
// learn whether a double click found a subscriber.
int InputModule::PostObjectEvent(int code, int targetId) {
  if (targetId == 0 || !eventPool_ || !statePool_) return 0;
  ObjectModule* objects = Objects();
  if (objects == nullptr) return 0;
  SceneObject* target = objects->GetObject(targetId);
  if (target == nullptr) return 0;
  const auto post = [&](const EventRecord& rec) {
    // The message carries just an address, so the record must outlive this call and cannot be the
    // caller's local one. It goes back to the pool through FreeEvent.
    auto* e = static_cast<EventRecord*>(eventPool_->Alloc(sizeof(EventRecord)));
    *e = rec;
    PostMessage(MODULE_OBJECT, MSG_INPUT_EVENT, reinterpret_cast<std::intptr_t>(e), 0);
  };
  // Codes that are not input events go straight to the target with no parameters, without looking
  // at its subscriptions.
  if (!IsInputEvent(code)) {
    EventRecord rec;
    post(*MakeEventRecord(&rec, targetId, code, 0, 0));
    return 1;
  }
  int posted = 0;
  int index = 0;
  while (const EventRecord* sub = target->NextSubscription(code, &index)) {
    std::intptr_t param2 = sub->param2;
    // A subscription without its own param2 gets a private copy of the state. The message is
    // handled later, when state_ may have moved on, and the receiver must see the values of this
    // moment.
    if (param2 == 0) {
      auto* copy = static_cast<MouseState*>(statePool_->Alloc(sizeof(MouseState)));
      *copy = state_;
      param2 = reinterpret_cast<std::intptr_t>(copy);
    }
    EventRecord rec;
    post(*MakeEventRecord(&rec, sub->target, sub->code, sub->param1, param2));
    ++posted;
  }
  return posted > 0 ? 1 : 0;
}

// The listener is served first. An id of 0 is passed over by PostObjectEvent, so neither the
// listener nor the target has to exist.
void InputModule::PostPair(int code, int target) {
  PostObjectEvent(code, listener_);
  PostObjectEvent(code, target);
}

void InputModule::FreeEvent(EventRecord* event) {
  if (event == nullptr || !eventPool_) return;
  // A subscription's own param2 lies in no block of the pool and is left alone.
  if (statePool_ && event->param2 != 0) statePool_->Free(reinterpret_cast<void*>(event->param2));
  // The record goes last because its param2 is still read above.
  eventPool_->Free(event);
}

// Changes a client point into a view point in place, so callers must go on with the changed x and
// y and must not convert them twice. It also records the step since the last point and restarts
// the rest timer.
void InputModule::ToViewPoint(int& x, int& y) {
  if (ObjectModule* objects = Objects()) {
    // Client pixel (0, 0) shows the view's top-left corner.
    const ViewRect view = objects->GetViewRect();
    x += view.left;
    y += view.top;
  }
  stillTime_ = 0;
  state_.dx = x - state_.x;
  state_.dy = y - state_.y;
  state_.x = x;
  state_.y = y;
  // A repeated message at the same point is no motion and does not wake a resting pointer.
  if ((state_.dx != 0 || state_.dy != 0) && (state_.flags & MOUSE_RESTING)) {
    PostPair(EVENT_MOUSE_WAKE, state_.hovered);
    state_.flags &= ~static_cast<uint32_t>(MOUSE_RESTING);
  }
}

bool InputModule::HitTestObject(int x, int y, int id) {
  if (id == 0) return false;
  ObjectModule* objects = Objects();
  SceneObject* obj = objects != nullptr ? objects->GetObject(id) : nullptr;
  return obj != nullptr && obj->HitTest(x, y) != 0;
}

// Without a modal object any id may have input; with one, just that object and its descendants. A
// modal object that is gone or hidden is dropped here, so that it cannot block input for good.
bool InputModule::IsInputAllowed(int id) {
  if (modal_ == 0) return true;
  ObjectModule* objects = Objects();
  SceneObject* modal = objects != nullptr ? objects->GetObject(modal_) : nullptr;
  if (modal == nullptr || !modal->IsShown() || !modal->IsVisible()) {
    SetModalObject(0);
    return true;
  }
  return id == modal_ || modal->HasDescendant(id) != 0;
}

void InputModule::UpdateHover(int x, int y) {
  ObjectModule* objects = Objects();
  if (objects == nullptr) return;
  SceneObject* obj = objects->HitTestView(x, y);
  if (obj == nullptr) {
    PostObjectEvent(EVENT_MOUSE_LEAVE, state_.hovered);
    state_.hovered = 0;
    return;
  }
  const int id = obj->GetId();
  if (id == state_.hovered) {
    PostObjectEvent(EVENT_MOUSE_MOVE, id);
    return;
  }
  // The pressed object keeps the hover while a button is held.
  if (state_.flags & (MOUSE_LBUTTON | MOUSE_RBUTTON)) return;
  // Moving to another object cancels a half-made double click, so two presses on different objects
  // never pair up.
  pressPending_ = false;
  pressTime_ = 0;
  // The old object hears that the pointer left before the new one hears that it entered, and
  // hovered must still hold the old id here.
  PostObjectEvent(EVENT_MOUSE_LEAVE, state_.hovered);
  if (IsInputAllowed(id)) {
    state_.hovered = id;
    PostObjectEvent(EVENT_MOUSE_ENTER, id);
    PostObjectEvent(EVENT_MOUSE_MOVE, id);
  } else {
    state_.hovered = 0;
  }
}

void InputModule::OnMouseMove(int x, int y, uint32_t flags) {
  (void)flags;
  if (!inputEnabled_) return;
  ToViewPoint(x, y);
  const bool moved = state_.dx != 0 || state_.dy != 0;
  if (state_.flags & MOUSE_LBUTTON) {
    if (moved) PostPair(EVENT_DRAG, state_.hovered);
    return;
  }
  // Unlike with the left button, a motionless right-button message falls through to the hover
  // update, though UpdateHover still keeps the pressed object while the button is down.
  if ((state_.flags & MOUSE_RBUTTON) && moved) {
    PostPair(EVENT_RDRAG, state_.hovered);
    return;
  }
  PostObjectEvent(EVENT_MOUSE_MOVE, listener_);
  UpdateHover(x, y);
}

void InputModule::OnMouseWheel(int x, int y, int delta, uint32_t flags) {
  (void)flags;
  if (!inputEnabled_) return;
  ToViewPoint(x, y);
  // The wheel acts on the focused object, not on the one under the pointer; a delta of 0 posts
  // nothing.
  if (delta < 0) PostPair(EVENT_WHEEL_DOWN, state_.focus);
  else if (delta > 0) PostPair(EVENT_WHEEL_UP, state_.focus);
}

// The hover was taken at the last motion or run; since then a board may have
// been hidden, or an object removed or moved away from the still pointer, and
// a press must never land on what is no longer there to be pressed.
void InputModule::HoverAtPress(int x, int y) {
  if (state_.flags & (MOUSE_LBUTTON | MOUSE_RBUTTON)) return;  // the pressed object keeps the hover
  ObjectModule* objects = Objects();
  if (objects == nullptr) return;
  SceneObject* top = objects->HitTestView(x, y);
  // An object that takes no input, or that a modal object shuts out, counts as 0 here. If nothing
  // was hovered either, the hover is already right and no events are posted.
  const int id = TakesInput(top) && IsInputAllowed(top->GetId()) ? top->GetId() : 0;
  if (id != state_.hovered) UpdateHover(x, y);
}

bool InputModule::PointerMessage(int& x, int& y, uint32_t set, uint32_t clear) {
  if (!inputEnabled_) return false;
  ToViewPoint(x, y);
  // Must come before the flags are set: once a left or right button is marked as held, UpdateHover
  // refuses to move to another object.
  if (set & (MOUSE_LBUTTON | MOUSE_RBUTTON | MOUSE_MBUTTON)) HoverAtPress(x, y);
  state_.flags |= set;
  // A press or release ends the resting state too. ToViewPoint has set the still time to 0, so Run
  // can report a new rest later.
  state_.flags &= ~(clear | MOUSE_RESTING);
  return true;
}

// The listener hears of the release in any case but not of the click. The hovered object gets the
// button-up even when the pointer has left it, which lets it end a drag or a pressed look.
void InputModule::ReleaseButton(int x, int y, int upCode, int clickCode) {
  PostObjectEvent(upCode, listener_);
  PostObjectEvent(EVENT_BUTTON_RELEASED, listener_);
  PostObjectEvent(upCode, state_.hovered);
  // A click needs only that the release lies inside the object hovered at the press.
  if (HitTestObject(x, y, state_.hovered)) {
    PostObjectEvent(clickCode, state_.hovered);
    PostObjectEvent(EVENT_BUTTON_RELEASED, state_.hovered);
  }
}

void InputModule::OnLButtonDown(int x, int y, uint32_t flags) {
  (void)flags;
  if (!firstInputSent_) {
    PostPair(EVENT_FIRST_INPUT, state_.hovered);
    firstInputSent_ = true;
  }
  if (!PointerMessage(x, y, MOUSE_LBUTTON, 0)) return;
  // Run time stamps, so double clicks are measured at the run's granularity.
  const uint32_t now = GetLastRunTime();
  // The second press must come strictly within the time limit and on the very same pixel. It
  // clears the pending mark, so a third quick press starts a new pair instead of making a second
  // double click.
  if (pressPending_ && now - pressTime_ < doubleClickTime_ && x == pressX_ && y == pressY_) {
    pressPending_ = false;
    pressTime_ = 0;
    // An object without a double-click subscription sees a second press.
    if (!PostObjectEvent(EVENT_DOUBLE_CLICK, listener_)) PostObjectEvent(EVENT_LBUTTON_DOWN, listener_);
    if (!PostObjectEvent(EVENT_DOUBLE_CLICK, state_.hovered)) PostObjectEvent(EVENT_LBUTTON_DOWN, state_.hovered);
  } else {
    pressPending_ = true;
    pressTime_ = now;
    pressX_ = x;
    pressY_ = y;
    PostPair(EVENT_LBUTTON_DOWN, state_.hovered);
  }
  // The object pressed becomes the candidate for focus; FindFocusable decides which object really
  // gets it.
  SetFocusObject(state_.hovered);
}

void InputModule::OnLButtonUp(int x, int y, uint32_t flags) {
  (void)flags;
  if (!PointerMessage(x, y, 0, MOUSE_LBUTTON)) return;
  ReleaseButton(x, y, EVENT_LBUTTON_UP, EVENT_CLICK);
  // While the button was held the hover stayed with the pressed object. It can move on now, but
  // not before ReleaseButton has sent that object its events.
  UpdateHover(x, y);
}

void InputModule::OnLButtonDblClk(int x, int y, uint32_t flags) {
  (void)flags;
  if (!PointerMessage(x, y, 0, MOUSE_LBUTTON)) return;
  // Both codes are posted whatever the first one returns; in OnLButtonDown the press is a fallback
  // for a missing double-click subscription.
  for (const int target : {listener_, state_.hovered}) {
    PostObjectEvent(EVENT_DOUBLE_CLICK, target);
    PostObjectEvent(EVENT_LBUTTON_DOWN, target);
  }
}

void InputModule::OnRButtonDown(int x, int y, uint32_t flags) {
  (void)flags;
  if (PointerMessage(x, y, MOUSE_RBUTTON, 0)) PostPair(EVENT_RBUTTON_DOWN, state_.hovered);
}

// The next run's hover check brings the hover up to date.
void InputModule::OnRButtonUp(int x, int y, uint32_t flags) {
  (void)flags;
  if (PointerMessage(x, y, 0, MOUSE_RBUTTON)) ReleaseButton(x, y, EVENT_RBUTTON_UP, EVENT_RCLICK);
}

// Receivers tell a middle press from a release by the flag in the state copy.
void InputModule::OnMButtonDown(int x, int y, uint32_t flags) {
  (void)flags;
  if (PointerMessage(x, y, MOUSE_MBUTTON, 0)) PostPair(EVENT_MBUTTON, state_.hovered);
}

void InputModule::OnMButtonUp(int x, int y, uint32_t flags) {
  (void)flags;
  if (PointerMessage(x, y, 0, MOUSE_MBUTTON)) PostPair(EVENT_MBUTTON, state_.hovered);
}

void InputModule::OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) {
  if (!inputEnabled_) return;
  state_.keyFlags = flags;
  state_.flags |= MOUSE_KEY_HELD;
  state_.keyDown = vk;
  // A key pressed again must not stand in the state as both down and up.
  if (state_.keyUp == vk) state_.keyUp = 0;
  state_.repeat = repeat;
  PostPair(EVENT_KEY_DOWN, state_.focus);
}

void InputModule::OnKeyUp(uint32_t vk, uint32_t repeat, uint32_t flags) {
  if (!inputEnabled_) return;
  state_.keyFlags = flags;
  state_.flags &= ~static_cast<uint32_t>(MOUSE_KEY_HELD);
  state_.keyUp = vk;
  // Releasing another key leaves keyDown alone: with A held and then B pressed, keyDown is B, and
  // letting go of A keeps it so.
  if (state_.keyDown == vk) state_.keyDown = 0;
  state_.repeat = repeat;
  PostPair(EVENT_KEY_UP, state_.focus);
}

void InputModule::OnChar(uint32_t ch, uint32_t repeat, uint32_t flags) {
  (void)repeat, (void)flags;
  if (!inputEnabled_) return;
  const uint8_t c = static_cast<uint8_t>(ch);
  if (pendingLead_ != 0) {
    const uint8_t lead = pendingLead_;
    // Cleared before the trail is checked, so a lead byte is used for one following byte at most.
    // 0xC4 then 0xE3 is posted as one two-byte character; 0xC4 then 0x31 drops the lead and posts
    // "1".
    pendingLead_ = 0;
    if (IsGbkTrail(c)) {
      state_.character[0] = lead;
      state_.character[1] = c;
      state_.character[2] = state_.character[3] = 0;
      PostPair(EVENT_CHAR, state_.focus);
      return;
    }
    // A lead byte without its trail is dropped; this byte stands on its own.
  }
  if (platform::IsGbkLead(c)) {
    pendingLead_ = c;
    return;
  }
  // Control bytes (they come as key events) and bytes that begin no character.
  if (c < 32 || c >= 127) return;
  state_.character[0] = c;
  state_.character[1] = state_.character[2] = state_.character[3] = 0;
  PostPair(EVENT_CHAR, state_.focus);
}

// Returns the previous focus, or 0 when nothing changed; 0 can also mean that nothing had the
// focus before.
int InputModule::SetFocusObject(int id) {
  ObjectModule* objects = Objects();
  if (objects == nullptr) return 0;
  const int next = objects->FindFocusable(id);
  if (next == state_.focus) return 0;
  if (SceneObject* old = objects->GetObject(state_.focus)) {
    old->ClearFlags(OBJ_FOCUSED);
    PostObjectEvent(EVENT_FOCUS_OUT, state_.focus);
  }
  if (SceneObject* obj = objects->GetObject(next)) {
    obj->AddFlags(OBJ_FOCUSED);
    PostObjectEvent(EVENT_FOCUS_IN, next);
  }
  // The focus is replaced after both events are posted, so state copies made for them still name
  // the old object.
  const int previous = state_.focus;
  state_.focus = next;
  return previous;
}

// The state holds the view point; the move takes a client point, so the
// view's corner comes off first (an odd window's view starts at -1, and the
// still pointer would walk a pixel at every refresh).
void InputModule::RefreshHover() {
  ObjectModule* objects = Objects();
  const ViewRect view = objects != nullptr ? objects->GetViewRect() : ViewRect{};
  OnMouseMove(state_.x - view.left, state_.y - view.top, 0);
}

void InputModule::LeaveHover() {
  PostObjectEvent(EVENT_MOUSE_LEAVE, state_.hovered);
  state_.hovered = 0;
}

void InputModule::UpdateCursor() {
  if (!cursorShown_) return;
  ObjectModule* objects = Objects();
  // A scene object of this name takes over the drawing of the cursor. It is called directly rather
  // than through a message, so the cursor is applied before this method returns.
  if (SceneObject* cursor = objects != nullptr ? objects->FindObjectByName("object_cursor") : nullptr) {
    EventRecord rec;
    cursor->OnEvent(MakeEventRecord(&rec, cursor->GetId(), EVENT_CURSOR_APPLY, 0, 0));
    return;
  }
  platform::SetCursor(cursor_ != 0 ? cursor_ : platform::GetSystemCursor(platform::SystemCursor::Arrow));
}

int InputModule::SetListener(int id) {
  const int previous = listener_;
  listener_ = id;
  return previous;
}

void InputModule::SetCursorHandle(std::intptr_t cursor) {
  if (cursor != cursor_) {
    cursor_ = cursor;
    // Setting a different cursor also shows it again if it was hidden; setting the same one leaves
    // the hidden state alone.
    ShowMouseCursor(true);
  }
  UpdateCursor();
}

// ShowCursor changes a counter and returns it. From -3 the calls return -2, -1 and 0, and the loop
// stops after three; the step limit ends it if the count never gets there.
void InputModule::ShowSystemCursor() {
  for (int i = 0; i < kCursorCountSteps && platform::ShowCursor(true) < 0; ++i) {
  }
}

void InputModule::ShowMouseCursor(bool show) {
  if (show == cursorShown_) return;
  cursorShown_ = show;
  if (show) {
    ShowSystemCursor();
  } else {
    // Counts down until the result is negative: from 0 a single call gives -1 and hides the
    // cursor.
    for (int i = 0; i < kCursorCountSteps && platform::ShowCursor(false) >= 0; ++i) {
    }
  }
}

void InputModule::SubscribeListener(int code, const EventRecord* record) {
  ObjectModule* objects = Objects();
  if (SceneObject* listener = objects != nullptr ? objects->GetObject(listener_) : nullptr)
    listener->AddSubscription(code, record);
}

void InputModule::UnsubscribeListener(int code) {
  ObjectModule* objects = Objects();
  if (SceneObject* listener = objects != nullptr ? objects->GetObject(listener_) : nullptr)
    listener->Unsubscribe(code);
}

void InputModule::OnKillFocus() {
  PostPair(EVENT_INPUT_RESET, state_.hovered);
  // The real release may go to another window, so an object still held is sent its button-up now.
  // No click follows.
  if (state_.flags & MOUSE_LBUTTON) PostObjectEvent(EVENT_LBUTTON_UP, state_.hovered);
  if (state_.flags & MOUSE_RBUTTON) PostObjectEvent(EVENT_RBUTTON_UP, state_.hovered);
  LeaveHover();
  SetFocusObject(0);
  // The desktop gets its cursor back; the module's own shown flag stays.
  ShowSystemCursor();
  // Comes after the events above, which need the hovered id, the focus and the button flags.
  // Clearing the flags also keeps a later move from being taken for a drag.
  state_ = MouseState{};
  pendingLead_ = 0;
  firstInputSent_ = false;
}

// Returns false without a core or window and then leaves inside as it was; Run skips the enter and
// leave events in that case.
bool InputModule::QueryPointerInWindow(bool& inside) {
  GameCore* core = GetCore();
  platform::Window* window = core != nullptr ? core->GetWindow() : nullptr;
  if (window == nullptr) return false;
  int x = 0, y = 0;
  platform::GetCursorScreenPos(x, y);
  const platform::Rect r = window->GetScreenRect();
  inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
  return true;
}

int InputModule::Run() {
  DrainMessages();
  const uint32_t now = GetLastRunTime();
  // The first run has no earlier time stamp to subtract, so it adds nothing to the still time.
  if (hasPreviousRun_) stillTime_ += now - previousRun_;
  if (stillTime_ >= restTime_ && !(state_.flags & MOUSE_RESTING)) {
    PostPair(EVENT_MOUSE_REST, state_.hovered);
    // Keeps the rest event from being repeated at each run; motion or a button message clears it.
    state_.flags |= MOUSE_RESTING;
  }
  previousRun_ = now;
  hasPreviousRun_ = true;

  ObjectModule* objects = Objects();
  // Finds objects that appeared, vanished or moved under a still pointer. While the left button is
  // held the pressed object keeps the hover, so the check is skipped.
  if (objects != nullptr && !(state_.flags & MOUSE_LBUTTON)) {
    SceneObject* obj = objects->HitTestView(state_.x, state_.y);
    if (state_.hovered != 0) {
      if (!TakesInput(obj) || obj->GetId() != state_.hovered) RefreshHover();
    } else if (TakesInput(obj)) {
      RefreshHover();
    }
  }
  // A removed or hidden object must not go on receiving keys, so its focus is taken away here at
  // the next run.
  if (objects != nullptr && state_.focus != 0) {
    SceneObject* focus = objects->GetObject(state_.focus);
    if (focus == nullptr || !focus->IsShown() || !focus->IsVisible()) SetFocusObject(0);
  }

  bool inside = false;
  if (QueryPointerInWindow(inside)) {
    // Compared with the last known side of the window edge, so enter and leave are each posted
    // once per crossing and not at every run.
    if (inside && !pointerInWindow_) {
      if (cursorShown_) UpdateCursor();
      PostObjectEvent(EVENT_WINDOW_ENTER, listener_);
      pointerInWindow_ = true;
    } else if (!inside && pointerInWindow_) {
      PostPair(EVENT_WINDOW_LEAVE, state_.hovered);
      pointerInWindow_ = false;
    }
  }
  return 1;
}

// Without a module the caller gets a default state rather than leftover values.
MouseState* CopyMouseState(const InputModule* module, MouseState* out) {
  if (out == nullptr) return out;
  *out = module != nullptr ? module->GetMouseState() : MouseState{};
  return out;
}
