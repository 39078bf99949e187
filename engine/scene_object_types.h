// Plain records of the scene: events, object geometry and view rectangles.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// An event for one object. Parameters are integers or pointers.
struct EventRecord {
  int32_t target = 0;  // object id
  int32_t code = 0;    // EngineEvent or an application code
  std::intptr_t param1 = 0;
  std::intptr_t param2 = 0;
};

inline EventRecord* MakeEventRecord(EventRecord* record, int target, int code, std::intptr_t param1,
                                    std::intptr_t param2) {
  record->target = target;
  record->code = code;
  record->param1 = param1;
  record->param2 = param2;
  return record;
}

// A pixel rectangle of the view; right and bottom exclusive.
struct ViewRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool Empty() const { return left >= right || top >= bottom; }
  friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

// The geometry block of a scene object, copied whole by GetGeometry and
// SetGeometry; the object module keeps a snapshot of it per object.
struct ObjectGeometry {
  double x = -100000.0;  // centre of the object's rectangle
  double y = -100000.0;
  double z = 0;
  double angle = 0;      // degrees, positive counter-clockwise on the screen
  double alpha = 1.0;
  double width = 0;
  double height = 0;
  uint32_t flags = 0;    // ObjectFlag
  uint32_t layer = 0;
  int32_t shown = 0;
  ViewRect clip;
  int32_t reserved = 0;
};

// Angles are turned with pi taken as 3.14159, as everywhere in the engine.
inline constexpr double kEngineDegToRad = 0.01745327777777778;

// The pixel that holds a scene coordinate: the one rounding rule of the
// engine for bounds, draw positions and hit tests alike, so that what is
// drawn and what is marked for redrawing can never differ by a pixel
// (truncation would send -6.4 to -6 but 6.9999 to 6). Saturates at the int32
// range; NaN gives the lowest value.
inline int32_t FloorToPixel(double v) {
  const double f = std::floor(v);
  if (!(f > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (!(f < std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(f);
}

// A size taken to whole pixels (the blitter draws at truncated sizes).
inline int32_t TruncateToPixel(double v) {
  if (!(v > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (!(v < std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}
