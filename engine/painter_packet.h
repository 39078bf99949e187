// The render packet: what the object module hands the paint module once per
// run that has dirty rectangles. The paint module composes it, returns the
// items to the pool and frees the rectangles and the packet.
#pragma once

#include <cstdint>

#include "engine/scene_object_types.h"

class BlockPool;
class ImageRef;

// One object to draw, a block of the object module's item pool.
struct DrawItem {
  ObjectGeometry geometry;    // x and y relative to the view rectangle's left and top
  ImageRef* image = nullptr;  // the object's image reference
  DrawItem* next = nullptr;   // the next item, in draw order
};

struct RenderPacket {
  int32_t cameraX = 0;
  int32_t cameraY = 0;
  BlockPool* itemPool = nullptr;  // where the items go back
  ViewRect* rects = nullptr;      // new[]-allocated, relative to the view's left and top
  int32_t rectCount = 0;
  DrawItem* first = nullptr;
};

// The paint module's messages.
enum PaintMessage : int32_t {
  MSG_PRESENT = 1033,     // param1: a RenderPacket, consumed
  MSG_PAINT = 1034,       // param1: the device to copy to, or 0 for the window
  MSG_FREE_IMAGE = 1035,  // param1: a new-allocated ImageRecord, freed and deleted
};
