// The face panel on a headless engine with the side bar's skin: a left
// press on a face sends its name to "SubSystem" and hides the panel, a right
// press asks to insert it, the page-button cells turn pages and never pick.
#include <gtest/gtest.h>

#include <string>

#include "engine/canvas_object.h"
#include "engine/resource_module.h"
#include "frame/face_panel.h"
#include "session/frame_events.h"
#include "ui/support/ui_scene.h"

namespace {

using ui_test::Recorder;
using ui_test::UiScene;

struct Panel {
  UiScene scene{400, 320};
  Recorder* side = nullptr;
  CFacePanel* panel = nullptr;
  Panel() {
    auto* res = dynamic_cast<ResourceModule*>(scene.Core().GetModule(MODULE_RESOURCE));
    if (res) {
      EXPECT_GT(res->LoadPack((std::string(ZORP_BINARY_DIR) + "/app/skins/side.obr").c_str()), 0);
    }
    side = scene.Add(new Recorder);
    side->SetName("SubSystem");
    panel = scene.Add(new CFacePanel);
    panel->Create(10, 8, 32, 2);
    std::string index;
    for (int i = 0; i < 80; ++i) index += (i ? "|" : "") + std::string("f") + std::to_string(i) + "x=" + std::to_string(i);
    panel->LoadIndex(index);
    panel->MoveTo(200, 160);
    panel->Show();
  }
  // A press at the centre of cell (column, row).
  void Press(int code, int column, int row) {
    CanvasObject* grid = panel->GetGrid();
    const int x = static_cast<int>(grid->GetLeft()) + column * 36 + 18;
    const int y = static_cast<int>(grid->GetTop()) + row * 36 + 18;
    panel->Show();
    scene.Fire(grid, code, x, y);
  }
  std::string LastName(int code) const {
    const Recorder::Seen* s = side->Last(code);
    return s ? reinterpret_cast<const char*>(s->param1) : "<none>";
  }
};

TEST(FacePanel, PicksInsertsAndTurnsPages) {
  Panel p;
  ASSERT_NE(p.panel->GetGrid(), nullptr);
  EXPECT_EQ(p.panel->Grid().Pages(), 2);
  p.Press(EVENT_LBUTTON_DOWN, 3, 1);
  EXPECT_EQ(p.LastName(EVENT_FACE_PICKED), "#f13x");
  EXPECT_FALSE(p.panel->IsShown());
  p.Press(EVENT_RBUTTON_DOWN, 0, 0);
  EXPECT_EQ(p.LastName(EVENT_FACE_INSERT), "#f0x");

  // The two last cells: next page, then previous; neither picks.
  const int before = p.side->Count(EVENT_FACE_PICKED);
  p.Press(EVENT_LBUTTON_DOWN, 9, 7);
  EXPECT_EQ(p.panel->Grid().Page(), 1);
  p.Press(EVENT_LBUTTON_DOWN, 1, 0);
  EXPECT_EQ(p.LastName(EVENT_FACE_PICKED), "#f79x");
  p.Press(EVENT_LBUTTON_DOWN, 2, 0);  // no third face on page 1
  p.Press(EVENT_LBUTTON_DOWN, 8, 7);
  EXPECT_EQ(p.panel->Grid().Page(), 0);
  p.Press(EVENT_RBUTTON_DOWN, 8, 7);  // a right press on a button cell picks nothing
  EXPECT_EQ(p.side->Count(EVENT_FACE_PICKED), before + 1);
  EXPECT_EQ(p.side->Count(EVENT_FACE_INSERT), 1);
}

}  // namespace
