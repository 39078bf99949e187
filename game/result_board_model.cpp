/*
 * Turns a raw result record into the player rows, fan list and total that the board draws.
 * SetResult keeps a zero-padded copy of the record, derives winner, thrower and settled total from
 * it, and fills the rows. FillFans then rebuilds the fan list for the shown chair. ShowChair
 * reruns FillFans alone, so it works from the state the last SetResult left.
 */
#include "game/result_board_model.h"

#include <cstdio>

#include "mahjong/mahjong_data.h"
#include "mahjong/mahjong_text.h"
#include "platform/bytes.h"
#include "rules/zorp_fan.h"

namespace {

constexpr size_t kScoreAt = 160, kSilverAt = 192, kDepositAt = 416;
constexpr size_t kNameBytes = 31, kStatusBytes = 7;
// The chairs' hu records after the game part: 88 bytes each, the fan-class
// totals from byte 12.
constexpr size_t kHuRecordBytes = 88, kHuClassTotals = 12;

// Fans that count once per occurrence, with the points of one.
struct CountedFan {
  int fan;
  int32_t points;
};
constexpr CountedFan kCountedFans[] = {{64, 2}, {65, 2}, {73, 1}};

}  // namespace

int32_t ResultBoardModel::Word(size_t at) const {
  return at + 4 <= record_.size() ? platform::GetLeI32(record_.data() + at) : 0;
}

void ResultBoardModel::SetResult(const uint8_t* record, size_t length, int ownChair,
                                 const std::function<std::string(int chair)>& playerName) {
  record_.assign(kResultRecordBytes, 0);
  if (record) std::copy(record, record + std::min(length, kResultRecordBytes), record_.begin());
  fanNames_ = mahjong::SplitFanNames(record_.data() + kResultFanNames, kResultRecordBytes - kResultFanNames);
  ownChair_ = ownChair >= 0 && ownChair < kChairs ? ownChair : 0;
  winner_ = Word(kResultWinnerChair);
  thrower_ = Word(kResultLoserChair);
  if (winner_ < 0 || winner_ >= kChairs) winner_ = -1;
  if (thrower_ < 0 || thrower_ >= kChairs) thrower_ = -1;
  shown_ = winner_ >= 0 ? winner_ : ownChair_;
  settled_ = -1;
  // The hu records lie behind the part copied into record_, so they are read from the caller's
  // buffer: winner 2 starts 176 bytes past the game part. With no winner this unsigned offset has
  // no meaning, and the winner_ test below keeps it unused.
  const size_t hu = kResultRecordBytes + kHuRecordBytes * static_cast<size_t>(winner_);
  if (record && winner_ >= 0 && length >= hu + kHuRecordBytes) {
    HuResult r;
    for (int i = 0; i < FAN_CLASS_COUNT; ++i)
      r.counters[i] = platform::GetLeI32(record + hu + kHuClassTotals + 4 * static_cast<size_t>(i));
    settled_ = CZorpFanCalc::SumFanTable(r, FAN_CLASS_COUNT);
  }
  deposit_ = Word(kDepositAt);
  for (int i = 0; i < kChairs; ++i) {
    ResultPlayerRow& row = players_[static_cast<size_t>(i)];
    row.chair = i;
    row.silver = Word(kSilverAt + 4 * static_cast<size_t>(i));
    row.score = Word(kScoreAt + 4 * static_cast<size_t>(i));
    row.name = mahjong::CutText(playerName ? playerName(i) : std::string(), kNameBytes);
    row.status.clear();
    if (i == winner_) row.status = thrower_ < 0 ? "自摸" : "胡";
    if (i == thrower_) row.status = "点炮";
    row.status = mahjong::CutText(row.status, kStatusBytes);
  }
  // Comes last because FillFans reads fanNames_, shown_, winner_ and settled_, all set above.
  FillFans();
}

bool ResultBoardModel::ShowChair(int chair) {
  if (chair < 0 || chair >= kChairs || chair == shown_) return false;
  shown_ = chair;
  FillFans();
  return true;
}

ResultIcon ResultBoardModel::Icon() const {
  if (winner_ < 0) return ResultIcon::kStandoff;
  return shown_ == winner_ ? ResultIcon::kHu : ResultIcon::kNone;
}

std::string ResultBoardModel::FanName(int index) const {
  return index >= 0 && static_cast<size_t>(index) < fanNames_.size() ? fanNames_[static_cast<size_t>(index)]
                                                                      : std::string();
}

void ResultBoardModel::FillFans() {
  fans_.clear();
  total_ = 0;
  // Anyone but the winner gets a single row of kBaseFanPoints, named by entry 0. On a draw winner_
  // is -1, so each chair takes this way.
  if (shown_ != winner_ || winner_ < 0) {
    fans_.push_back({FanName(0), kBaseFanPoints});
    total_ = kBaseFanPoints;
    return;
  }
  for (int n = 0; n < kFans; ++n) {
    const int32_t points = Word(kResultFanPoints + 4 * static_cast<size_t>(n));
    if (!points) continue;
    std::string name = FanName(n);
    for (const CountedFan& c : kCountedFans) {
      // Points are turned back into a count: 6 points for fan 64 at 2 each give the suffix "x3",
      // while exactly 2 points give no suffix. The cut below applies to name and suffix together.
      if (c.fan == n && points > c.points) name += "x" + std::to_string(points / c.points);
    }
    fans_.push_back({mahjong::CutText(name, mahjong::kFanNameBytes), points});
    total_ += points;
  }
  if (settled_ >= 0) total_ = settled_;
}

std::string ResultBoardModel::TotalText() const { return std::to_string(total_) + "番"; }

std::string ResultBoardModel::DepositText() const { return std::to_string(deposit_) + "两"; }
