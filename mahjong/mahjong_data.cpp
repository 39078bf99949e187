/*
 * Decodes bout values from the two raw records as little-endian words and builds nicknames, chat
 * lines and board sizes on top of them. The record pointer is fetched again on each read, so no
 * value is cached here. The texts draw on the record readers, while the metrics depend on screen
 * size, chair count and mode.
 */
#include "mahjong/mahjong_data.h"

#include "mahjong/mahjong_text.h"
#include "platform/bytes.h"
#include "session/format_text.h"
#include "session/game_app.h"

int32_t CMahjongData::Head(size_t offset) {
  // All four bytes must fit, so 6068 is the last offset that reads; a later one gives 0.
  const uint8_t* r = GetTableRecord();
  return r && offset + 4 <= kTableRecordBytes ? platform::GetLeI32(r + offset) : 0;
}

void CMahjongData::SetHead(size_t offset, int32_t value) {
  uint8_t* r = GetTableRecord();
  if (r && offset + 4 <= kTableRecordBytes) platform::PutLeI32(r + offset, value);
}

int32_t CMahjongData::Result(size_t offset) {
  const uint8_t* r = GetResultRecord();
  return r && offset + 4 <= kResultRecordBytes ? platform::GetLeI32(r + offset) : 0;
}

void CMahjongData::GetDice(int32_t out[4]) {
  for (size_t i = 0; i < 4; ++i) out[i] = Head(kHeadDice + 4 * i);
}

std::string CMahjongData::PlayerName(int chair) const {
  std::string name;
  if (names_) {
    name = names_(chair);
  } else if (CGameApp* app = CGameApp::Current()) {
    name = app->GetPlayerName(chair);
  }
  return mahjong::CutText(name, mahjong::kNicknameBytes);
}

std::string CMahjongData::GetBaseScoreLabel() { return IsSilverGame() ? "基础银" : "基础分"; }

// Both formats must take an int, two strings and an int, in that order: round, banker, label, base
// value.
std::string CMahjongData::FormatBankerText(const char* silverFormat, const char* scoreFormat) {
  const bool silver = IsSilverGame();
  // The formats are our own literals; the nickname and label go in as %s.
  return FormatText(silver ? silverFormat : scoreFormat, GetRoundNo(), PlayerName(GetBankerChair()).c_str(),
                   GetBaseScoreLabel().c_str(), silver ? GetBaseSilver() : GetBaseScore());
}

std::string CMahjongData::FormatRoundLine() {
  return FormatBankerText("【第%d局】庄：<c=255>%s <>\r\n         %s：<c=255>%d<> 两\r\n",
                          "【第%d局】庄：<c=255>%s <>\r\n         %s：<c=255>%d<> 分\r\n");
}

namespace {
bool SmallScreen() {
  CGameApp* app = CGameApp::Current();
  return app && app->IsSmallScreen();
}
}  // namespace

int CMahjongData::GetBoardWidth() {
  // Multiplying before dividing keeps the fraction: 1024 * 14 / 18 gives 796, or 786 on a small
  // screen.
  int w = screenWidth_ * 14 / 18;
  return SmallScreen() ? w - 10 : w;
}
int CMahjongData::GetBoardHeight() { return screenHeight_ / 6; }
int CMahjongData::GetMetricC() { return SmallScreen() && mode == 2 ? 72 : 36; }
// Four chairs give 120 on a small screen, 200 otherwise.
int CMahjongData::GetMetricD() { return SmallScreen() ? 16 * chairCount + 56 : 32 * chairCount + 72; }
int CMahjongData::GetMetricE() { return SmallScreen() ? 16 * chairCount + 68 : 24 * chairCount + 68; }
