// The table view's seat boards, dice and info panel: the view's side of
// CTablePanels.
#include "mahjong/mahjong_view.h"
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
  panels_->OnPlayerOffline(userId);
  return 1;
}

void CMahjongView::BeforePlay(int32_t id) {
  (void)id;
  panels_->FinishOpening();
}

void CMahjongView::OnDealFinished() {
  panels_->OnDealFinished();
  ShowWaitTip();
}
