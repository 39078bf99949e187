// The table view ("MainGame") as the mahjong dispatcher and the game reach
// it. The view of the table scene derives from this and fills the handlers;
// until then each takes the record and does nothing. Every record handed
// over has been checked: its length covers the fields the handler reads and
// the chairs in it are chairs of the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class MahjongViewLink {
 public:
  virtual ~MahjongViewLink() = default;
  virtual int OnPlayerReady(int chair) { (void)chair; return 1; }
  virtual int WriteRoundHeader() { return 1; }
  virtual int OnTableRefresh() { return 1; }
  virtual int OnAskSeeCards(const uint8_t* r, size_t n) { (void)r, (void)n; return 1; }
  virtual int OnShowCardsPermission(const uint8_t* r, size_t n) { (void)r, (void)n; return 1; }
  virtual int OnCardsThrown(const uint8_t* r, size_t n) { (void)r, (void)n; return 1; }
  virtual int OnCardCaught(const uint8_t* r, size_t n) { (void)r, (void)n; return 1; }
  virtual int OnPassed(const uint8_t* r, size_t n) { (void)r, (void)n; return 1; }
  virtual int OnPengClaimed(const uint8_t* r, size_t n) { (void)r, (void)n; return 1; }
  virtual int OnPengDone(const uint8_t* r, size_t n) { (void)r, (void)n; return 1; }
  virtual int OnChiClaimed(const uint8_t* r, size_t n) { (void)r, (void)n; return 1; }
  virtual int OnChiDone(const uint8_t* r, size_t n) { (void)r, (void)n; return 1; }
  virtual int OnGangClaimed(const uint8_t* r, size_t n) { (void)r, (void)n; return 1; }
  virtual int OnGangDone(int32_t id, const uint8_t* r, size_t n) { (void)id, (void)r, (void)n; return 1; }
  virtual int OnFlower(const uint8_t* r, size_t n) { (void)r, (void)n; return 1; }
  // The shown hand: chair, then count tile ids (count 0..32).
  virtual int OnShowCards(int chair, const int32_t* tiles, int count) { (void)chair, (void)tiles, (void)count; return 1; }
  virtual int OnRoundEnd(const uint8_t* r, size_t n) { (void)r, (void)n; return 1; }
  virtual int OnGameMessage(const uint8_t* r, size_t n) { (void)r, (void)n; return 1; }
  virtual int OnPlayerOffline(int32_t userId) { (void)userId; return 1; }
  // A full table record was stored: the sprites of the last table go, the
  // running bout is rebuilt from the record.
  virtual void ClearTableSprites() {}
  virtual int OnEnterRunningGame() { return 1; }
  // A play notification is about to move tiles (its id): an opening still
  // on show (the dice, the deal) ends at once, so the table is whole first.
  virtual void BeforePlay(int32_t id) { (void)id; }
  // The table as the view shows it, for the replay player's checkpoints:
  // appended to out, and set back from what SaveViewState wrote (false and
  // nothing changed when the bytes are not that).
  // A recorded own move (own_play ids), its length checked.
  virtual int OnOwnPlayRecord(int32_t id, const uint8_t* r, size_t n) { (void)id, (void)r, (void)n; return 1; }
  virtual void SaveViewState(std::vector<uint8_t>* out) { (void)out; }
  virtual bool RestoreViewState(const uint8_t* in, size_t length) { (void)in, (void)length; return true; }
};
