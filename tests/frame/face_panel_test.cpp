// The face panel on a headless engine with the side bar's skin: a left
// press on a face sends its name to "SubSystem" and hides the panel, a right
// press asks to insert it, the page buttons turn pages and their cells never
// pick; the face under the mouse is framed and plays in a preview box
// beside it, and leaves it for a button cell, an empty cell or the panel's
// hiding.
#include <gtest/gtest.h>

#include <string>

#include "engine/canvas_object.h"
#include "engine/resource_module.h"
#include "engine/sprite_object.h"
#include "frame/face_panel.h"
#include "session/frame_events.h"
#include "ui/button_object.h"
#include "ui/support/ui_scene.h"

namespace {

using ui_test::Recorder;
using ui_test::UiScene;

// The skin's face codes: one character of each row.
constexpr const char* kFirst[] = {"开", "笑", "哭", "怒", "惊", "喜", "羞", "困", "酷", "晕"};
constexpr const char* kSecond[] = {"心", "脸", "眼", "嘴", "眉", "鼻", "头", "手"};
std::string Code(int i) { return std::string(kFirst[i / 8]) + kSecond[i % 8]; }

constexpr int kCell = 36;

struct Panel {
  UiScene scene{400, 320};
  Recorder* side = nullptr;
  CFacePanel* panel = nullptr;
  // faces: how many of the index; the skin draws 80, more have no pictures.
  explicit Panel(int faces = 80) {
    auto* res = dynamic_cast<ResourceModule*>(scene.Core().GetModule(MODULE_RESOURCE));
    if (res) {
      EXPECT_GT(res->LoadPack((std::string(ZORP_BINARY_DIR) + "/app/skins/side.obr").c_str()), 0);
    }
    side = scene.Add(new Recorder);
    side->SetName("SubSystem");
    panel = scene.Add(new CFacePanel);
    panel->Create(10, 8, 32, 2);
    std::string index;
    for (int i = 0; i < 80 && i < faces; ++i) index += (i ? "|" : "") + Code(i) + "=" + std::to_string(i);
    panel->LoadIndex(index);
    for (int i = 80; i < faces; ++i) panel->AddFace("x" + std::to_string(i), "#x" + std::to_string(i), i);
    panel->MoveTo(200, 160);
    panel->Show();
  }
  int Left() const { return static_cast<int>(panel->GetGrid()->GetLeft()); }
  int Top() const { return static_cast<int>(panel->GetGrid()->GetTop()); }
  // An input at the centre of cell (column, row).
  void At(int code, int column, int row) {
    scene.Fire(panel->GetGrid(), code, Left() + column * kCell + kCell / 2, Top() + row * kCell + kCell / 2);
  }
  void Press(int code, int column, int row) {
    panel->Show();
    At(code, column, row);
  }
  void Click(CButtonObject* button) {
    const int x = static_cast<int>(button->GetX()), y = static_cast<int>(button->GetY());
    scene.Fire(button->GetImage(), EVENT_CLICK, x, y);
  }
  std::string LastName(int code) const {
    const Recorder::Seen* s = side->Last(code);
    return s ? reinterpret_cast<const char*>(s->param1) : "<none>";
  }
};

TEST(FacePanel, PicksInsertsAndTurnsPages) {
  Panel p(100);
  ASSERT_NE(p.panel->GetGrid(), nullptr);
  EXPECT_EQ(p.panel->Grid().PerPage(), 78);
  EXPECT_EQ(p.panel->Grid().Pages(), 2);
  p.Press(EVENT_LBUTTON_DOWN, 3, 1);
  EXPECT_EQ(p.LastName(EVENT_FACE_PICKED), "#" + Code(13));
  EXPECT_FALSE(p.panel->IsShown());
  p.Press(EVENT_RBUTTON_DOWN, 0, 0);
  EXPECT_EQ(p.LastName(EVENT_FACE_INSERT), "#" + Code(0));

  // The page buttons sit on the two last cells: the previous one is off on
  // the first page, the next one on the last.
  CButtonObject* previous = p.panel->GetPreviousButton();
  CButtonObject* next = p.panel->GetNextButton();
  ASSERT_TRUE(previous && next);
  EXPECT_DOUBLE_EQ(previous->GetX(), p.Left() + 8 * kCell + kCell / 2.0);
  EXPECT_DOUBLE_EQ(next->GetY(), p.Top() + 7 * kCell + kCell / 2.0);
  EXPECT_EQ(previous->GetFrame(), CButtonObject::kFrameDisabled);
  EXPECT_NE(next->GetFrame(), CButtonObject::kFrameDisabled);
  p.panel->Show();
  p.Click(next);
  EXPECT_EQ(p.panel->Grid().Page(), 1);
  EXPECT_NE(previous->GetFrame(), CButtonObject::kFrameDisabled);
  EXPECT_EQ(next->GetFrame(), CButtonObject::kFrameDisabled);
  p.Press(EVENT_LBUTTON_DOWN, 1, 0);
  EXPECT_EQ(p.LastName(EVENT_FACE_PICKED), "#" + Code(79));
  p.Press(EVENT_LBUTTON_DOWN, 2, 7);  // page 1 holds faces 78-99 only
  EXPECT_EQ(p.LastName(EVENT_FACE_PICKED), "#" + Code(79));
  p.Click(previous);
  EXPECT_EQ(p.panel->Grid().Page(), 0);

  // A press that reaches the grid on a button cell (a disabled button lets
  // it through) picks nothing and turns no page.
  const int picked = p.side->Count(EVENT_FACE_PICKED);
  p.Press(EVENT_LBUTTON_DOWN, 8, 7);
  p.Press(EVENT_RBUTTON_DOWN, 9, 7);
  EXPECT_EQ(p.panel->Grid().Page(), 0);
  EXPECT_EQ(p.side->Count(EVENT_FACE_PICKED), picked);
  EXPECT_EQ(p.side->Count(EVENT_FACE_INSERT), 1);
}

TEST(FacePanel, TheFaceUnderTheMouseIsFramedAndPreviewed) {
  Panel p;
  CanvasObject* frame = p.panel->GetHoverFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(frame->IsShown());
  // Faces on the left three columns are previewed on the right, the others
  // on the left; the box's centre is one cell in from the grid's corner.
  const double left = p.Left(), top = p.Top(), right = left + 10 * kCell;
  const struct {
    int column, row;
    double boxX;
  } cases[] = {{0, 0, right - kCell}, {2, 5, right - kCell}, {3, 1, left + kCell}, {9, 6, left + kCell}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column * 10 + c.row);
    p.At(EVENT_MOUSE_MOVE, c.column, c.row);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_DOUBLE_EQ(frame->GetX(), left + c.column * kCell + kCell / 2.0);
    EXPECT_DOUBLE_EQ(frame->GetY(), top + c.row * kCell + kCell / 2.0);
    CanvasObject* box = p.panel->GetPreviewBox();
    SpriteObject* face = p.panel->GetPreviewSprite();
    ASSERT_TRUE(box && face);
    EXPECT_TRUE(box->IsShown());
    EXPECT_DOUBLE_EQ(box->GetX(), c.boxX);
    EXPECT_DOUBLE_EQ(box->GetY(), top + kCell);
    EXPECT_DOUBLE_EQ(face->GetX(), box->GetX());
    EXPECT_DOUBLE_EQ(face->GetWidth(), CFacePanel::kPreviewFace);
    EXPECT_DOUBLE_EQ(face->GetHeight(), CFacePanel::kPreviewFace);
    EXPECT_GT(face->GetZ(), box->GetZ());
    ImageInfo shown, wanted;
    face->GetImageInfo(&shown);
    p.panel->GetImageInfo(&wanted, ("obf" + Code(c.column + 10 * c.row)).c_str(), 0);
    ASSERT_NE(wanted.record, nullptr);
    EXPECT_EQ(shown.record, wanted.record);
    // The name in red in the box's corner, over a white box.
    EXPECT_EQ(box->GetPixel(0, 0) & 0xFFFFFF, 0u) << "the box's border";
  }
  // The preview plays while the mouse stays on it.
  SpriteObject* face = p.panel->GetPreviewSprite();
  bool changed = false;
  const int first = face->GetFrame();
  for (int i = 0; i < 40 && !changed; ++i) {
    p.scene.RunFor(50);
    changed = face->GetFrame() != first;
  }
  EXPECT_TRUE(changed) << "the face's frames run";

  // A button cell and an empty cell (page 1 holds two faces) frame nothing
  // and close the preview.
  p.At(EVENT_MOUSE_MOVE, 1, 1);
  EXPECT_TRUE(frame->IsShown());
  p.At(EVENT_MOUSE_MOVE, 8, 7);
  EXPECT_FALSE(frame->IsShown());
  EXPECT_FALSE(p.panel->GetPreviewBox()->IsShown());
  p.Click(p.panel->GetNextButton());
  p.At(EVENT_MOUSE_MOVE, 0, 0);
  EXPECT_TRUE(frame->IsShown()) << "face 78";
  p.At(EVENT_MOUSE_MOVE, 5, 3);
  EXPECT_FALSE(frame->IsShown()) << "no face 113";
  EXPECT_FALSE(p.panel->GetPreviewBox()->IsShown());

  // Leaving the grid takes the frame away; coming back to the same face
  // frames it again.
  p.At(EVENT_MOUSE_MOVE, 1, 0);
  EXPECT_TRUE(frame->IsShown());
  p.At(EVENT_MOUSE_LEAVE, 1, 0);
  EXPECT_FALSE(frame->IsShown());
  p.At(EVENT_MOUSE_MOVE, 1, 0);
  EXPECT_TRUE(frame->IsShown());

  // Hiding the panel stops the preview and takes the frame with it.
  p.panel->Hide();
  EXPECT_FALSE(frame->IsShown());
  EXPECT_FALSE(p.panel->GetPreviewBox()->IsShown());
  const int still = face->GetFrame();
  p.scene.RunFor(1000);
  EXPECT_EQ(face->GetFrame(), still) << "its animation was cancelled";

  // A face of the index without its picture is framed but not previewed.
  Panel more(100);
  more.Click(more.panel->GetNextButton());
  more.At(EVENT_MOUSE_MOVE, 0, 0);
  ASSERT_NE(more.panel->GetPreviewBox(), nullptr);
  EXPECT_TRUE(more.panel->GetPreviewBox()->IsShown()) << "face 78 has its picture";
  more.At(EVENT_MOUSE_MOVE, 2, 0);
  EXPECT_TRUE(more.panel->GetHoverFrame()->IsShown()) << "face 80";
  EXPECT_FALSE(more.panel->GetPreviewBox()->IsShown());
}

TEST(FacePanel, ANewGridStartsAtTheFirstPageOrHidesWithoutCells) {
  Panel p;
  p.Click(p.panel->GetNextButton());
  EXPECT_EQ(p.panel->Grid().Page(), 1);
  p.panel->SetGrid(5, 4);
  EXPECT_EQ(p.panel->Grid().Page(), 0);
  EXPECT_EQ(p.panel->Grid().PerPage(), 18);
  EXPECT_EQ(p.panel->Grid().Pages(), 5);
  EXPECT_DOUBLE_EQ(p.panel->GetGrid()->GetWidth(), 5 * kCell);
  EXPECT_DOUBLE_EQ(p.panel->GetGrid()->GetHeight(), 4 * kCell);
  EXPECT_DOUBLE_EQ(p.panel->GetNextButton()->GetX(), p.Left() + 4 * kCell + kCell / 2.0);
  EXPECT_TRUE(p.panel->IsShown());
  p.panel->SetGrid(2, 1);
  EXPECT_EQ(p.panel->Grid().Pages(), 0);
  EXPECT_FALSE(p.panel->IsShown());
}

}  // namespace
