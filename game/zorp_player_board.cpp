/*
 * Places a player's plate and its ready animation by seat, both worked out from the current table
 * geometry, and picks the plate frame by hover.
 */
#include "game/zorp_player_board.h"

#include "engine/image_record.h"
#include "engine/sprite_object.h"
#include "mahjong/seat_board_layout.h"

namespace {
constexpr const char* kPlateImage = "PlayerBoardSmall";
constexpr int kPlateFrame = 0, kHoverFrame = 2;
}  // namespace

int CZorpPlayerBoard::PlateFrame() { return Hovered() ? kHoverFrame : kPlateFrame; }

void CZorpPlayerBoard::PlaceBySeat() {
  const TableGeometry g = Geometry();
  ImageInfo plate;
  GetImageInfo(&plate, kPlateImage, 0);
  const BoardPlace at = PlaceBoardBySeat(SeatPosition(), g.left, g.top, g.right, g.bottom, plate.height, true, ChairCount());
  MovePlate(at.x, at.y, at.angle);
  // The animation is placed from the same geometry, so it has to be placed again whenever the
  // plate is.
  CalcPosition();
}

void CZorpPlayerBoard::CalcPosition() {
  SpriteObject* mark = Animation();
  // A board without an animation has nothing to place.
  if (!mark) return;
  const TableGeometry g = Geometry();
  const BoardPlace at = PlaceReadyAnimation(SeatPosition(), g.viewWidth, g.left, g.top, g.right, g.bottom,
                                            static_cast<int>(mark->GetWidth()), static_cast<int>(mark->GetHeight()));
  mark->MoveTo(at.x, at.y);
  mark->Update();
}

void CZorpPlayerBoard::ResetRound() {
  CPlayerBoard::ResetRound();
  HideAnimation();
}
