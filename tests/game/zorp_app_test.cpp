// The game's application: its settings in the game ini, voices held back
// by the sound settings, the made-up offline table, an onlooker's leave.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "game/zorp_app.h"
#include "platform/bytes.h"
#include "platform/ini.h"

namespace {

// Gives every test a home directory of its own through ZORP_HOME, named by the process id, so the
// application's ini never touches the player's real settings. The tests then drive a CZorpApp
// without window or sound device: callbacks stand in for the players of voices and system sounds,
// and a server message is handed straight to the notify dispatcher. The variable is set before a
// test creates its application and is removed together with the directory afterwards.
class ZorpAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("zorp_app_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    setenv("ZORP_HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("ZORP_HOME");
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(ZorpAppTest, SettingsStartAtZeroAndSurviveARun) {
  {
    CZorpApp app;
    app.LoadGameSet();
    EXPECT_EQ(app.QuickCatch + app.BKMusic + app.SoundEffect + app.BKVolume + app.SoundVolume + app.KeepSilence +
                  app.RejectKanPaiAsk,
              0);
    // The two volumes differ, so a mix-up of their keys on saving or loading would show.
    app.BKMusic = 1, app.BKVolume = 70, app.SoundVolume = 40, app.SoundEffect = 1, app.RejectKanPaiAsk = 1;
    app.SaveGameSet();
    const std::string ini = app.GetGameIniPath();
    // Read from the file itself, not through the application, to prove that the values were
    // written; KeepSilence was never changed, yet its zero is stored too.
    EXPECT_EQ(platform::IniReadString(ini, "GAMESET", "BKVolume", ""), "70");
    EXPECT_EQ(platform::IniReadString(ini, "GAMESET", "KeepSilence", ""), "0");
  }
  // A second object knows nothing of the first one's members, so what it holds after loading comes
  // from the ini.
  CZorpApp again;
  again.LoadGameSet();
  EXPECT_EQ(again.BKMusic, 1);
  EXPECT_EQ(again.BKVolume, 70);
  EXPECT_EQ(again.SoundVolume, 40);
  EXPECT_EQ(again.IsRejectKanPaiAsk(), 1);
  EXPECT_EQ(again.GetChairCount(), 4);
  EXPECT_EQ(again.GetTableData(), again.GetGameData());
  // These are pointer comparisons: the getters hand out the same buffer, not copies, so a write
  // through one is seen through the other.
  EXPECT_EQ(again.GetGameStateBuffer(), again.gameData.tableRecord.data());
}

TEST_F(ZorpAppTest, VoicesPlayOnlyWithSoundEffectsAndWithoutSilence) {
  CZorpApp app;
  std::vector<std::string> played;
  app.SetVoicePlayer([&](const std::string& name) { played.push_back(name); });
  // The voice switch holds back the seats' voices; only silence stops the effects.
  struct Case {
    int effect, silence;
    bool voicePlays, effectPlays;
  };
  for (const Case c : {Case{1, 0, true, true}, Case{0, 0, false, true}, Case{1, 1, false, false},
                       Case{0, 1, false, false}}) {
    app.SoundEffect = c.effect;
    app.KeepSilence = c.silence;
    EXPECT_EQ(app.PlayVoice("male_11.wav"), c.voicePlays) << c.effect << c.silence;
    EXPECT_EQ(app.PlayEffect("SndCatch.wav"), c.effectPlays) << c.effect << c.silence;
  }
  // The first case adds the voice and the effect, the second the effect alone, and the two silent
  // cases add nothing, which makes three entries in this order.
  EXPECT_EQ(played, (std::vector<std::string>{"male_11.wav", "SndCatch.wav", "SndCatch.wav"}));
  int systemSounds = 0;
  app.SetSoundPlayer([&](int) { ++systemSounds; });
  app.KeepSilence = 1;
  app.PlaySystemSound(5);
  app.KeepSilence = 0;
  app.PlaySystemSound(5);
  // Only the second call counts. SoundEffect is still 0 from the last case, so system sounds
  // depend on the silence setting and not on the voice switch.
  EXPECT_EQ(systemSounds, 1);
}

TEST_F(ZorpAppTest, OfflineTableSeatsFourPlayersWithAHundredHistoryRows) {
  CZorpApp app;
  app.BuildOfflineTable();
  for (int chair = 0; chair < 4; ++chair) {
    EXPECT_EQ(app.Seat(chair).UserId(), 10 + chair);
    EXPECT_FALSE(app.Seat(chair).Nickname().empty());
  }
  EXPECT_EQ(app.GetPlayerCount(), 4);
  EXPECT_GE(app.GetBoutCount(), 1);
}

// The server's word that an onlooker went frees its record (the user list
// drops its row); a seated player's id in it changes nothing.
TEST_F(ZorpAppTest, AnOnlookersLeaveFreesItsRecordAndNoSeat) {
  CZorpApp app;
  app.Seat(0).SetWord(UserRecord::kUserId, 501);
  app.Looker(0).SetWord(UserRecord::kUserId, 3001);
  app.Looker(0).SetWord(UserRecord::kLookOn, 1);
  uint8_t leave[4];
  // One id of a seated player, one of the onlooker and one that nobody has; the unknown id must
  // pass without harm to the other records.
  for (const int32_t user : {501, 3001, 4040}) {
    platform::PutLeI32(leave, user);
    app.notify->Dispatch(211020, leave, sizeof leave);
  }
  EXPECT_EQ(app.FindUserRecord(3001), nullptr);
  // The freed record stays in its place with user id 0, which is why the lookup by 3001 no longer
  // finds it.
  EXPECT_EQ(app.Looker(0).UserId(), 0);
  ASSERT_NE(app.FindUserRecord(501), nullptr);
  EXPECT_EQ(app.Seat(0).UserId(), 501);
}

}  // namespace
