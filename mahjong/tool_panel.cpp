/*
 * Builds and drives the table's tool overlay: a skill plate that folds away to the left, a volume
 * plate above it, and sparks for the sort glow and for a win. Create comes first, since it stores
 * the view through which objects are made and removed; Layout then supplies the table area from
 * which both plates are placed. Button and slider events are addressed to that view. The sparks
 * have no timer of their own: the caller steps them with its clock, and a spark's place and alpha
 * follow from its age. Sort and win sparks sit in separate lists but share one random sequence.
 */
#include "mahjong/tool_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas_object.h"
#include "engine/input_module_events.h"
#include "engine/sprite_object.h"
#include "frame/volume_slider.h"
#include "mahjong/show_now.h"
#include "ui/button_object.h"

namespace {

constexpr char kSkillBack[] = "bit_skillbk";
constexpr char kVolumeBack[] = "bit_volumebk";
constexpr char kSortGlow[] = "bit_SortHand";
constexpr char kSpark[] = "bit_particular";
constexpr char kTrack[] = "slider_bk";
constexpr char kThumb[] = "slider_bar";
constexpr char kSwitchOn[] = "btn_VolumeOn";
constexpr char kSwitchOff[] = "btn_VolumeOff";
constexpr char kTouchSound[] = "SndTouchButton";
constexpr char kHitSound[] = "SndHitButton";
constexpr uint32_t kKey = 0xFF00FF;
constexpr int kSliderStart = 50;

// The skill panel's buttons from the left: where each one's left edge
// stands on the plate (the fold arrows share the right end).
struct SkillButton {
  const char* image;
  int code;
  // Pixels from the plate's left edge to the button's left edge; a negative value marks a fold
  // arrow, placed by kArrowInset instead.
  int left;
};
constexpr SkillButton kSkillRow[] = {
    {"btn_AutoPlay", CToolPanel::kAutoPlayEvent, 6},
    {"btn_Volume", CToolPanel::kVolumeEvent, 76},
    {"btn_Sort", CToolPanel::kSortEvent, 138},
    {"btn_HideSkill", CToolPanel::kHideSkillEvent, -1},
    {"btn_ShowSkill", CToolPanel::kShowSkillEvent, -1},
};
// The fold arrow's centre, from the plate's right edge.
constexpr int kArrowInset = CToolPanel::kFoldedPart / 2;
// The skill panel hangs 2 px below the table's bottom; the volume panel's
// bottom stands 13 px above it.
constexpr int kSkillDrop = 2, kVolumeLift = 13;
// Inside the volume plate: the two columns (fractions of its width), the
// sliders' centre and the switches' centre from the top.
constexpr double kMusicColumn = 0.3, kSoundColumn = 0.7;
constexpr int kSliderCentreY = 82, kSwitchCentreY = 150;
// Pieces follow their panel's moves, alpha, depth and updates; the volume
// panel's also show and hide with it.
constexpr uint32_t kPieceLink = LINK_REMOVE_WITH_PARENT | LINK_ALPHA | LINK_UPDATE | LINK_Z | LINK_MOVE;
constexpr uint32_t kVolumeLink = kPieceLink | LINK_SHOW | LINK_HIDE;
// The slide of the skill panel; the sparks of the sort.
constexpr double kSlideSpeed = 10, kSlideAcceleration = 1;
constexpr uint32_t kSpawnEveryMs = 5;
constexpr int kMaxSpawnPerStep = 6, kSpread = 25;
constexpr double kEffectEndsBelow = 0.9;
// The win's burst: five waves of ten sparks, a wave every 150 ms, each spark
// fading out over a second.
constexpr int kBurstWaves = 5, kBurstWaveSize = 10;
// The last wave is born 4 * 150 = 600 ms after the start, so a full burst is over after 1600 ms.
constexpr uint32_t kBurstWaveMs = 150, kBurstLifeMs = 1000;

}  // namespace

// Returns null when the picture is missing or the button can't be made, so callers keep a null
// member. Without a parent the button still exists, but follows no plate.
CButtonObject* CToolPanel::MakeButton(SceneObject* parent, const char* image, int code) {
  ImageInfo info;
  view_->GetImageInfo(&info, image, 0);
  if (!info.record) return nullptr;
  auto* b = AddPictureButton(view_, info, view_->GetId(), code);
  if (!b) return nullptr;
  b->SetSound(CButtonObject::kSoundEnter, kTouchSound);
  b->SetSound(CButtonObject::kSoundPress, kHitSound);
  b->SetUseHandCursor(1);
  b->SetZ(kButtonDepth);
  b->SetTopMost();
  // Skill buttons don't follow their plate's show and hide, because ShowSkillButtons sets the two
  // arrows opposite to each other.
  if (parent) parent->AddChild(b, parent == volume_ ? kVolumeLink : kPieceLink);
  return b;
}

// Runs once: a second call or a null view does nothing. view_ is set before anything else because
// MakeButton reads it. A missing picture leaves out its own part and the rest is still built,
// which is why the other methods test each member for null.
void CToolPanel::Create(GameObject* view) {
  if (view_ || !view) return;
  view_ = view;
  ImageInfo back;
  view->GetImageInfo(&back, kSkillBack, 0);
  if (back.record && (skill_ = view->CreateCanvas(back.width, back.height, kKey))) {
    skill_->SetSize(back.width, back.height);
    skill_->DrawImage(&back, 0, 0, back.width, back.height, 0, 1.0);
    skill_->SetZ(kSkillDepth);
    skill_->SetTopMost();
  }
  for (const SkillButton& s : kSkillRow) {
    CButtonObject* b = MakeButton(skill_, s.image, s.code);
    switch (s.code) {
      case kAutoPlayEvent: autoPlay_ = b; break;
      case kVolumeEvent: volumeButton_ = b; break;
      case kSortEvent: sortButton_ = b; break;
      case kHideSkillEvent: hideSkill_ = b; break;
      default: showSkill_ = b; break;
    }
  }
  view->GetImageInfo(&back, kVolumeBack, 0);
  if (back.record && (volume_ = view->CreateCanvas(back.width, back.height, kKey))) {
    volume_->SetSize(back.width, back.height);
    volume_->DrawImage(&back, 0, 0, back.width, back.height, 0, 1.0);
    volume_->SetZ(kVolumeDepth);
    volume_->SetTopMost();
    volume_->SetFocusable(true);
    // A press anywhere else takes the focus away: the panel closes.
    volume_->Subscribe(EVENT_FOCUS_OUT, view->GetId(), kVolumeOutsideEvent, 0, 0);
    volume_->Hide();
  }
  musicSwitch_ = MakeButton(volume_, kSwitchOn, kMusicSwitchEvent);
  soundSwitch_ = MakeButton(volume_, kSwitchOn, kSoundSwitchEvent);
  ImageInfo track, thumb;
  view->GetImageInfo(&track, kTrack, 0);
  view->GetImageInfo(&thumb, kThumb, 0);
  for (auto [slider, code] : {std::pair{&musicSlider_, kMusicSliderEvent}, std::pair{&soundSlider_, kSoundSliderEvent}}) {
    // A slider needs both pictures, and both sliders use the same two, so one missing picture
    // means neither is made.
    if (!track.record || !thumb.record) break;
    auto* s = new CVolumeSlider;
    view->AddObject(s);
    // An object the view did not register still belongs to this code and is deleted here; the
    // member is then left unset.
    if (!s->IsRegistered()) {
      delete s;
      continue;
    }
    EventRecord change;
    s->Create(&track, &thumb, 1, MakeEventRecord(&change, view->GetId(), code, 0, 0), kSliderStart, 1);
    s->SetZ(kSliderDepth);
    s->SetTopMost();
    if (volume_) volume_->AddChild(s, kVolumeLink);
    *slider = s;
  }
  ShowVolumePanel(false);
  ImageInfo glow;
  view->GetImageInfo(&glow, kSortGlow, 0);
  if (glow.record && (sort_ = view->CreateSprite(&glow))) {
    sort_->SetZ(kSortDepth);
    sort_->Hide();
  }
  ShowSkillButtons(false);
}

CButtonObject* CToolPanel::Button(int event) const {
  switch (event) {
    case kAutoPlayEvent: return autoPlay_;
    case kVolumeEvent: return volumeButton_;
    case kSortEvent: return sortButton_;
    case kHideSkillEvent: return hideSkill_;
    case kShowSkillEvent: return showSkill_;
    case kMusicSwitchEvent: return musicSwitch_;
    case kSoundSwitchEvent: return soundSwitch_;
    default: return nullptr;
  }
}

// Gives the plate's centre, as MoveTo takes it. Open, the left edge lies on the area's left;
// folded, the right edge lies kFoldedPart pixels inside it, so just that strip shows.
int CToolPanel::SkillX(bool open) const {
  const int w = skill_ ? static_cast<int>(skill_->GetWidth()) : 0;
  const int left = open ? area_.left : area_.left - w + kFoldedPart;
  return left + w / 2;
}

// The skill plate goes first, because the volume plate takes its x from the volume button. With a
// bottom of 600 and a plate 60 high, skillY_ is 600 + 2 - 30 = 572 and the plate's lower edge is
// at 602. SlideSkillPanel reuses skillY_, so a layout must come before a slide.
void CToolPanel::Layout(const PageRect& area) {
  area_ = area;
  if (skill_) {
    skillY_ = area.bottom + kSkillDrop - static_cast<int>(skill_->GetHeight()) / 2;
    skill_->MoveTo(SkillX(skillOpen_), skillY_);
    PlaceSkillButtons();
    skill_->Update();
  }
  PlaceVolumeParts();
}

void CToolPanel::PlaceSkillButtons() {
  if (!skill_) return;
  const double left = skill_->GetLeft(), right = left + skill_->GetWidth(), y = skill_->GetY();
  for (const SkillButton& s : kSkillRow) {
    CButtonObject* b = Button(s.code);
    if (!b) continue;
    // The arrows sit half of kFoldedPart from the right edge, which is the middle of the strip
    // left visible when the plate is folded.
    const double x = s.left >= 0 ? left + s.left + b->GetWidth() / 2 : right - kArrowInset;
    b->MoveTo(x, y);
    b->Update();
  }
}

void CToolPanel::PlaceVolumeParts() {
  if (!volume_) return;
  // Above the volume button, its bottom clear of the table's bottom edge.
  const double cx = volumeButton_ ? volumeButton_->GetX() : area_.left + volume_->GetWidth() / 2;
  // Keeps the plate from passing the area's left edge: with a left of 0, a width of 200 and the
  // button at 90, the centre becomes 100.
  const double x = std::max(cx, area_.left + volume_->GetWidth() / 2);
  // The skill plate's height counts too: with a bottom of 600, a skill plate 60 high and a volume
  // plate 200 high, the centre is 600 - 13 - 60 - 100 = 427 and the lower edge 527.
  volume_->MoveTo(x, area_.bottom - kVolumeLift - (skill_ ? skill_->GetHeight() : 0) - volume_->GetHeight() / 2);
  const double left = volume_->GetLeft(), top = volume_->GetTop(), w = volume_->GetWidth();
  if (musicSlider_) musicSlider_->MoveTo(left + w * kMusicColumn, top + kSliderCentreY);
  if (soundSlider_) soundSlider_->MoveTo(left + w * kSoundColumn, top + kSliderCentreY);
  if (musicSwitch_) musicSwitch_->MoveTo(left + w * kMusicColumn, top + kSwitchCentreY);
  if (soundSwitch_) soundSwitch_->MoveTo(left + w * kSoundColumn, top + kSwitchCentreY);
  for (CVolumeSlider* s : {musicSlider_, soundSlider_})
    if (s) s->Redraw();
  volume_->Update();
}

// The flag is set even without a plate, so SkillX gets the right state at the next Layout; in that
// case no event goes out.
void CToolPanel::SlideSkillPanel(bool open) {
  skillOpen_ = open;
  if (!skill_ || !view_) return;
  EventRecord done;
  MakeEventRecord(&done, view_->GetId(), open ? kSkillClosedEvent : kSkillOpenedEvent, 0, 0);
  // A slide still under way would otherwise compete with the new one for the plate's position.
  view_->CancelObjectActions(skill_->GetId());
  if (!view_->MoveToAccelerated(skill_, SkillX(open), skillY_, kSlideSpeed, kSlideAcceleration, 0, &done)) {
    // No engine to run the slide: the panel stands at its place at once.
    skill_->MoveTo(SkillX(open), skillY_);
    skill_->Update();
    // Sent by hand so that the view hears of the end of the move on this path as well.
    view_->SendEvent(&done);
  }
}

void CToolPanel::ShowSkillButtons(bool open) {
  ShowNow(hideSkill_, open);
  ShowNow(showSkill_, !open);
  // Folded, only the arrow back stays within reach.
  for (CButtonObject* b : {autoPlay_, volumeButton_, sortButton_})
    if (b) b->Enable(open ? 1 : 0);
}

// The parts are switched one by one as well as through their links, since they may have no plate
// to follow. Without a plate they stay hidden even when show is true.
void CToolPanel::ShowVolumePanel(bool show) {
  ShowNow(volume_, show);
  for (SceneObject* o : {static_cast<SceneObject*>(musicSwitch_), static_cast<SceneObject*>(soundSwitch_),
                         static_cast<SceneObject*>(musicSlider_), static_cast<SceneObject*>(soundSlider_)})
    ShowNow(o, show && volume_);
  // Placed afresh on each showing, because the volume button moves with the skill plate.
  if (show) PlaceVolumeParts();
}

bool CToolPanel::IsVolumePanelShown() const { return volume_ && volume_->IsShown(); }

// Only the two switch events are accepted. If the new picture is missing, the old one stays.
void CToolPanel::SetSwitchImage(int event, bool on) {
  CButtonObject* b = Button(event);
  if (!b || (event != kMusicSwitchEvent && event != kSoundSwitchEvent)) return;
  ImageInfo info;
  view_->GetImageInfo(&info, on ? kSwitchOn : kSwitchOff, 0);
  if (!info.record) return;
  b->SetImage(&info, 1);
  b->Update();
}

// A xorshift generator: each step works on the result of the one before, so their order matters. A
// seed of 0 would give 0 forever.
uint32_t CToolPanel::NextRandom() {
  seed_ ^= seed_ << 13, seed_ ^= seed_ >> 17, seed_ ^= seed_ << 5;
  return seed_;
}

SpriteObject* CToolPanel::NewSpark(double x, double y, double depth, double alpha, bool shown) {
  ImageInfo spark;
  view_->GetImageInfo(&spark, kSpark, 0);
  SpriteObject* s = spark.record ? view_->CreateSprite(&spark) : nullptr;
  if (!s) return nullptr;
  s->SetZ(depth);
  s->SetTopMost();
  s->MoveTo(x, y);
  s->SetAlpha(alpha);
  if (shown) s->Show();
  else s->Hide();
  s->Update();
  return s;
}

// The place is worked out from the birth point and the age, not added up step by step, so uneven
// steps don't change the path. Speeds are pixels per millisecond: at age 250 of a 1000 ms life, a
// vy of -0.12 puts the spark 30 px up with a fade of 0.75, or cap if that is lower.
void CToolPanel::MoveSpark(Spark& p, uint32_t now, double cap) {
  if (now < p.born) return;  // a later wave's spark, not out yet
  const uint32_t age = now - p.born;
  const double fade = p.life > 0 && age < p.life ? 1.0 - static_cast<double>(age) / p.life : 0.0;
  p.sprite->MoveTo(p.x + p.vx * age, p.y + p.vy * age);
  p.sprite->SetAlpha(std::min(cap, fade));
  p.sprite->Show();
  p.sprite->Update();
}

// elapsed counts from the start of the effect, now is the clock that stamps the sparks. Returns
// true once the effect is ending, and keeps doing so until ClearSparks.
bool CToolPanel::StepSparks(uint32_t elapsed, uint32_t now) {
  const double glowAlpha = sort_ ? sort_->GetAlpha() : 0.0;
  if (!ending_ && sort_) {
    // One spark for every 5 ms since the last step, scattered round the glow.
    int due = static_cast<int>((elapsed - lastSpawn_) / kSpawnEveryMs);
    // Moves on by whole 5 ms units so the remainder carries over: at 23 ms, 4 sparks are due and
    // lastSpawn_ becomes 20. This comes before the cap, so after a long pause the surplus is
    // dropped instead of being made up later.
    if (due > 0) lastSpawn_ += static_cast<uint32_t>(due) * kSpawnEveryMs;
    due = std::min(due, kMaxSpawnPerStep);
    for (int i = 0; i < due; ++i) {
      const double x = sort_->GetX() + static_cast<int>(NextRandom() % (2 * kSpread)) - kSpread;
      const double y = sort_->GetY() + static_cast<int>(NextRandom() % (2 * kSpread)) - kSpread;
      SpriteObject* s = NewSpark(x, y, kSparkDepth, glowAlpha, true);
      if (!s) break;
      const double rise = (100 + NextRandom() % 50) / 1000.0;
      // The life is 0 to 999 ms; a spark that draws 0 is removed again in this same step.
      sparks_.push_back({s, x, y, 0.0, -rise, now, NextRandom() % 1000});
    }
  }
  // Every spark rises and fades; none outlives its life or the glow.
  for (Spark& p : sparks_) MoveSpark(p, now, glowAlpha);
  // Without a glow sprite the alpha counts as 0, so the effect ends at the first step with elapsed
  // above 0. Once ending_ is set, the sweep below removes all sparks whatever their age.
  if (glowAlpha < kEffectEndsBelow && elapsed > 0) ending_ = true;
  std::erase_if(sparks_, [&](const Spark& p) {
    if (!ending_ && now - p.born < p.life) return false;
    view_->RemoveObject(p.sprite, false);
    return true;
  });
  return ending_;
}

// Creates all the sparks at once, hidden, with later waves given a birth time in the future;
// MoveSpark shows them when it comes. A new burst adds to one still running.
void CToolPanel::BurstSparks(double x, double y, int halfWidth, int halfHeight, double depth, uint32_t now) {
  const auto within = [this](int half) { return half > 0 ? static_cast<int>(NextRandom() % (2 * half + 1)) - half : 0; };
  for (int wave = 0; wave < kBurstWaves; ++wave)
    for (int i = 0; i < kBurstWaveSize; ++i) {
      const double dx = within(halfWidth), dy = within(halfHeight);
      SpriteObject* s = NewSpark(x + dx, y + dy, depth, 1.0, false);
      if (!s) return;
      // Off from the centre (straight up from it) at speed x step.
      const double len = std::hypot(dx, dy);
      // Scales the offset to length 1: (3, 4) has length 5 and gives (0.6, 0.8). A zero offset has
      // no direction and would divide by zero, hence the fixed one.
      const double ux = len > 0 ? dx / len : 0, uy = len > 0 ? dy / len : -1;
      // From 0.001 to 0.12 px per ms, so a spark travels at most 120 px in its life.
      const double speed = (1 + NextRandom() % 30) * (1 + NextRandom() % 4) / 1000.0;
      bursts_.push_back({s, x + dx, y + dy, ux * speed, uy * speed, now + wave * kBurstWaveMs, kBurstLifeMs});
    }
}

// Returns true when no burst sparks are left, which is also the answer when none were started.
bool CToolPanel::StepBursts(uint32_t now) {
  for (Spark& p : bursts_) MoveSpark(p, now, 1.0);
  std::erase_if(bursts_, [&](const Spark& p) {
    // The birth test must come first: the times are unsigned, and for a spark not yet born the
    // difference would wrap to a huge age and remove it.
    if (now < p.born || now - p.born < p.life) return false;
    view_->RemoveObject(p.sprite, false);
    return true;
  });
  return bursts_.empty();
}

// Must run before elapsed starts again from 0, since a lastSpawn_ left over from the previous run
// would make the unsigned difference in StepSparks wrap.
void CToolPanel::ClearSparks() {
  for (const Spark& p : sparks_) view_->RemoveObject(p.sprite, false);
  sparks_.clear();
  lastSpawn_ = 0;
  ending_ = false;
}

// Sparks of waves that are not out yet are hidden and so not counted.
int CToolPanel::ShownBursts() const {
  int n = 0;
  for (const Spark& p : bursts_) n += p.sprite->IsShown() != 0;
  return n;
}

void CToolPanel::ClearBursts() {
  for (const Spark& p : bursts_) view_->RemoveObject(p.sprite, false);
  bursts_.clear();
}
