// The table view's round-end and waiting pictures: the win's seal with its
// burst of sparks over the winner's hand, the waiting hint while the table
// fills, and the round's widgets put away.
#include "engine/image_record.h"
#include "engine/game_core.h"
#include "engine/object_module.h"
#include "engine/sprite_object.h"
#include "mahjong/mahjong_view.h"
#include "mahjong/player_board.h"
#include "mahjong/show_now.h"
#include "mahjong/table_panels.h"
#include "mahjong/tool_panel.h"
#include "session/game_app.h"

namespace {

constexpr char kHuImage[] = "bit_hu";
constexpr char kWinSound[] = "SndWin.wav";
// The sparks lie one level above the seal, so they are drawn over it.
constexpr double kHuDepth = 5000, kHuSparkDepth = 5001;
constexpr char kWaitImage[] = "waitsolo";
constexpr double kWaitDepth = 52000;
constexpr uint32_t kWaitFrameMs = 300;
// The seal and the waiting hint stand clear of the hands by this much.
constexpr int kEffectInset = 35, kWaitLift = 35;

// The win's sparks: moved on every run of the engine's actions until the
// last has faded.
int RunHuSparks(SceneObject* owner, void*, GameCore*, uint32_t) {
  // The action knows its owner only as a SceneObject. If the cast fails, 1 ends the action, as
  // there is no view left to step.
  auto* view = dynamic_cast<CMahjongView*>(owner);
  return view ? view->OnHuSparkStep() : 1;
}

}  // namespace

// A point just inside the hand of the seat: 0 left, 1 top, 2 right, 3 the own row at the bottom.
// With a hand depth of 90, seat 3 gets a point 90 + 35 = 125 pixels above the bottom edge. Another
// seat number yields {0, 0}, which ShowHuEffect would use as it is.
CMahjongView::EffectPoint CMahjongView::GetEffectPosition(int position) {
  const TableGeometry g = Geometry();
  const int d = g.V(OwnHandDepth), w = g.Width(), h = g.Height();
  switch (position) {
    case 0: return {g.left + d / 3 + g.V(LeftTileStep) + d + kEffectInset, g.top + h / 2};
    case 1: return {g.left + w / 2, g.top + g.V(TopMargin) + d / 2 + kEffectInset};
    case 2: return {g.right - d / 3 - d - g.V(RightTileStep) - kEffectInset, g.top + h / 2};
    case 3: return {g.left + w / 2, g.bottom - d - kEffectInset};
    default: return {0, 0};
  }
}

void CMahjongView::ShowHuEffect(int position) {
  const EffectPoint at = GetEffectPosition(position);
  ImageInfo seal;
  GetImageInfo(&seal, kHuImage, 0);
  // The seal is made at the first win and kept; later wins only move it and show it again.
  if (!huSprite_ && seal.record) {
    huSprite_ = CreateSprite(&seal);
    if (huSprite_) huSprite_->SetZ(kHuDepth);
  }
  if (huSprite_) {
    huSprite_->MoveTo(at.x, at.y);
    ShowNow(huSprite_, true);
  }
  if (tools_) {
    // Read before BurstSparks adds the new burst. If sparks were already flying, their action
    // moves the new ones too, and a second action would step them twice per run.
    const bool running = tools_->BurstCount() > 0;
    tools_->BurstSparks(at.x, at.y, seal.width / 2, seal.height / 2, kHuSparkDepth, GetTime());
    if (!running && tools_->BurstCount() > 0) {
      ObjectModule* objects = GetObjectModule();
      if (ActionRecord* action = objects ? objects->NewAction() : nullptr) {
        action->owner = this;
        action->callback = &RunHuSparks;
        action->interval = 0;
        GetCore()->PostMessage(MODULE_OBJECT, MSG_ADD_ACTION, reinterpret_cast<std::intptr_t>(action), 0);
      }
    }
  }
  PlayTableSound(kWinSound);
}

// Answers in the action's terms: 1 ends it, 0 asks for another run. Without tools there is nothing
// to move, so it ends.
int CMahjongView::OnHuSparkStep() { return !tools_ || tools_->StepBursts(GetTime()) ? 1 : 0; }

void CMahjongView::HideHuEffect() {
  ShowNow(huSprite_, false);
  if (tools_) tools_->ClearBursts();
}

// Does nothing once a round runs or the app says a game is playing; a hint already on show is not
// hidden here, that is HideWaitSolo's part.
void CMahjongView::ShowWaitSolo() {
  CGameApp* app = CGameApp::Current();
  if (roundActive_ || (app && app->IsGamePlaying())) return;
  if (!waitSprite_) {
    ImageInfo info;
    GetImageInfo(&info, kWaitImage, 0);
    // When the picture or the sprite can't be had, waitSprite_ stays null and the next call tries
    // again.
    if (!info.record || !(waitSprite_ = CreateSprite(&info))) return;
    waitSprite_->SetZ(kWaitDepth);
  }
  const TableGeometry g = Geometry();
  waitSprite_->MoveTo(g.left + g.Width() / 2, g.top + g.Height() / 2 - kWaitLift);
  // A repeated call would otherwise start a second frame animation on top of the running one.
  CancelObjectActions(waitSprite_->GetId());
  AnimateFrames(waitSprite_, 0, -1, 0, kWaitFrameMs, nullptr);
  ShowNow(waitSprite_, true);
}

void CMahjongView::HideWaitSolo() {
  if (!waitSprite_) return;
  // The animation is stopped as well, so it does not run on behind a hidden sprite.
  CancelObjectActions(waitSprite_->GetId());
  ShowNow(waitSprite_, false);
}

bool CMahjongView::IsWaitSoloShown() { return waitSprite_ && waitSprite_->IsShown(); }

// The clock comes back through OnDealFinished, which shows and starts it.
void CMahjongView::HideRoundWidgets() {
  clock_.Stop();
  clock_.Show(false);
}

void CMahjongView::HideReadyMarks() {
  for (int p = 0; p < 4; ++p)
    if (CPlayerBoard* b = panels_->Board(p)) b->HideReady();
}
