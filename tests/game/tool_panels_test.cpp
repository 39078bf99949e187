// The table's tool panels in the game's real view on the skin and sounds
// the build makes. The volume panel opens on the [GAMESET] volumes; the
// switches silence the music (the music hook's volume) and the effects
// (the effect volume every effect plays at); the sliders bring them back
// and are kept in [GAMESET]; a press outside closes the panel. The skill
// panel folds away and comes back. Against the table server's robots the
// sort button sorts the own row during a bout under its sweeping glow and
// ends with the sort flag down; it does nothing outside a bout or while a
// choice is open, and switches auto-play off first.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "engine/canvas_object.h"
#include "engine/input_module_events.h"
#include "engine/music_module.h"
#include "engine/sprite_object.h"
#include "frame/volume_slider.h"
#include "game/server/live_table_test.h"
#include "game/zorp_app.h"
#include "game/zorp_view.h"
#include "mahjong/action_bar.h"
#include "mahjong/tile_table.h"
#include "mahjong/tool_panel.h"
#include "net/support/recording_sink.h"
#include "platform/audio.h"
#include "session/frame_events.h"
#include "ui/button_object.h"
#include "ui/support/ui_scene.h"

namespace {


void LoadPacks(ui_test::UiScene& scene) {
  for (const char* pack : {"frame.obr", "mjtable.obr", "gameresult.obr", "gamesound.obr"}) {
    const std::string path = std::string(ZORP_BINARY_DIR) + "/app/skins/" + pack;
    ASSERT_GT(scene.Root()->LoadResourcePack(path.c_str()), 0) << path;
  }
}

void Send(CZorpView* view, int32_t code, std::intptr_t param2 = 0) {
  EventRecord e;
  view->OnEvent(MakeEventRecord(&e, view->GetId(), code, 0, param2));
}

// The picture a button shows is the named one.
bool Shows(GameObject* view, CButtonObject* b, const char* name) {
  ImageInfo info;
  view->GetImageInfo(&info, name, 0);
  return b && b->GetImage() && info.record && b->GetImage()->GetImageRef() &&
         b->GetImage()->GetImageRef()->GetRecord() == info.record;
}

class ToolPanels : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("zorp_tools_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    setenv("ZORP_HOME", dir_.c_str(), 1);
    music_ = new MusicModule;
    ASSERT_EQ(scene_.Core().LoadModule(music_, true, false), ORBILON_RETURN_SUCCESS);
    LoadPacks(scene_);
    if (HasFatalFailure()) return;
    app_.BKMusic = 1, app_.SoundEffect = 1, app_.KeepSilence = 0, app_.BKVolume = 40, app_.SoundVolume = 70;
    view_ = scene_.Add(new CZorpView(app_));
    ASSERT_TRUE(view_->IsRegistered());
  }
  void TearDown() override {
    if (view_ && view_->IsRegistered()) scene_.Root()->RemoveObject(view_, false);
    unsetenv("ZORP_HOME");
    std::filesystem::remove_all(dir_);
  }
  CToolPanel& Tools() { return view_->Tools(); }

  std::filesystem::path dir_;
  ui_test::UiScene scene_{1024, 768};
  MusicModule* music_ = nullptr;
  CZorpApp app_;
  CZorpView* view_ = nullptr;
};

// Entering the table brings the side bar's score history up to date.
TEST_F(ToolPanels, EnteringTheTableRefreshesTheScoreHistory) {
  struct Bars : GameFrameLink {
    int DeliverEvent(const char* name, int32_t code, std::intptr_t) override {
      history += std::string(name) == "AdvertBar" && code == EVENT_SCORE_HISTORY;
      return 1;
    }
    int history = 0;
  } bars;
  app_.SetGameFrame(&bars);
  Send(view_, EVENT_ENTER_GAME);
  app_.SetGameFrame(nullptr);
  EXPECT_EQ(bars.history, 1);
}

TEST_F(ToolPanels, VolumePanelSwitchesAndSliders) {
  // The [GAMESET] volumes: the music plays at 40 %, effects at 70 %.
  EXPECT_FLOAT_EQ(view_->MusicVolume(), 0.4f);
  EXPECT_FLOAT_EQ(view_->EffectVolume(), 0.7f);
  ASSERT_TRUE(music_->IsActive(MusicModule::kMidiChannel));
  EXPECT_FLOAT_EQ(platform::audio::GetMusicVolume(), 0.4f);

  CButtonObject* volume = Tools().Button(CToolPanel::kVolumeEvent);
  ASSERT_NE(volume, nullptr);
  ASSERT_NE(Tools().MusicSlider(), nullptr);
  ASSERT_NE(Tools().SoundSlider(), nullptr);
  EXPECT_FALSE(Tools().IsVolumePanelShown());
  volume->FireClick();
  ASSERT_TRUE(Tools().IsVolumePanelShown());
  EXPECT_TRUE(volume->IsChecked());
  EXPECT_EQ(Tools().MusicSlider()->GetValue(), 40) << "the sliders open on the settings";
  EXPECT_EQ(Tools().SoundSlider()->GetValue(), 70);
  EXPECT_TRUE(Tools().MusicSlider()->IsShown());

  // Music off: the music's volume is 0 and the switch shows the crossed speaker.
  CButtonObject* musicSwitch = Tools().Button(CToolPanel::kMusicSwitchEvent);
  CButtonObject* soundSwitch = Tools().Button(CToolPanel::kSoundSwitchEvent);
  EXPECT_TRUE(Shows(view_, musicSwitch, "btn_VolumeOn"));
  musicSwitch->FireClick();
  EXPECT_FALSE(view_->MusicOn());
  EXPECT_FLOAT_EQ(platform::audio::GetMusicVolume(), 0.0f);
  EXPECT_TRUE(Shows(view_, musicSwitch, "btn_VolumeOff"));
  // Moving the music slider brings the music back at the slider's volume,
  // and the value goes into the settings.
  Tools().MusicSlider()->SetValue(80);
  Tools().MusicSlider()->FireChange();
  EXPECT_TRUE(view_->MusicOn());
  EXPECT_FLOAT_EQ(view_->MusicVolume(), 0.8f);
  EXPECT_FLOAT_EQ(platform::audio::GetMusicVolume(), 0.8f);
  EXPECT_EQ(app_.BKVolume, 80);
  EXPECT_TRUE(Shows(view_, musicSwitch, "btn_VolumeOn"));

  // Effects off: they play at volume 0; on again at the slider's volume.
  soundSwitch->FireClick();
  EXPECT_FALSE(view_->SoundOn());
  EXPECT_FLOAT_EQ(view_->EffectVolume(), 0.0f);
  const uint32_t voice = view_->PlayEffectSound("SndSort");
  ASSERT_NE(voice, 0u);
  EXPECT_FLOAT_EQ(platform::audio::GetVoiceVolume(voice), 0.0f);
  soundSwitch->FireClick();
  EXPECT_FLOAT_EQ(view_->EffectVolume(), 0.7f);
  EXPECT_NEAR(platform::audio::GetVoiceVolume(view_->PlayEffectSound("SndSort")), 0.7f, 0.01f);
  soundSwitch->FireClick();
  Tools().SoundSlider()->SetValue(30);
  Tools().SoundSlider()->FireChange();
  EXPECT_TRUE(view_->SoundOn()) << "the slider switches the effects back on";
  EXPECT_FLOAT_EQ(view_->EffectVolume(), 0.3f);
  EXPECT_EQ(app_.SoundVolume, 30);

  // A press on the volume button itself leaves the closing to its click; a
  // press anywhere else closes the panel.
  MouseState m;
  m.x = static_cast<int32_t>(volume->GetX()), m.y = static_cast<int32_t>(volume->GetY());
  Send(view_, CToolPanel::kVolumeOutsideEvent, reinterpret_cast<std::intptr_t>(&m));
  EXPECT_TRUE(Tools().IsVolumePanelShown());
  m.x = 600, m.y = 300;
  Send(view_, CToolPanel::kVolumeOutsideEvent, reinterpret_cast<std::intptr_t>(&m));
  EXPECT_FALSE(Tools().IsVolumePanelShown());
  EXPECT_FALSE(volume->IsChecked());
  EXPECT_FALSE(Tools().MusicSlider()->IsShown());
  // Opened again, it shows the kept volumes.
  volume->FireClick();
  EXPECT_EQ(Tools().MusicSlider()->GetValue(), 80);
  EXPECT_EQ(Tools().SoundSlider()->GetValue(), 30);
  volume->FireClick();
  EXPECT_FALSE(Tools().IsVolumePanelShown());
}

TEST_F(ToolPanels, SkillPanelFoldsAndComesBack) {
  CanvasObject* skill = Tools().SkillPanel();
  ASSERT_NE(skill, nullptr);
  CButtonObject* hide = Tools().Button(CToolPanel::kHideSkillEvent);
  CButtonObject* show = Tools().Button(CToolPanel::kShowSkillEvent);
  ASSERT_TRUE(hide && show);
  // Before a bout the panel is folded: its right end with the arrow back.
  EXPECT_TRUE(skill->IsShown());
  EXPECT_EQ(skill->GetX(), Tools().SkillX(false));
  EXPECT_EQ(skill->GetLeft() + skill->GetWidth(), CToolPanel::kFoldedPart);
  EXPECT_TRUE(show->IsShown());
  EXPECT_FALSE(hide->IsShown());
  EXPECT_FALSE(Tools().Button(CToolPanel::kSortEvent)->IsInputEnabled());

  show->FireClick();
  scene_.RunFor(2000);
  EXPECT_EQ(skill->GetX(), Tools().SkillX(true));
  EXPECT_EQ(skill->GetLeft(), 0);
  EXPECT_TRUE(hide->IsShown());
  EXPECT_FALSE(show->IsShown());
  // The buttons ride on the panel.
  CButtonObject* autoPlay = view_->AutoPlayButton();
  ASSERT_NE(autoPlay, nullptr);
  EXPECT_EQ(autoPlay->GetClickEvent().code, EVENT_AUTO_PLAY_BUTTON);
  EXPECT_GT(autoPlay->GetLeft(), skill->GetLeft());
  EXPECT_LT(autoPlay->GetLeft() + autoPlay->GetWidth(), skill->GetLeft() + skill->GetWidth());
  EXPECT_EQ(autoPlay->GetY(), skill->GetY());
  EXPECT_TRUE(autoPlay->IsInputEnabled());

  // Folding takes an open volume panel with it.
  Tools().Button(CToolPanel::kVolumeEvent)->FireClick();
  ASSERT_TRUE(Tools().IsVolumePanelShown());
  hide->FireClick();
  scene_.RunFor(2000);
  EXPECT_EQ(skill->GetX(), Tools().SkillX(false));
  EXPECT_EQ(autoPlay->GetY(), skill->GetY());
  EXPECT_LT(autoPlay->GetLeft() + autoPlay->GetWidth(), 0) << "the switch folds away with the panel";
  EXPECT_TRUE(show->IsShown());
  EXPECT_FALSE(hide->IsShown());
  EXPECT_FALSE(Tools().IsVolumePanelShown());
}

// ---- against the table server ---------------------------------------------------------

class ToolPanelsBout : public LiveTableTest {
 protected:
  void SetUp() override { OpenTable("zorp_tools_bout", 1, {"frame.obr", "mjtable.obr", "gameresult.obr", "gamesound.obr"}); }
  // Hands the server's notifications to the view and runs its ticks until
  // done says so; offers are passed.
  bool PumpUntil(const std::function<bool()>& done, int seconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      const std::vector<qmt_test::Delivered> items = sink_.Items();
      for (; seen_ < items.size(); ++seen_) {
        const qmt_test::Delivered& m = items[seen_];
        if (m.IsNotice()) continue;
        app_->GetNotify()->Dispatch(m.id, m.data.data(), static_cast<int32_t>(m.data.size()));
      }
      if (done()) return true;
      if (view_->Bar().IsEnabled(5)) view_->OnActionButton(5);
      scene_.RunFor(50);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // The own row's sort values by slot from slot 0 (-1 for an empty slot).
  std::vector<int> RowValues() {
    std::vector<int> v;
    for (int slot = 0; slot < kFullHandSize; ++slot) {
      const CTileTable::Card* c = view_->Table().HandCard(3, slot);
      v.push_back(c && c->Shown && c->InHand ? CTileTable::GetSortValue(c->CardTileId) : -1);
    }
    return v;
  }

  size_t seen_ = 0;
};

TEST_F(ToolPanelsBout, SortReordersTheRowAndEnds) {
  CButtonObject* sort = view_->Tools().Button(CToolPanel::kSortEvent);
  ASSERT_NE(sort, nullptr);
  Send(view_, EVENT_ENTER_GAME);
  EXPECT_FALSE(view_->SortHand()) << "no sort before a bout";
  view_->Bar().StartButton()->FireClick();
  // The own turn with a drawn tile; the skill panel opened with the deal.
  ASSERT_TRUE(PumpUntil([&] { return view_->RoundActive() && view_->Flow()->HasDrawnTile(); }));
  EXPECT_TRUE(view_->Tools().IsSkillOpen());

  // A choice open: no sort.
  view_->ChoiceImage(kButtonChi, true);
  EXPECT_FALSE(view_->SortHand());
  view_->ChoiceImage(kButtonChi, false);

  // The drawn tile stands apart; the row is put out of order by hand (as a
  // drag would) to show the sort puts it back.
  CTileTable& table = view_->Table();
  table.MoveHandTile(1, table.GetLastHandIndex(3));
  view_->SyncSprites();
  const std::vector<int> before = RowValues();
  sort->FireClick();
  EXPECT_TRUE(view_->IsSorting());
  EXPECT_FALSE(view_->SortHand()) << "one sort at a time";
  ASSERT_TRUE(view_->Tools().SortSprite()->IsShown());
  scene_.RunFor(100);
  EXPECT_GT(view_->Tools().SparkCount(), 0u) << "sparks trail the glow";
  scene_.RunFor(4000);
  EXPECT_FALSE(view_->IsSorting()) << "the sort ends with its flag down";
  EXPECT_EQ(view_->Tools().SparkCount(), 0u);
  const std::vector<int> after = RowValues();
  std::vector<int> held = before, sorted;
  for (int v : after)
    if (v >= 0) sorted.push_back(v);
  std::erase(held, -1);
  std::sort(held.begin(), held.end(), std::greater<int>());
  EXPECT_EQ(sorted, held) << "the row from the drawn slot leftwards falls in value: it reads ascending";
  EXPECT_GE(after[0], 0) << "the drawn slot still holds a tile to throw";
  EXPECT_LT(view_->Tools().SortSprite()->GetAlpha(), 0.9) << "the glow faded out";

  // Auto-play on (the skill panel's switch, the server's echo): the sort
  // button switches it off first (229510 goes out, the echo turns it off).
  view_->AutoPlayButton()->FireClick();
  ASSERT_TRUE(PumpUntil([&] { return view_->Flow()->AutoPlayOn(); }, 10));
  EXPECT_TRUE(view_->AutoPlayButton()->IsChecked());
  sort->FireClick();
  ASSERT_TRUE(PumpUntil([&] { return !view_->Flow()->AutoPlayOn(); }, 10));
  EXPECT_FALSE(view_->AutoPlayButton()->IsChecked());
}

}  // namespace
