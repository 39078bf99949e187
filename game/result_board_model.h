// What the result board shows for a finished hand: the four player rows with
// their silver, score and part in the hand, the fan list of the shown chair
// with its total, the header's chair and icon, and the next hand's deposit.
// The board draws this; clicking a player row switches the shown chair.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr int32_t EVENT_RESULT_SHOW_CHAIR = 80000095;
inline constexpr int32_t EVENT_RESULT_CLOSE = 80001134;

struct ResultPlayerRow {
  int chair = 0;
  std::string name;    // at most 31 bytes
  int32_t silver = 0;  // "%d两"
  int32_t score = 0;   // "%d分"
  std::string status;  // 胡, 自摸, 点炮 or empty; at most 7 bytes
};

struct ResultFanRow {
  std::string name;  // at most 15 bytes
  int32_t count = 0;
};

enum class ResultIcon { kNone, kHu, kStandoff };

class ResultBoardModel {
 public:
  static constexpr int kChairs = 4;
  static constexpr int kFans = 100;
  static constexpr int32_t kBaseFanPoints = 8;

  // Takes the game part of a result record (a shorter record reads as zero
  // past its end); the shown chair is the winner, or the own chair on a draw.
  // When the record also holds the winner's hu record, the winner's total is
  // the score the hand was settled with (a fan counted once per occurrence
  // adds its points once there); else the sum of the fan rows.
  void SetResult(const uint8_t* record, size_t length, int ownChair,
                 const std::function<std::string(int chair)>& playerName);
  // A click on player row chair: true when the header and fans changed.
  bool ShowChair(int chair);

  int ShownChair() const { return shown_; }
  int Winner() const { return winner_; }
  int Thrower() const { return thrower_; }
  // The row with the hover look after a fill: the winner's, else the own.
  int MarkedRow() const { return winner_ >= 0 ? winner_ : ownChair_; }
  ResultIcon Icon() const;
  const std::array<ResultPlayerRow, kChairs>& Players() const { return players_; }
  const std::vector<ResultFanRow>& Fans() const { return fans_; }
  int32_t FanTotal() const { return total_; }
  std::string TotalText() const;
  int32_t Deposit() const { return deposit_; }
  std::string DepositText() const;
  // Entry index of the record's fan-name text; empty past its end.
  std::string FanName(int index) const;

 private:
  int32_t Word(size_t at) const;
  void FillFans();

  std::vector<uint8_t> record_;
  std::vector<std::string> fanNames_;
  std::array<ResultPlayerRow, kChairs> players_{};
  std::vector<ResultFanRow> fans_;
  int shown_ = 0, winner_ = -1, thrower_ = -1, ownChair_ = 0;
  int32_t total_ = 0, deposit_ = 0;
  int32_t settled_ = -1;  // the winner's settled score; -1 when the record has none
};
