// CMahjongSeatData: the table's geometry between chairs and the places on
// screen. Position 0 is the next chair (own + 1), 1 the opposite one, 2 the
// previous one and 3 the own chair; a looker-on sees the table from the
// chair it watches.
#pragma once

#include <functional>

#include "mahjong/game_data_base.h"

class CMahjongSeatData : public CGameDataBase {
 public:
  CMahjongSeatData();

  virtual void GetSidePositions(int position, int* a, int* b);
  virtual void GetOtherPositions(int position, int* a, int* b);
  virtual int PositionToSeat(int position);
  virtual int PrevSeat4(int position);
  virtual int NextSeat4(int position);
  virtual int OppositeSeat4(int x) { return (x + 2) % 4; }
  virtual int SeatToPosition(int chair);
  virtual int PrevSeat(int chair) { return (chairCount + chair - 1) % chairCount; }
  virtual int NextSeat(int chair) { return (chair + 1) % chairCount; }
  virtual int OppositeSeat(int x) { return (x + 2) % 4; }
  virtual void PlaySound(int resourceId, int flags);

  // Where the own chair comes from (the application's chair unless a test
  // or a replay sets its own).
  void SetOwnChairSource(std::function<int()> source) { ownChair_ = std::move(source); }
  int OwnChair() const { return ownChair_(); }

  int32_t chairCount = 4;
  int32_t seatSlots = 4;
  int32_t mode = 1;

 private:
  std::function<int()> ownChair_;
};
