// CToolPanel: the table's small tool panels. The skill panel sits in the
// bottom-left corner and carries the auto-play, volume and sort buttons and
// the arrow that folds it away (folded, only its right end with the arrow
// back stays on the table). The volume panel opens above the volume button
// with a slider and an on/off switch for the music and for the sound
// effects; a press anywhere else closes it. The sort's glow sweeps over the
// own hand with a trail of sparks. The view owns one and decides what each
// click does (mahjong_view_tools.cpp); this class only builds, places and
// shows the objects, all children of the view.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/game_object.h"

class CButtonObject;
class CVolumeSlider;
class CanvasObject;
class SpriteObject;

class CToolPanel {
 public:
  // Click and change events, sent to the view.
  static constexpr int kVolumeEvent = 80001125;
  static constexpr int kMusicSwitchEvent = 80001126;
  static constexpr int kSoundSwitchEvent = 80001127;
  static constexpr int kSortEvent = 80001129;
  static constexpr int kAutoPlayEvent = 80001130;
  static constexpr int kHideSkillEvent = 80001131;
  static constexpr int kShowSkillEvent = 80001132;
  static constexpr int kVolumeOutsideEvent = 80001140;  // param2: the mouse state
  static constexpr int kMusicSliderEvent = 80001141;
  static constexpr int kSoundSliderEvent = 80001142;
  // The skill panel's slide ended: folded away, or open.
  static constexpr int kSkillClosedEvent = 80001147;
  static constexpr int kSkillOpenedEvent = 80001148;
  // The sort: the sparks are over; the glow reached the row's left end.
  static constexpr int kSortEffectEnded = 80001151;
  static constexpr int kSortTurnEvent = 80001152;

  static constexpr double kSkillDepth = 9999, kVolumeDepth = 9998, kSliderDepth = 9999, kButtonDepth = 10000;
  static constexpr double kSortDepth = 3000, kSparkDepth = 1000000;
  // Folded, this much of the skill panel's right end stays on the table.
  static constexpr int kFoldedPart = 40;

  void Create(GameObject* view);
  // The panels for the table area (right and bottom exclusive).
  void Layout(const PageRect& area);

  // kAutoPlayEvent .. kShowSkillEvent, kMusicSwitchEvent, kSoundSwitchEvent.
  CButtonObject* Button(int event) const;
  CanvasObject* SkillPanel() const { return skill_; }
  CanvasObject* VolumePanel() const { return volume_; }
  CVolumeSlider* MusicSlider() const { return musicSlider_; }
  CVolumeSlider* SoundSlider() const { return soundSlider_; }
  SpriteObject* SortSprite() const { return sort_; }

  // The skill panel slides open or folded; its end event follows.
  void SlideSkillPanel(bool open);
  // Open: the fold arrow shows; folded: the arrow that brings it back.
  void ShowSkillButtons(bool open);
  bool IsSkillOpen() const { return skillOpen_; }
  // Where the skill panel's centre stands open or folded.
  int SkillX(bool open) const;
  int SkillY() const { return skillY_; }

  void ShowVolumePanel(bool show);
  bool IsVolumePanelShown() const;
  // The switch's picture: the speaker, or the crossed speaker.
  void SetSwitchImage(int event, bool on);

  // The sort's sparks: spawned along the glow on every engine step, rising
  // and fading; true once the glow has faded below 0.9 and every spark is gone.
  bool StepSparks(uint32_t elapsed, uint32_t now);
  void ClearSparks();
  size_t SparkCount() const { return sparks_.size(); }
  // The win's burst round a point: 50 sparks in five waves, each wave later,
  // each spark starting within the half sizes of the point and flying off
  // from it as it fades. StepBursts moves them; true once all are gone.
  void BurstSparks(double x, double y, int halfWidth, int halfHeight, double depth, uint32_t now);
  bool StepBursts(uint32_t now);
  void ClearBursts();
  size_t BurstCount() const { return bursts_.size(); }
  // Those out already (a later wave waits hidden).
  int ShownBursts() const;

 private:
  struct Spark {
    SpriteObject* sprite;
    double x, y, vx, vy;  // pixels per ms
    uint32_t born, life;
  };
  uint32_t NextRandom();
  SpriteObject* NewSpark(double x, double y, double depth, double alpha, bool shown);
  // Out from its start by its age, faded by it and never above cap.
  static void MoveSpark(Spark& p, uint32_t now, double cap);
  CButtonObject* MakeButton(SceneObject* parent, const char* image, int code);
  void PlaceSkillButtons();
  void PlaceVolumeParts();

  GameObject* view_ = nullptr;
  CanvasObject* skill_ = nullptr;
  CanvasObject* volume_ = nullptr;
  CVolumeSlider* musicSlider_ = nullptr;
  CVolumeSlider* soundSlider_ = nullptr;
  SpriteObject* sort_ = nullptr;
  CButtonObject* autoPlay_ = nullptr;
  CButtonObject* volumeButton_ = nullptr;
  CButtonObject* sortButton_ = nullptr;
  CButtonObject* hideSkill_ = nullptr;
  CButtonObject* showSkill_ = nullptr;
  CButtonObject* musicSwitch_ = nullptr;
  CButtonObject* soundSwitch_ = nullptr;
  bool skillOpen_ = false;
  PageRect area_{0, 0, 1024, 768};
  int skillY_ = 0;
  std::vector<Spark> sparks_;
  std::vector<Spark> bursts_;
  uint32_t lastSpawn_ = 0;
  uint32_t seed_ = 0x2545F491u;
  bool ending_ = false;
};
