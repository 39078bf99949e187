// A small scene for the painting tests: pictures from the test pack
// tests/fixtures/paint/scene.obr composed in a 48 x 32 view by the paint
// module, and the same scene composed by the scalar blitter model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/paint_module.h"

struct SceneItem {
  const char* picture;
  double x, y, width, height, angle, alpha;
  uint32_t flags;
};

inline constexpr int kSceneWidth = 48;
inline constexpr int kSceneHeight = 32;
inline constexpr uint32_t kSceneFill = 0x00604020;  // COLORREF

// In the test programs, which know the source folder.
#ifdef ZORP_SOURCE_DIR
inline std::string ScenePackPath() { return std::string(ZORP_SOURCE_DIR) + "/tests/fixtures/paint/scene.obr"; }
inline std::string SceneGoldenPath() { return std::string(ZORP_SOURCE_DIR) + "/tests/fixtures/paint/scene.png"; }
#endif
// The items, in draw order; the camera sits at the view's centre, so an item
// at (x, y) is centred on view pixel (x, y).
std::vector<SceneItem> SceneItems();

// Fills the background, blits "red" onto it and presents every item over the
// whole view (the module must have loaded the scene pack and be sized).
void ComposeScene(GdiPaintModule& paint, const std::vector<SceneItem>& items);
// One present of the given rectangles with every item (what the object
// module sends when all items meet them).
void PresentScene(GdiPaintModule& paint, const std::vector<SceneItem>& items,
                  const std::vector<ViewRect>& rects);

// The whole scene drawn by the scalar model: 0xFFRRGGBB as the screen shows it.
std::vector<uint32_t> ReferenceScene(GdiPaintModule& paint, const std::vector<SceneItem>& items);
