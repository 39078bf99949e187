// The hall's command line: field count, quotes, defaults of the optional
// fields, the default port and the relaunch line read back.
#include <gtest/gtest.h>

#include "session/support/session_fixture.h"
#include "engine/support/test_home.h"

namespace {

// Feeds `|`-separated launch lines to a TestGameApp and checks what its getters report.
// SetCommandLine only supplies the text, so ParseCommandLine has to succeed before the getters
// mean anything. Questions meant for the player collect in `app.questions`, which lets a test tell
// a refused line from an accepted one. The relaunch test chains two apps, the output of one being
// the input of the other.
TEST(CommandLine, FewerThanNineFieldsAskTheQuestionAndFail) {
  TestHome home("cmdline_");
  // No fields, then one short of the minimum, bare and quoted: the quotes do not count as a field.
  for (const char* line : {"", "1|2|3|4|5|6|7|8", "\"1|2|3|4|5|6|7|8\""}) {
    TestGameApp app;
    app.SetCommandLine(line);
    EXPECT_FALSE(app.ParseCommandLine()) << line;
    // Stops here on a wrong count, since the next check indexes the first question.
    ASSERT_EQ(app.questions.size(), 1u) << line;
    EXPECT_EQ(app.questions[0], "该程序必须从游戏大厅中启动,是否启动游戏大厅？\r\n\r\n(frame2.0)");
  }
}

TEST(CommandLine, NineFieldsKeepTheDefaultsOfTheOptionalOnes) {
  TestHome home("cmdline_");
  TestGameApp app;
  // The values differ from one another, so two swapped fields would fail a check. The ninth field,
  // 1, is the looker-on flag.
  app.SetCommandLine("12|game.example|33|4455|66|1001|5|2|1");
  ASSERT_TRUE(app.ParseCommandLine());
  EXPECT_TRUE(app.questions.empty());
  EXPECT_EQ(app.GetGameID(), 12);
  EXPECT_EQ(app.GetServerHost(), "game.example");
  EXPECT_EQ(app.GetHallValue2(), 33);
  EXPECT_EQ(app.GetHallWnd(), 4455u);
  EXPECT_EQ(app.GetHallValue4(), 66);
  EXPECT_EQ(app.GetUserID(), 1001);
  EXPECT_EQ(app.GetTableNO(), 5);
  EXPECT_EQ(app.GetChairNO(), 2);
  EXPECT_TRUE(app.IsLookOn());
  // From here on the getters read fields ten to fifteen, which the line lacks.
  EXPECT_FALSE(app.IsRelaunched());
  EXPECT_EQ(app.GetGameName(), "");
  EXPECT_EQ(app.GetServerPort(), 21464);
  EXPECT_EQ(app.GetRoomOption(), 0);
  EXPECT_EQ(app.GetRoomConfig(), 0);
  EXPECT_EQ(app.GetRoomExtraFlags(), 0);
}

TEST(CommandLine, QuotesPortAndLongFields) {
  TestHome home("cmdline_");
  // A port field of 0 gives 21464 just as a missing one does. Overlong text is cut, not refused:
  // 40 host characters become 31, 200 name characters 127.
  struct Case {
    std::string line;
    std::string host;
    int port;
    std::string name;
    int32_t option;
  } cases[] = {
      {"\"1|h|2|3|4|5|6|7|0|0|名字|0|4|8|16\"", "h", 21464, "名字", 4},
      {"1|h|2|3|4|5|6|7|0|0|name|9000", "h", 9000, "name", 0},
      // Atoi semantics: trailing text ends the number, an empty field is 0.
      {"1|h|2|3|4|5|6|7|0|0||12ab|x", "h", 12, "", 0},
      {"1|" + std::string(40, 'a') + "|2|3|4|5|6|7|0|0|" + std::string(200, 'b'), std::string(31, 'a'), 21464,
       std::string(127, 'b'), 0},
  };
  for (const auto& c : cases) {
    TestGameApp app;
    app.SetCommandLine(c.line);
    ASSERT_TRUE(app.ParseCommandLine()) << c.line;
    EXPECT_EQ(app.GetServerHost(), c.host) << c.line;
    EXPECT_EQ(app.GetServerPort(), c.port) << c.line;
    EXPECT_EQ(app.GetGameName(), c.name) << c.line;
    EXPECT_EQ(app.GetRoomOption(), c.option) << c.line;
  }
}

TEST(CommandLine, UnquotedLineIsSplitUnchanged) {
  TestHome home("cmdline_");
  TestGameApp app;
  // The line ends in a quote but does not start with one, so the last quote must stay in the name.
  app.SetCommandLine("1|h|2|3|4|5|6|7|0|0|say \"hi\"");
  ASSERT_TRUE(app.ParseCommandLine());
  EXPECT_EQ(app.GetGameName(), "say \"hi\"");
}

TEST(CommandLine, RelaunchLineGivesTheSameFieldsAsLookerOffAndRelaunched) {
  TestHome home("cmdline_");
  TestGameApp first;
  // Fields nine and ten are 1 and 0, the opposite of what the relaunched app must report.
  first.SetCommandLine("9|srv|22|333|44|555|6|3|1|0|游戏|7000|1|2|3");
  ASSERT_TRUE(first.ParseCommandLine());
  const std::string line = first.MakeRelaunchLine();
  EXPECT_EQ(line.front(), '"');
  TestGameApp second;
  second.SetCommandLine(line);
  ASSERT_TRUE(second.ParseCommandLine());
  EXPECT_EQ(second.GetGameID(), 9);
  EXPECT_EQ(second.GetServerHost(), "srv");
  EXPECT_EQ(second.GetHallValue2(), 22);
  EXPECT_EQ(second.GetHallWnd(), 333u);
  EXPECT_EQ(second.GetHallValue4(), 44);
  EXPECT_EQ(second.GetUserID(), 555);
  EXPECT_EQ(second.GetTableNO(), 6);
  EXPECT_EQ(second.GetChairNO(), 3);
  EXPECT_FALSE(second.IsLookOn());
  EXPECT_TRUE(second.IsRelaunched());
  EXPECT_EQ(second.GetGameName(), "游戏");
  EXPECT_EQ(second.GetServerPort(), 7000);
  EXPECT_EQ(second.GetRoomOption(), 1);
  EXPECT_EQ(second.GetRoomConfig(), 2);
  EXPECT_EQ(second.GetRoomExtraFlags(), 3);
}

TEST(CommandLine, OfflineModeReadsNothing) {
  TestHome home("cmdline_");
  TestGameApp app;
  // No line is set: outside offline mode an empty one fails with a question.
  app.SetOfflineMode(1);
  EXPECT_TRUE(app.ParseCommandLine());
  EXPECT_TRUE(app.questions.empty());
}

}  // namespace
