/*
 * Converts both ways between table chairs and screen places, and steps from place to place around
 * the screen. SeatToPosition and PositionToSeat ask for the own chair on each call, so a change of
 * chair needs no reset here. The stepping methods test chairCount, since three players leave place
 * 1 empty.
 */
#include "mahjong/mahjong_seat_data.h"

#include <utility>

#include "session/game_app.h"

CMahjongSeatData::CMahjongSeatData() {
  ownChair_ = [] {
    CGameApp* app = CGameApp::Current();
    return app ? static_cast<int>(app->GetChairNO()) : 0;
  };
}

int CMahjongSeatData::SeatToPosition(int chair) {
  const int own = OwnChair();
  if (chair == own) return 3;
  // Both neighbours are tested before the opposite seat, which is counted modulo 4. With three
  // chairs and own chair 0, chair 2 is both previous and opposite, and this order gives it place
  // 2, not 1.
  if (chair == NextSeat(own)) return 0;
  if (chair == PrevSeat(own)) return 2;
  if (chair == OppositeSeat(own)) return 1;
  return -1;
}

int CMahjongSeatData::PositionToSeat(int position) {
  const int own = OwnChair();
  switch (position) {
    case 0: return NextSeat(own);
    case 1: return OppositeSeat(own);
    case 2: return PrevSeat(own);
    case 3: return own;
    default: return -1;
  }
}

int CMahjongSeatData::NextSeat4(int position) {
  // Three players step 0, 2, 3, 0.
  if (chairCount == 3 && position == 0) return 2;
  return (position + 1) % 4;
}

int CMahjongSeatData::PrevSeat4(int position) {
  if (chairCount == 3 && position == 2) return 0;
  return (position + 3) % 4;
}

void CMahjongSeatData::GetSidePositions(int position, int* a, int* b) {
  int x = -1, y = -1;
  if (chairCount == 4) {
    if (position == 0 || position == 2) x = 1, y = 3;
    else if (position == 1 || position == 3) x = 0, y = 2;
  } else if (chairCount == 3) {
    if (position == 0) x = 2, y = 3;
    else if (position == 1 || position == 3) x = 0, y = 2;
    else if (position == 2) x = 0, y = 3;
  }
  if (a) *a = x;
  if (b) *b = y;
}

void CMahjongSeatData::GetOtherPositions(int position, int* a, int* b) {
  if (!a || !b) return;
  switch (position) {
    case 0: *a = 2, *b = 1; break;
    case 1: *a = 0, *b = 2; break;
    case 2: *a = 0, *b = 1; break;
    default: break;  // the own position leaves the caller's values
  }
  if (chairCount == 3 && *a == 1) std::swap(*a, *b);
}

void CMahjongSeatData::PlaySound(int resourceId, int flags) {
  (void)flags;
  if (CGameApp* app = CGameApp::Current()) app->PlaySystemSound(resourceId);
}
