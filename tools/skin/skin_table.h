// The skin's pictures as data: every picture the program names, with its
// size, frame count and the function that draws one frame of it. A pack is a
// table of these; new art is a new row (or a new table for a new pack).
#pragma once

#include <span>
#include <string>

#include "tools/skin/skin_paint.h"

namespace skin {

struct PictureSpec;
// Draws frame `frame` of the picture into f.
using DrawFn = void (*)(Frame& f, int frame, const PictureSpec& spec);

struct PictureSpec {
  const char* name;    // the name the program asks for (GBK), without extension
  int width, height;   // of one frame
  int frames;
  DrawFn draw;
  const char* label;   // a caption or a variant the drawing function reads
  int hotX = 0, hotY = 0;  // cut points of three-piece pictures
};

// Tables naming the same file go into one pack, in the order listed.
struct PackSpec {
  const char* file;  // under skins/
  std::span<const PictureSpec> (*pictures)();
  // A named text resource of the pack (nullptr: none).
  const char* textName = nullptr;
  std::string (*text)() = nullptr;
};

// skins/common.obr: the engine's controls.
std::span<const PictureSpec> CommonPictures();
// skins/replay.obr: the replay panel.
std::span<const PictureSpec> ReplayPictures();
// skins/mjtable.obr: the table: tile sets, wall, dice, clock, seat boards.
std::span<const PictureSpec> MahjongPictures();
// Also skins/mjtable.obr: the action buttons, the start button and its slogan.
std::span<const PictureSpec> ActionButtonPictures();
// Also skins/mjtable.obr: the skill and volume panels, their buttons, the
// sort's glow and spark.
std::span<const PictureSpec> ToolPanelPictures();
// The seat board's plate (three frames), drawn with the table's art and
// packed with the frame's pictures.
void DrawSeatPlate(Frame& f, int frame, const PictureSpec& spec);
// skins/frame.obr: the game window's chrome, felt, boxes, boards and lists.
std::span<const PictureSpec> FramePictures();
// skins/side.obr: the side bar's bars, buttons, dialogs and faces, and the
// face index text "表情索引.text".
std::span<const PictureSpec> SidePictures();
std::string FaceIndexText();
// skins/match.obr: the match panel's pictures, glyph strips and result dialog.
std::span<const PictureSpec> MatchPictures();
// Also skins/frame.obr: the frame's skinned scroll bar and volume slider.
std::span<const PictureSpec> WidgetPictures();
// A gold key of four looks (normal, hover, pressed, disabled) filling the
// frame, and the same with the picture's label as its caption.
void DrawGoldKey(Frame& f, int look, double radius);
void DrawGoldButton(Frame& f, int frame, const PictureSpec& spec);
// skins/gameresult.obr: the result and settings boards.
std::span<const PictureSpec> ResultPictures();

}  // namespace skin
