// Scene-object flag words, child-link flags, object types, layer limits and
// the scene objects' own event codes; events as EventRecords.
#pragma once

#include <cstdint>

// SceneObject flag word.
enum ObjectFlag : uint32_t {
  OBJ_INPUT = 0x1,              // takes input; only such objects are hit-tested
  OBJ_CLIP = 0x2,               // drawing and hit tests limited to the clip rectangle
  OBJ_PIXEL_HIT = 0x4,          // hit test through the image's pixels
  OBJ_MASK_MODE = 0x8,          // draw only onto fully opaque destination pixels
  OBJ_SMOOTH_ROTATE = 0x20,     // bilinear sampling when rotated
  OBJ_TOPMOST = 0x40,           // set by SetTopMost
  OBJ_MOUSE_TRANSPARENT = 0x80, // hit tests skip the object
  OBJ_FOCUSABLE = 0x100,
  OBJ_FOCUSED = 0x200,
  OBJ_CLIP_MOVES = 0x400,       // with OBJ_CLIP: the clip rectangle moves with the object
  OBJ_INVERT = 0x800,           // drawing inverts the destination
  OBJ_INVISIBLE = 0x1000,       // not drawn, although it may be shown
  OBJ_SMOOTH_SCALE = 0x4000,    // bilinear resampling when drawn at another size
};

// Which changes of the parent a child follows (ChildLink flags).
enum ChildLinkFlag : uint32_t {
  LINK_REMOVE_WITH_PARENT = 0x1,
  LINK_ROTATE = 0x2,
  LINK_ALPHA = 0x8,
  LINK_INPUT = 0x10,
  LINK_UPDATE = 0x20,
  LINK_SCALE = 0x40,
  LINK_SIZE = 0x80,
  LINK_HIDE_WITH_PARENT = 0x1000,
  LINK_HIDDEN_BY_PARENT = 0x2000,  // state: the parent hid the child under 0x1000
  LINK_CLIP = 0x4000,
  LINK_Z = 0x8000,
  LINK_MOVE = 0x10000,
  LINK_BROADCAST = 0x20000,
  LINK_SUBSCRIPTIONS = 0x40000,
  LINK_SHOW = 0x80000,
  LINK_HIDE = 0x100000,
};

// Everything but input, hide-with-parent and subscriptions.
inline constexpr uint32_t LINK_FOLLOW_ALL = 1818859;
static_assert(LINK_FOLLOW_ALL == (LINK_REMOVE_WITH_PARENT | LINK_ROTATE | LINK_ALPHA | LINK_UPDATE |
                                  LINK_SCALE | LINK_SIZE | LINK_CLIP | LINK_Z | LINK_MOVE |
                                  LINK_BROADCAST | LINK_SHOW | LINK_HIDE));

// SceneObject::GetObjectType.
enum ObjectType : int {
  OBJECT_PLAIN = 1,
  OBJECT_SPRITE = 2,
  OBJECT_CANVAS = 3,
  OBJECT_UI = 4,
  OBJECT_CHECK_BOX = 6,
  OBJECT_IMAGE_BUTTON = 8,
};

inline constexpr double OBJECT_MAX_Z = 999989.0;
inline constexpr uint32_t LAYER_MAX = 1000000;
inline constexpr uint32_t LAYER_TOPMOST = 1000100;

// The scene objects' own event codes.
inline constexpr int EVENT_DRAG = 19840331;
inline constexpr int EVENT_DRAG_MOVE = 19840372;
inline constexpr int EVENT_SHOW = 19840375;
inline constexpr int EVENT_HIDE = 19840376;
inline constexpr int EVENT_RELEASE_DATA = 19840388;
inline constexpr int EVENT_RELEASE_DATA2 = 19840389;
// Input codes, inclusive.
inline constexpr int EVENT_INPUT_FIRST = 19840325;
inline constexpr int EVENT_INPUT_LAST = 19840353;

inline bool IsInputEvent(int code) { return code >= EVENT_INPUT_FIRST && code <= EVENT_INPUT_LAST; }
