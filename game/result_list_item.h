// CResultListItem: one row of the result board's lists, a player row (name,
// silver, score and part in the hand) or a fan row (name and count), drawn
// over the list's row picture whenever its index is set.
#pragma once

#include <cstdint>
#include <string>

#include "frame/option_item.h"

class CResultListItem : public COptionItem {
 public:
  enum Kind { kPlayerRow = 0, kFanRow = 1 };
  // The row's hover frame (the list box's own is 3).
  static constexpr int kFrameHoverRow = 2;

  struct PlayerBlock {
    int32_t silver = 0;
    int32_t score = 0;
    std::string status;  // at most 7 bytes
    std::string name;    // at most 31 bytes
  };
  struct FanBlock {
    int32_t count = 0;
    std::string name;  // at most 15 bytes
  };

  void OnEnter() override;
  void SetIndex(int index) override;

  void SetRowKind(int kind) { kind_ = kind; }
  void SetPlayerData(int chair, const PlayerBlock& block);
  void SetFanData(const FanBlock& block);

  int Chair() const { return chair_; }
  int RowKind() const { return kind_; }
  const PlayerBlock& Player() const { return player_; }
  const FanBlock& Fan() const { return fan_; }

 private:
  void DrawRowText();

  int chair_ = 0;
  int kind_ = kPlayerRow;
  PlayerBlock player_;
  FanBlock fan_;
};
