// CMahjongNotify: routes the mahjong play notifications to the table view,
// after checking that each record is long enough for what is read of it and
// that its chairs are chairs of the table; the rest goes to the frame's
// dispatcher. It remembers the last notification (with its inner id) for
// the error report.
#pragma once

#include "mahjong/mahjong_view_link.h"
#include "rules/play_ids.h"
#include "session/game_notify.h"

class CMahjongData;

// What the mahjong dispatcher needs beyond the frame's host.
class MahjongNotifyHost : public GameNotifyHost {
 public:
  virtual MahjongViewLink* GetMainGameView() { return nullptr; }
  virtual CMahjongData* GetMahjongData() { return nullptr; }
  virtual bool IsRejectKanPaiAsk() { return false; }
  virtual int32_t GetUserOption(int32_t userId) { (void)userId; return 0; }
  virtual void PlayersUpdated() {}
  // A replay plays: the own seat's recorded moves are taken too.
  virtual bool IsReplaying() { return false; }
};

// The play notifications the dispatcher routes (rules/play_ids.h).
enum MahjongNotifyId : int32_t {
  kNotifyPlayerReady = play::kNtfPlayerReady, kNotifyCardsThrown = play::kNtfThrown,
  kNotifyCardCaught = play::kNtfDrawn, kNotifyPassed = play::kNtfPassed, kNotifyPengClaimed = play::kNtfPengClaimed,
  kNotifyChiClaimed = play::kNtfChiClaimed, kNotifyGangClaimed = play::kNtfGangClaimed,
  kNotifyPengDone = play::kNtfPengDone, kNotifyChiDone = play::kNtfChiDone, kNotifyGangDone = play::kNtfMnGangDone,
  kNotifyGangDone2 = play::kNtfAnGangDone, kNotifyGangDone3 = play::kNtfPnGangDone, kNotifyFlower = play::kNtfFlower,
  kNotifyGameMessage = play::kNtfGameMessage, kNotifyPlayerOffline = play::kNtfPlayerOffline,
  kNotifyAskSeeCards = play::kNtfAskSeeCards, kNotifyShowPermission = play::kNtfShowPermission,
  kNotifyShowCards = play::kNtfShowCards, kNotifyTableRefresh = play::kNtfTableRefresh,
};

class CMahjongNotify : public CGameNotify {
 public:
  explicit CMahjongNotify(MahjongNotifyHost* host);

  int DispatchMessage(int32_t id, const uint8_t* data, int32_t length) override;
  void SetLastMessage(int32_t id, const uint8_t* data, int32_t length) override;
  const std::array<int32_t, 4>& Remembered() const { return remembered_; }

  // The shortest record of a play notification; -1 for other ids.
  static int PlayMinimumLength(int32_t id);

  virtual int OnPlayerReady(const uint8_t* r, size_t n);
  virtual int OnCardsThrown(const uint8_t* r, size_t n);
  virtual int OnCardCaught(const uint8_t* r, size_t n);
  virtual int OnPassed(const uint8_t* r, size_t n);
  virtual int OnPengClaimed(const uint8_t* r, size_t n);
  virtual int OnPengDone(const uint8_t* r, size_t n);
  virtual int OnChiClaimed(const uint8_t* r, size_t n);
  virtual int OnChiDone(const uint8_t* r, size_t n);
  virtual int OnGangClaimed(const uint8_t* r, size_t n);
  virtual int OnGangDone(int32_t id, const uint8_t* r, size_t n);
  virtual int OnFlower(const uint8_t* r, size_t n);
  virtual int OnGameMessage(const uint8_t* r, size_t n);
  virtual int OnPlayerOffline(const uint8_t* r, size_t n);
  virtual int OnAskSeeCards(const uint8_t* r, size_t n);
  virtual int OnShowCardsPermission(const uint8_t* r, size_t n);
  virtual int OnShowCards(const uint8_t* r, size_t n);
  virtual int OnTableRefresh(const uint8_t* r, size_t n);

 protected:
  int OnPlayersUpdate(const uint8_t* data, size_t length) override { return CGameNotify::OnPlayersUpdate(data, length); }
  MahjongViewLink* View() const { return mhost_->GetMainGameView(); }
  // Chair words of a record: false (logged) when one is outside the table.
  bool ChairsValid(int32_t id, const uint8_t* r, std::initializer_list<size_t> offsets);
  MahjongNotifyHost* mhost_;

 private:
  std::array<int32_t, 4> remembered_{};
};
