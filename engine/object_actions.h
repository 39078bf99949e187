// The records of the object module's timed actions: an action is a callback
// run at an interval until it reports finished; groups chain actions so that
// the actions of one group run in parallel and a following group starts only
// when the one before it has finished.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/scene_object_types.h"

class GameCore;
class SceneObject;

// Called with the owner, the action's parameter block, the core and the ms
// since the action's first run; nonzero when the action is finished.
using ActionCallback = int (*)(SceneObject* owner, void* data, GameCore* core, uint32_t elapsed);

// Room for the makers' parameter blocks: 64 bytes of values, a deferred
// call's function pointer beside its 60 argument bytes, and a flip's copy of
// the other face's picture descriptor beside its angles on 64-bit builds.
inline constexpr size_t kActionDataSize = 88;

struct ActionGroup;

// One timed action, a block of the object module's action pool.
struct ActionRecord {
  uint64_t handle = 0;           // unique among actions and groups
  ActionGroup* group = nullptr;  // the group the action counts towards
  SceneObject* owner = nullptr;  // what the callback works on; cancel by object
  int32_t waiting = 0;           // 1 while its group waits for a preceding group
  int32_t cancelled = 0;
  uint32_t startTime = 0;        // GameCore::GetTime scale
  uint32_t lastRun = 0;
  uint32_t interval = 0;         // ms between calls
  alignas(8) uint8_t data[kActionDataSize] = {};
  ActionCallback callback = nullptr;
  EventRecord done;              // delivered when finished, if its code is nonzero
  ActionRecord* next = nullptr;  // the action list
  int32_t started = 0;           // the first run happened (a start time of 0 is a time)
};

// A node of the action tree, a block of the object module's group pool.
struct ActionGroup {
  uint64_t handle = 0;
  ActionGroup* parent = nullptr;
  ActionGroup* predecessor = nullptr;  // must finish before this one starts
  ActionGroup* successor = nullptr;    // starts when this one finishes
  ActionGroup* firstChild = nullptr;   // the first chain begun inside this group
  ActionGroup* nextSibling = nullptr;
  int32_t pending = 0;                 // unfinished actions and child chains
  // The module's list of groups alive, so that a stale group pointer handed
  // in by a message is recognised.
  ActionGroup* liveNext = nullptr;
  ActionGroup* livePrev = nullptr;
};
