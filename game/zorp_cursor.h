// CZorpCursor: the table's cursor object. Its two cursor resources are
// drawn by the program: 288, the table's arrow, and 291, the hand shown
// over an own tile the player may take up.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/cursor_object.h"

class CZorpCursor : public CursorObject {
 public:
  static constexpr int kArrowResource = 288, kHandResource = 291;
  static constexpr int kCursorSize = 32;

  std::intptr_t AddFromResource(int resource, int id) override;
  int UseResource(int resource) override;

  // The resource's picture (kCursorSize squared, 0xAARRGGBB) and hot spot;
  // empty for a resource the program does not carry.
  static std::vector<uint32_t> ResourcePixels(int resource, int* hotX, int* hotY);
};
