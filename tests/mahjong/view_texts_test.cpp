// The table's chat lines: names escaped before they join the mark-up, the
// auto-play pause, the round header.
#include "mahjong/view_texts.h"

#include <gtest/gtest.h>

namespace mahjong {
namespace {

TEST(ViewTexts, NamesAreEscapedBeforeTheyJoinTheMarkup) {
  EXPECT_EQ(EscapeMarkup("a#b<c>d"), "a##b#<c#>d");
  EXPECT_EQ(EscapeMarkup("张三"), "张三");
  // A name that tries to colour the line or open a picture stays text.
  const std::string line = PlayerReadyLine("<c=255>x#b");
  EXPECT_NE(line.find("#<c=255#>x##b"), std::string::npos) << line;
  EXPECT_EQ(line.find("<c=255>x"), std::string::npos);
  EXPECT_NE(PlayerOfflineLine("<b>").find("#<b#>掉线了"), std::string::npos);
  EXPECT_NE(PlayerBackLine(0xF67130, "#").find("##重新回到"), std::string::npos);
  EXPECT_NE(AskSeeCardsLine(">").find("请求#>给我看牌"), std::string::npos);
  EXPECT_NE(ShowCardsPermissionLine("<a", false, "b>").find("#<a禁止b#>看牌"), std::string::npos);
}

TEST(ViewTexts, AutoPlayPauseCountsTheSecondsLeft) {
  EXPECT_NE(AutoPlayWaitLine(10000, 13000).find("还需要3秒"), std::string::npos);
  EXPECT_NE(AutoPlayWaitLine(10000, 10000).find("还需要6秒"), std::string::npos);
  EXPECT_NE(AutoPlayWaitLine(10000, 14999).find("还需要1秒"), std::string::npos);
  EXPECT_EQ(AutoPlayWaitLine(10000, 15000), "");
  // Across the tick counter's wrap.
  EXPECT_NE(AutoPlayWaitLine(0xFFFFFC18u, 1000).find("还需要4秒"), std::string::npos);
}

TEST(ViewTexts, RoundHeaderNamesTheBase) {
  const std::string silver = RoundHeaderLines(12, 3, true, 500);
  EXPECT_NE(silver.find("<第12桌,第3局>"), std::string::npos);
  EXPECT_NE(silver.find("【第3局】基础银：<c=255>500<>两"), std::string::npos);
  EXPECT_NE(RoundHeaderLines(1, 1, false, 20).find("基础分：<c=255>20<>分"), std::string::npos);
}

}  // namespace
}  // namespace mahjong
