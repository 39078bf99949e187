// The table view's tool panels: what the skill panel's buttons, the volume
// panel and the sort do (the objects themselves are CToolPanel's).
#include <algorithm>

#include "engine/canvas_object.h"
#include "engine/game_core.h"
#include "engine/input_module_events.h"
#include "engine/music_module.h"
#include "engine/object_module.h"
#include "engine/sprite_object.h"
#include "frame/volume_slider.h"
#include "mahjong/mahjong_card.h"
#include "mahjong/mahjong_view.h"
#include "mahjong/table_panels.h"
#include "mahjong/tool_panel.h"
#include "ui/button_object.h"

namespace {

// Through the table's sounds: the game plays it under its sound settings.
constexpr char kSortSound[] = "SndSort.wav";
// The glow's sweep to the row's left end, and its fade once it is there.
constexpr double kSweepSpeed = 5, kSweepAcceleration = 3;
// Negative, because the fade runs down: from the full alpha of 1.0 it takes about 20 steps to
// reach 0.
constexpr double kFadeStep = -0.05;

// The sparks' step: on every run of the engine's actions while the sort's
// glow shows; finished (and the view told 80001151) once the glow has faded.
int RunSortEffect(SceneObject* owner, void*, GameCore*, uint32_t elapsed) {
  // An owner that is not this view ends the action with 1; otherwise the view's step decides.
  auto* view = dynamic_cast<CMahjongView*>(owner);
  return view ? view->OnEffectStep(elapsed) : 1;
}

}  // namespace

void CMahjongView::CreateToolPanel() {
  tools_ = std::make_unique<CToolPanel>();
  tools_->Create(this);
}

// Fits the tools to the current table area and sets who sees them. It does nothing before
// CreateToolPanel has run.
void CMahjongView::LayoutToolPanel() {
  if (!tools_) return;
  const TableGeometry g = Geometry();
  tools_->Layout(PageRect{g.left, g.top, g.right, g.bottom});
  // A looker-on has no tools: the seat is not his to play.
  const bool show = !IsLookingOn();
  // The casts give the braced list one element type. A tool that was not created is null here and
  // is skipped below.
  for (SceneObject* o : {static_cast<SceneObject*>(tools_->SkillPanel()), static_cast<SceneObject*>(tools_->Button(CToolPanel::kAutoPlayEvent)),
                         static_cast<SceneObject*>(tools_->Button(CToolPanel::kVolumeEvent)),
                         static_cast<SceneObject*>(tools_->Button(CToolPanel::kSortEvent)),
                         static_cast<SceneObject*>(tools_->Button(CToolPanel::kHideSkillEvent)),
                         static_cast<SceneObject*>(tools_->Button(CToolPanel::kShowSkillEvent))}) {
    if (!o) continue;
    if (show) o->Show();
    else o->Hide();
    o->Update();
  }
  // The loop has just shown the hide and the show button alike, so this has to follow it to set
  // the skill buttons by the panel's state.
  if (show) tools_->ShowSkillButtons(tools_->IsSkillOpen());
}

// Returns true when the event was one of the tools', false to let others have it. The check of
// tools_ here also covers the handlers below, many of which use tools_ without testing it.
bool CMahjongView::OnToolEvent(const EventRecord* rec) {
  if (!rec || !tools_) return false;
  switch (rec->code) {
    case CToolPanel::kAutoPlayEvent: ToggleAutoPlay(); return true;
    case CToolPanel::kVolumeEvent: ToggleVolumePanel(); return true;
    case CToolPanel::kMusicSwitchEvent: ToggleMusic(); return true;
    case CToolPanel::kSoundSwitchEvent: ToggleSoundEffect(); return true;
    case CToolPanel::kSortEvent: SortHand(); return true;
    case CToolPanel::kHideSkillEvent: ShowSkillPanel(false); return true;
    case CToolPanel::kShowSkillEvent: ShowSkillPanel(true); return true;
    case CToolPanel::kVolumeOutsideEvent: {
      const auto* m = reinterpret_cast<const MouseState*>(rec->param2);
      if (m) OnVolumePanelClick(m->x, m->y);
      return true;
    }
    case CToolPanel::kMusicSliderEvent: ApplyMusicVolume(); return true;
    case CToolPanel::kSoundSliderEvent: ApplySoundVolume(); return true;
    case CToolPanel::kSkillClosedEvent: ShowSkillButtons(true); return true;
    case CToolPanel::kSkillOpenedEvent: ShowSkillButtons(false); return true;
    case CToolPanel::kSortTurnEvent: OnSortTurn(); return true;
    case CToolPanel::kSortEffectEnded: toolState_.sorting = false; return true;
    default: return false;
  }
}

// ToggleAutoPlay flips the state, so it may only be called while auto-play is on. The skill panel,
// the volume button and the sort call this first: using a tool by hand ends auto-play.
void CMahjongView::SwitchAutoPlayOff() {
  if (flow_ && flow_->AutoPlayOn()) ToggleAutoPlay();
}

// ---- the skill panel ----------------------------------------------------------------

void CMahjongView::ShowSkillPanel(bool show) {
  SwitchAutoPlayOff();
  if (IsLookingOn()) return;
  tools_->SlideSkillPanel(show);
}

void CMahjongView::ShowSkillButtons(bool open) {
  if (IsLookingOn()) return;
  tools_->ShowSkillButtons(open);
  // A folded panel takes its volume panel with it.
  if (!open && tools_->IsVolumePanelShown()) CloseVolumePanel();
}

// A looker-on gets the action bar's ask instead of the tools. For a player the skill panel slides
// open, which also ends auto-play through ShowSkillPanel; if the panel is open already, auto-play
// is left alone.
void CMahjongView::ShowWaitTip() {
  if (IsLookingOn()) {
    bar_.ShowAsk(true);
    return;
  }
  if (!tools_ || tools_->IsSkillOpen()) return;
  ShowSkillPanel(true);
}

// Breaks off a sort's effect at any stage. Clearing the sorting flag matters most: while it is
// set, CanSortHand refuses every further sort.
void CMahjongView::ResetTools() {
  if (!tools_) return;
  toolState_.sorting = false;
  tools_->ClearSparks();
  if (SpriteObject* glow = tools_->SortSprite()) {
    // The sweep or fade still under way must stop first, or it would go on working on the hidden
    // glow.
    CancelObjectActions(glow->GetId());
    glow->Hide();
    glow->Update();
  }
}

// ---- the volume panel ---------------------------------------------------------------

void CMahjongView::ToggleVolumePanel() {
  SwitchAutoPlayOff();
  CButtonObject* button = tools_->Button(CToolPanel::kVolumeEvent);
  if (!button) return;
  // The button's check mark serves as the record of whether the panel is open, so opening and
  // closing must both keep it in step.
  if (button->IsChecked()) {
    CloseVolumePanel();
    return;
  }
  button->SetCheck(1);
  button->Update();
  tools_->ShowVolumePanel(true);
  if (CanvasObject* panel = tools_->VolumePanel()) SetFocusObject(panel->GetId());
}

void CMahjongView::CloseVolumePanel() {
  if (CButtonObject* button = tools_->Button(CToolPanel::kVolumeEvent)) {
    button->SetCheck(0);
    button->Update();
  }
  tools_->ShowVolumePanel(false);
  // Focus is given up only if the panel holds it; otherwise another object that has taken it
  // meanwhile would lose it.
  if (CanvasObject* panel = tools_->VolumePanel(); panel && panel->ContainsFocus()) SetFocusObject(0);
}

void CMahjongView::OnVolumePanelClick(int x, int y) {
  CButtonObject* button = tools_->Button(CToolPanel::kVolumeEvent);
  if (!button || !button->IsShown() || !tools_->IsVolumePanelShown()) return;
  // A press on the volume button itself is its click's to close the panel.
  const bool onButton = x >= button->GetLeft() && x < button->GetLeft() + button->GetWidth() && y >= button->GetTop() &&
                        y < button->GetTop() + button->GetHeight();
  // Closing here on a press on the button would clear its check mark, and the click that follows
  // would find it unchecked and open the panel again.
  if (!onButton) CloseVolumePanel();
}

// Only the channel is silenced; musicVolume keeps its value, so switching on again restores the
// old loudness.
void CMahjongView::ToggleMusic() {
  toolState_.musicOn = !toolState_.musicOn;
  tools_->SetSwitchImage(CToolPanel::kMusicSwitchEvent, toolState_.musicOn);
  if (MusicModule* music = GetMusicModule())
    music->SetChannelAttribute(toolState_.musicChannel, kChannelVolume,
                               toolState_.musicOn ? toolState_.musicVolume : 0.0f);
}

// Unlike the music, the effects have their volume itself set to 0 while off. Switching on
// therefore reads it back from the slider, or takes 0.5 when there is no slider.
void CMahjongView::ToggleSoundEffect() {
  toolState_.soundOn = !toolState_.soundOn;
  const CVolumeSlider* slider = tools_->SoundSlider();
  toolState_.effectVolume = toolState_.soundOn && slider ? static_cast<float>(slider->GetRatio()) : 0.0f;
  if (toolState_.soundOn && !slider) toolState_.effectVolume = 0.5f;
  tools_->SetSwitchImage(CToolPanel::kSoundSwitchEvent, toolState_.soundOn);
}

void CMahjongView::ApplyMusicVolume() {
  if (const CVolumeSlider* slider = tools_->MusicSlider()) toolState_.musicVolume = static_cast<float>(slider->GetRatio());
  // Moving the slider means music: a switched-off music comes back.
  if (!toolState_.musicOn) {
    // ToggleMusic sets the channel from the musicVolume stored just above, so nothing is left to
    // do after it.
    ToggleMusic();
    return;
  }
  if (MusicModule* music = GetMusicModule())
    music->SetChannelAttribute(toolState_.musicChannel, kChannelVolume, toolState_.musicVolume);
}

// No channel is touched: the new volume counts from the next PlayEffectSound on. If the effects
// were off, ToggleSoundEffect switches them on and reads the same slider again.
void CMahjongView::ApplySoundVolume() {
  if (const CVolumeSlider* slider = tools_->SoundSlider()) toolState_.effectVolume = static_cast<float>(slider->GetRatio());
  if (!toolState_.soundOn) ToggleSoundEffect();
}

// Takes volumes from 0 to 1 and clamps the rest, so 1.4 becomes 1.0. It changes only the stored
// state, neither a playing channel nor a slider, and effects that are switched off stay at 0.
void CMahjongView::SetVolumes(float music, float effect) {
  toolState_.musicVolume = std::clamp(music, 0.0f, 1.0f);
  toolState_.effectVolume = toolState_.soundOn ? std::clamp(effect, 0.0f, 1.0f) : 0.0f;
}

uint32_t CMahjongView::PlayEffectSound(const char* name) {
  const int channel = PlaySound(name, 1, nullptr);
  // 0 is no voice (and the MIDI piece's channel): it keeps its own volume.
  if (channel > 0)
    if (MusicModule* music = GetMusicModule())
      music->SetChannelAttribute(static_cast<uint32_t>(channel), kChannelVolume, toolState_.effectVolume);
  // Any failure, a negative channel included, reaches the caller as 0.
  return channel > 0 ? static_cast<uint32_t>(channel) : 0;
}

// ---- the sort -----------------------------------------------------------------------

bool CMahjongView::CanSortHand() {
  // A sort needs the player's own running round, no sort under way, and no claim or choice open,
  // since moving tiles would disturb a pending decision.
  if (IsLookingOn() || !roundActive_ || toolState_.sorting || !flow_) return false;
  if (flow_->PendingClaim() != 0 || flow_->ClaimReplyPending() || choiceKind_ != 0) return false;
  if (!panels_->IsDealt(3)) return false;
  for (int slot = 0; slot < kFullHandSize; ++slot) {
    const CTileTable::Card* c = table_.HandCard(3, slot);
    if (c && c->Shown && c->InHand && c->Disabled) return false;
  }
  // A negative index means an empty row, which has nothing to sort.
  const int last = table_.GetLastHandIndex(3);
  const CTileTable::Card* c = last >= 0 ? table_.HandCard(3, last) : nullptr;
  return c && c->Shown;
}

// The tile object standing in a slot of the own row.
CMahjongCard* CMahjongView::OwnSprite(int slot) const {
  // A slot counts only if its tile is shown and still in the hand; an empty slot gives null, which
  // callers must check.
  for (CMahjongCard* s : sprites_)
    if (s->Position == 3 && s->State == kCardHand && s->InHand && s->Shown && s->SlotIndex == slot) return s;
  return nullptr;
}

// Returns whether the sort was accepted, not whether it is done: with the glow, the tiles change
// places only when the sweep arrives. Auto-play ends even if the sort is then refused.
bool CMahjongView::SortHand() {
  SwitchAutoPlayOff();
  if (!CanSortHand()) return false;
  PlayTableSound(kSortSound);
  // Stays set until the sparks' end event or ResetTools clears it, which keeps a second sort out
  // meanwhile.
  toolState_.sorting = true;
  SpriteObject* glow = tools_->SortSprite();
  const TableGeometry g = Geometry();
  // The glow starts over the row's right end and sweeps to its first tile.
  CMahjongCard* first = OwnSprite(table_.GetLastHandIndex(3));
  // Slot 0 holds the drawn tile and may be empty; slot 1 is then the rightmost. The highest slot,
  // taken above, is the left end.
  CMahjongCard* start = OwnSprite(0);
  if (!start) start = OwnSprite(1);
  // Without a glow or its two end points the row is sorted at once. No spark action was posted
  // that would report the end, so the flag is cleared by hand.
  if (!glow || !first || !start) {
    OnSortTurn();
    toolState_.sorting = false;
    return true;
  }
  // A fade left from the last sort would go on dimming the glow, and it may have left the alpha at
  // 0, hence the reset to 1.0 below.
  CancelObjectActions(glow->GetId());
  glow->BringToFront();
  glow->SetAlpha(1.0);
  glow->Resize(3 * g.V(OwnTileWidth), g.V(OwnHandDepth));
  glow->MoveTo(start->GetX(), start->GetY());
  glow->Show();
  glow->Update();
  PlayEffect();
  // Sent when the sweep arrives; OnToolEvent passes it to OnSortTurn, which sorts the row.
  EventRecord turn;
  MakeEventRecord(&turn, GetId(), CToolPanel::kSortTurnEvent, 0, 0);
  if (!MoveToAccelerated(glow, static_cast<int>(first->GetX()), static_cast<int>(first->GetY()), kSweepSpeed,
                         kSweepAcceleration, 0, &turn)) {
    // No engine to sweep: the row is sorted at once.
    OnSortTurn();
    // OnSortTurn has just begun to fade the shown glow; this stops the fade, hides the glow, drops
    // the sparks and clears the sorting flag.
    ResetTools();
  }
  return true;
}

void CMahjongView::PlayEffect() {
  tools_->ClearSparks();
  ObjectModule* objects = GetObjectModule();
  ActionRecord* action = objects ? objects->NewAction() : nullptr;
  if (!action) return;
  action->owner = this;
  action->callback = &RunSortEffect;
  action->interval = 0;  // every run of the actions
  // This record, sent when the action finishes, is what clears the sorting flag in OnToolEvent.
  MakeEventRecord(&action->done, GetId(), CToolPanel::kSortEffectEnded, 0, 0);
  GetCore()->PostMessage(MODULE_OBJECT, MSG_ADD_ACTION, reinterpret_cast<std::intptr_t>(action), 0);
}

int CMahjongView::OnEffectStep(uint32_t elapsed) {
  if (!tools_) return 1;
  return tools_->StepSparks(elapsed, GetTime()) ? 1 : 0;
}

// Sorts the table's data first and then brings the sprites in line with it. The glow fades only if
// it is shown, since SortHand also calls this when there was no sweep.
void CMahjongView::OnSortTurn() {
  table_.SortHand(3);
  SyncSprites();
  if (SpriteObject* glow = tools_->SortSprite(); glow && glow->IsShown()) FadeTo(glow, kFadeStep, 0.0, 0, nullptr);
}
