// The input module's vocabulary: the pointer and key state that input events
// carry, the input event codes and the module's messages. Objects take these
// codes by subscribing (to themselves or on the input listener).
#pragma once

#include <cstdint>

#include "engine/object_flags.h"

// The pointer and key state, copied into param2 of every input event (unless
// the subscription gives its own) and given out by CopyMouseState. The first
// four fields are what drag handlers read.
struct MouseState {
  int32_t x = 0;  // pointer in view coordinates
  int32_t y = 0;
  int32_t dx = 0;  // change since the previous pointer message
  int32_t dy = 0;
  uint32_t flags = 0;  // MouseStateFlag
  int32_t hovered = 0;  // object ids, 0 for none
  int32_t focus = 0;
  uint32_t keyFlags = 0;  // flags word of the last key message
  uint32_t keyDown = 0;   // virtual key of the last press, 0 once it is up
  uint32_t keyUp = 0;     // virtual key of the last release, 0 once pressed again
  uint32_t repeat = 0;
  uint8_t character[4] = {};  // one byte and 0, or a GBK lead and trail byte
};

enum MouseStateFlag : uint32_t {
  MOUSE_LBUTTON = 0x10,
  MOUSE_RBUTTON = 0x20,
  MOUSE_RESTING = 0x10000,
  MOUSE_MBUTTON = 0x80000,
  MOUSE_KEY_HELD = 0x100000,
};

// Input event codes (EVENT_INPUT_FIRST..EVENT_INPUT_LAST); EVENT_DRAG is the
// scene objects' own (object_flags.h). "listener", "hovered" and "focus" say
// who gets them besides subscribers of the listener.
inline constexpr int EVENT_MOUSE_ENTER = 19840325;      // new hovered object
inline constexpr int EVENT_MOUSE_LEAVE = 19840326;      // old hovered object
inline constexpr int EVENT_MOUSE_MOVE = 19840327;       // listener; hovered
inline constexpr int EVENT_LBUTTON_DOWN = 19840328;     // listener, hovered
inline constexpr int EVENT_LBUTTON_UP = 19840329;       // listener, hovered
inline constexpr int EVENT_CLICK = 19840330;            // hovered
static_assert(EVENT_DRAG == 19840331);                  // listener, hovered
inline constexpr int EVENT_RBUTTON_DOWN = 19840332;     // listener, hovered
inline constexpr int EVENT_RBUTTON_UP = 19840333;       // listener, hovered
inline constexpr int EVENT_RCLICK = 19840334;           // hovered
inline constexpr int EVENT_RDRAG = 19840335;            // listener, hovered
inline constexpr int EVENT_BUTTON_RELEASED = 19840336;  // listener; hovered after a click
inline constexpr int EVENT_DOUBLE_CLICK = 19840337;     // listener, hovered
inline constexpr int EVENT_MOUSE_REST = 19840338;       // listener, hovered
inline constexpr int EVENT_MOUSE_WAKE = 19840339;       // listener, hovered
inline constexpr int EVENT_MBUTTON = 19840340;          // listener, hovered (down or up by the flag)
inline constexpr int EVENT_WHEEL_UP = 19840342;         // listener, focus
inline constexpr int EVENT_WHEEL_DOWN = 19840343;       // listener, focus
inline constexpr int EVENT_KEY_DOWN = 19840345;         // listener, focus
inline constexpr int EVENT_KEY_UP = 19840346;           // listener, focus
inline constexpr int EVENT_CHAR = 19840347;             // listener, focus
inline constexpr int EVENT_FIRST_INPUT = 19840348;      // listener, hovered
inline constexpr int EVENT_INPUT_RESET = 19840349;      // listener, hovered
inline constexpr int EVENT_WINDOW_ENTER = 19840350;     // listener
inline constexpr int EVENT_WINDOW_LEAVE = 19840351;     // listener, hovered
inline constexpr int EVENT_FOCUS_IN = 19840352;         // new focus object
inline constexpr int EVENT_FOCUS_OUT = 19840353;        // old focus object
static_assert(EVENT_FOCUS_OUT == EVENT_INPUT_LAST);
// Handed straight to the object named "object_cursor", never queued.
inline constexpr int EVENT_CURSOR_APPLY = 19840360;

// The input module's messages.
enum InputMessage : int32_t {
  MSG_FREE_INPUT_EVENT = 1043,  // param1: a delivered input EventRecord
  MSG_ENABLE_INPUT = 1044,
  MSG_DISABLE_INPUT = 1045,
};
