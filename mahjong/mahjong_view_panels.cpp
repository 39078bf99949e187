// The table view's seat boards, dice and info panel: the view's side of
// CTablePanels.
#include "mahjong/mahjong_view.h"
#include "mahjong/play_requests.h"
#include "mahjong/table_panels.h"

int CMahjongView::OnGameDataReady() {
  panels_->OnGameDataReady();
  return CMainGameBase::OnGameDataReady();
}

int CMahjongView::OnPlayerReady(int chair) {
  panels_->OnPlayerReady(chair);
  return 1;
}

int CMahjongView::OnPlayerOffline(int32_t userId) {
  // The server thinks the own client gone: it is here, with its view.
  if (panels_->OnPlayerOffline(userId, IsLookingOn()) && ownRequests_)
    ownRequests_->SendGameMessage(play::kMsgViewRebuilt, nullptr, 0);
  return 1;
}

void CMahjongView::AutoPlayShown(int chair, bool on) { panels_->ShowAutoPlay(chair, on); }

void CMahjongView::PlayerBack(int chair) {
  // This game's colour for a returning player, unless the game set its own.
  constexpr int kBackColourKey = 50014;
  constexpr uint32_t kBackColour = 0xF67130;
  const int set = GetGlobalInt(kBackColourKey);
  if (panels_->OnPlayerBack(chair, set > 0 ? static_cast<uint32_t>(set) : kBackColour)) clock_.Show(true);
}

void CMahjongView::BeforePlay(int32_t id) {
  (void)id;
  panels_->FinishOpening();
}

void CMahjongView::OnDealFinished() {
  panels_->OnDealFinished();
  InitActionBar();
  clock_.Show(true);
  clock_.Start();
  BeginPlay();
  ShowWaitTip();
}
