// CMahjongView: the mahjong table scene ("MainGame"). It owns the pool of
// 168 tile objects and the table's tile places (CTileTable), maps chairs to
// screen positions (the own seat is always position 3, at the bottom), keeps
// the size metrics of the view, and takes the dispatcher's notifications:
// the deal, the rebuild of a running bout, throws, draws and melds. Every
// change of the table is mirrored into the tile objects, which alone decide
// their pictures and places.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "frame/main_game_base.h"
#include "mahjong/action_bar.h"
#include "mahjong/card_geometry.h"
#include "mahjong/mahjong_view_link.h"
#include "mahjong/own_hand_hit.h"
#include "mahjong/play_notifications.h"
#include "mahjong/table_clock.h"
#include "mahjong/tile_table.h"

class CMahjongCard;
class CMahjongData;
class SpriteObject;
class CTablePanels;
class CToolPanel;

class CMahjongView : public CMainGameBase, public MahjongViewLink, public PlayViewHost {
 public:
  static constexpr int kWallTiles = 144;
  // A click on a tile object's body (param1: the tile object's pool index).
  static constexpr int kTileClickEvent = 80001105;
  // The own drawn tile ended its slide into the row.
  static constexpr int kDrawArrivedEvent = 80001149;

  explicit CMahjongView(CMahjongData* data, int chairCount = 4);
  ~CMahjongView() override;

  int OnCreate() override;
  int OnLayout() override;
  int OnEvent(const EventRecord* rec) override;

  // The own chair (the application's chair number); position 3 is its seat.
  void SetOwnChair(int chair);
  int OwnChair() const { return table_.OwnChair(); }
  int ChairCount() const { return chairCount_; }

  // Chair and position maps of the view.
  int ChairToPosition(int chair) const { return table_.ChairToPosition(chair); }
  int PositionToChair(int position) const { return table_.PositionToChair(position); }
  int NextChair(int chair) const { return (chair + 1) % chairCount_; }
  int PrevChair(int chair) const { return (chair + chairCount_ - 1) % chairCount_; }
  int OppositeChair(int chair) const { return (chair + 2) % chairCount_; }
  static int NextChair4(int position) { return (position + 1) & 3; }
  static int PrevChair4(int position) { return (position + 3) & 3; }

  // The metrics class follows the view's width and the table area.
  TableGeometry Geometry();
  // Fixes the geometry (a headless scene has no engine view to measure).
  void SetFixedGeometry(const TableGeometry& g) { fixed_ = g, hasFixed_ = true; }

  // The play senders of the own claims and throws; none when looking on.
  void SetPlayRequests(play::PlayRequests* requests);
  ClaimFlow* Flow() const { return flow_.get(); }

  CTileTable& Table() { return table_; }
  CMahjongCard* TileSprite(int index) const;
  int TileSpriteCount() const { return static_cast<int>(sprites_.size()); }
  // Copies the table's cards into the tile objects and refreshes them.
  void SyncSprites();
  // Tile objects shown in that state (kCardWall, kCardHand, ...).
  int ShownSprites(int state) const;

  // The start of a bout asked by the player: nothing for a looker-on or
  // while a bout runs; else the table is cleared and the start request goes
  // out. False when nothing went out.
  virtual bool OnStartButton();
  // The result board's "next hand": the same as the start button.
  virtual bool OnNextHand() { return OnStartButton(); }
  // The start button (entering the table with its slogan, after a result).
  void ShowStartButton(bool show, bool slogan = true);

  // A click on an own tile: a choice of the chi or kong mode, a flower to
  // replace, or in turn the tile thrown through the claim flow.
  bool OnOwnTileClick(int32_t tile);
  // The same for auto-play, which stays on.
  bool PlayOwnTile(int32_t tile);
  // A flower of the own hand replaced: true when the server took it.
  bool ReplaceFlower(int32_t tile) override;
  // A click on an action button (1 peng, 2 kong, 3 chi, 4 hu, 5 pass).
  void OnActionButton(int kind);

  // The own row under the mouse (mahjong_view_hand.cpp): hover, the right
  // button's drag that re-orders the row, and a click on the bare table
  // (caught by the input listener) that ends auto-play. Tile events carry
  // the tile object's pool index in param1 and the mouse state in param2.
  static constexpr int kTileEnterEvent = 80001108, kTileLeaveEvent = 80001109;
  static constexpr int kTileDragBeginEvent = 80001114, kTileDragEvent = 80001115, kTileDropEvent = 80001116;
  static constexpr int kTableClickEvent = 80000099;
  // True when the event was one of these and is taken.
  bool OnHandMouse(const EventRecord* rec);
  PageRect GetHandRect();
  // The slot of the own row under a point (view pixels) for the tile being
  // dragged from slot dragged (OwnHandRect's rules).
  int HitTestHand(int dragged, int x, int y);
  // The own row re-ordered: the tile of slot from goes to slot to (-1: after
  // the last tile) and the row is redrawn.
  void MoveHandTile(int from, int to);
  void OnTileHover(int index, const MouseState* mouse);
  void OnTileLeave(int index, const MouseState* mouse);
  void OnTileDragBegin(int index);
  void OnTileDrag(int index, int x, int y);
  void OnTileDrop(int index);
  int DraggedTile() const { return dragging_; }

  // The clock event (once a second while a bout is shown): the seconds
  // count down; at 0 a waiting claim is resolved or the own draw goes out.
  void OnClockTick();
  TableClock& Clock() { return clock_; }
  ActionBar& Bar() { return bar_; }
  bool RoundActive() const { return roundActive_; }

  // MahjongViewLink
  int WriteRoundHeader() override;
  int OnTableRefresh() override;
  int OnCardsThrown(const uint8_t* r, size_t n) override;
  int OnCardCaught(const uint8_t* r, size_t n) override;
  int OnPassed(const uint8_t* r, size_t n) override;
  int OnPengClaimed(const uint8_t* r, size_t n) override { return Claimed(play::kNtfPengClaimed, r, n); }
  int OnChiClaimed(const uint8_t* r, size_t n) override { return Claimed(play::kNtfChiClaimed, r, n); }
  int OnGangClaimed(const uint8_t* r, size_t n) override { return Claimed(play::kNtfGangClaimed, r, n); }
  int OnPengDone(const uint8_t* r, size_t n) override { return MeldDone(play::kNtfPengDone, r, n); }
  int OnChiDone(const uint8_t* r, size_t n) override { return MeldDone(play::kNtfChiDone, r, n); }
  int OnGangDone(int32_t id, const uint8_t* r, size_t n) override { return MeldDone(id, r, n); }
  int OnFlower(const uint8_t* r, size_t n) override;
  int OnShowCards(int chair, const int32_t* tiles, int count) override;
  // An onlooker asks to see the hand (record word 0: that user): the frame's
  // request box, answered through AnswerShowCards.
  int OnAskSeeCards(const uint8_t* r, size_t n) override;
  // Who was allowed or forbidden to see whose hand, as a chat line.
  int OnShowCardsPermission(const uint8_t* r, size_t n) override;
  // The player's answer to an onlooker's request: request 229560, then the
  // same chat line the server's notice of it gives.
  virtual void AnswerShowCards(int32_t userId, int allow);
  // An onlooker's ask-to-see button: request 229550 while the watched hand
  // is hidden, the button resting 15 s and the request said in the chat.
  virtual void AskToSeeCards();
  // With a ranking page known, the advert bar's ranking is brought up to date.
  void RefreshRanking();
  int OnRoundEnd(const uint8_t* r, size_t n) override;
  int OnGameMessage(const uint8_t* r, size_t n) override;
  void ClearTableSprites() override;
  int OnEnterRunningGame() override;
  void RestoreGameView() override;
  void ResetTable() override;
  void SaveViewState(std::vector<uint8_t>* out) override;
  bool RestoreViewState(const uint8_t* in, size_t length) override;
  // A replay checkpoint set the table back: the tile objects follow it.
  void OnReplayStateRestored() override;
  // A replay shows an own move the recording kept.
  int OnOwnPlayRecord(int32_t id, const uint8_t* r, size_t n) override;

  // Seat boards, dice and info panel (mahjong_view_panels.cpp).
  CTablePanels& Panels() { return *panels_; }
  int OnGameDataReady() override;
  int OnPlayerReady(int chair) override;
  int OnPlayerOffline(int32_t userId) override;
  void BeforePlay(int32_t id) override;
  // The end of the deal: every hand shown, the info panel and the banker's
  // dice; the action bar, the clock and the turn start from here.
  virtual void OnDealFinished();

  // The tool panels (mahjong_view_tools.cpp): the skill panel with the
  // auto-play, volume and sort buttons, the volume panel, the sort's sweep.
  CToolPanel& Tools() { return *tools_; }
  // The sort button: the own row sorted under a sweeping glow. Not while a
  // claim waits, a choice is open, or outside a bout; auto-play goes off
  // first. False when nothing was sorted.
  virtual bool SortHand();
  bool IsSorting() const { return toolState_.sorting; }
  virtual void ToggleVolumePanel();
  // A press while the volume panel has the focus, outside it.
  void OnVolumePanelClick(int x, int y);
  virtual void ToggleMusic();
  virtual void ToggleSoundEffect();
  // The sliders moved: their values become the volumes.
  virtual void ApplyMusicVolume();
  virtual void ApplySoundVolume();
  // The skill panel slides open or folds away; auto-play goes off first.
  void ShowSkillPanel(bool show);
  void ShowSkillButtons(bool open);
  // After the deal and a rebuild: a player's skill panel opens.
  void ShowWaitTip();
  // Music and effect volumes, 0..1; an effect plays at the effect volume.
  void SetVolumes(float music, float effect);
  float MusicVolume() const { return toolState_.musicVolume; }
  float EffectVolume() const { return toolState_.effectVolume; }
  bool MusicOn() const { return toolState_.musicOn; }
  bool SoundOn() const { return toolState_.soundOn; }
  uint32_t MusicChannel() const { return toolState_.musicChannel; }
  void SetMusicChannel(uint32_t channel) { toolState_.musicChannel = channel; }
  uint32_t PlayEffectSound(const char* name);
  // One run of the sort's sparks; nonzero once they are over.
  int OnEffectStep(uint32_t elapsed);

  // The round's end and the wait for a bout (mahjong_view_effects.cpp).
  struct EffectPoint {
    int x, y;
  };
  // Over the hand of a screen position, clear of it (the table area's
  // metrics); (0, 0) for anything else.
  EffectPoint GetEffectPosition(int position);
  // The winner's seal "bit_hu" at its effect position, a burst of sparks
  // round it, and "SndWin".
  virtual void ShowHuEffect(int position);
  void HideHuEffect();
  SpriteObject* HuSprite() const { return huSprite_; }
  // One run of the win's sparks; nonzero once they are over.
  int OnHuSparkStep();
  // The waiting hint (not while a bout runs); hidden when a round starts.
  void ShowWaitSolo();
  void HideWaitSolo();
  bool IsWaitSoloShown();
  // The match result opened, and the round's end: the clock goes.
  void HideRoundWidgets();
  void HideReadyMarks();

  // PlayViewHost
  std::vector<OwnTile> OwnRow() override;
  void AnimateOwnThrow(int32_t tile) override;
  bool PreviousThrowShown() override;
  void ShowThrown(int chair, int32_t tile) override;
  void ShowDrawn(int chair, int32_t wallIndex, int32_t tile) override;
  void ShowOwnDraw(const play::DrawReply& draw) override;
  void PlaceReportedMeld(int32_t id, int chair, const uint8_t* record, size_t length) override;
  void RemoveFlower(int chair, int32_t tile) override;
  void TurnTo(int chair) override;
  void SetSelected(int32_t id, bool selected) override;
  void ClearSelection() override;
  int MarkFlowersSelectable() override;
  void RedrawOwnRow() override { SyncSprites(); }
  void ButtonChanged(int kind, bool enabled) override;
  void ChoiceImage(int kind, bool cancel) override;
  void PlaceMeld(MeldPlace kind, const play::MeldCopy& body) override;
  void ShowReplacementLater(const play::DrawReply& draw) override;
  void SetClock(int seconds) override;
  int ClockValue() override { return clock_.Value(); }
  void MoveTurnArrow(int from, int to) override { clock_.TurnArrow(from, to); }
  void TellPlayer(const std::string& markup) override { AddSystemText(markup); }
  void PlayActionVoice(const char* name) override { ChairVoice(OwnChair(), name); }
  void FlashWindow() override;
  void ChairVoice(int chair, const char* name) override;
  void ToggleAutoPlay() override;
  // The chair's seat board blinks its auto-play mark while it is on.
  void AutoPlayShown(int chair, bool on) override;
  // A player who dropped out is back: the line, the board's offline mark off
  // and the clock shown again.
  void PlayerBack(int chair) override;

 protected:
  CMahjongData* Data() const { return data_; }
  virtual bool IsLookingOn() { return false; }
  // In a match the match panel leads to the next bout: no start button.
  virtual bool IsMatch() { return false; }
  virtual bool SendStartRequest() { return false; }
  // The rules kit's options of this game's tiles (0 in the template).
  virtual int32_t GetRuleFlags() { return 0; }
  // The bout's result arrived (211080, after the hands were opened): the
  // game shows its result board here. The template shows nothing more.
  virtual void ShowResult(const uint8_t* record, size_t length) { (void)record, (void)length; }
  // The tile auto-play throws on its turn (the template: the drawn tile,
  // else the first tile of the row that is not a joker).
  virtual int32_t ChooseAutoThrow();
  // The pool's tile objects (the game's own tile class).
  virtual CMahjongCard* NewTileSprite();
  // A sound or voice file of the packs ("SndThrow.wav", "male_11.wav",
  // "female_peng1.wav"); the game plays it under its sound settings. The template
  // is silent.
  virtual void PlayTableSound(const std::string& file) { (void)file; }
  // A seat's tile or action voice; the game holds voices back on its own switch.
  virtual void PlayTableVoice(const std::string& file) { PlayTableSound(file); }
  // The mouse entered (true) or left an own tile: the game shows its cursor.
  virtual void OwnTileCursor(bool overTile) { (void)overTile; }
  // A tile object's mouse events reach the view (mahjong_view_hand.cpp).
  void SubscribeTileMouse(CMahjongCard* card, int index);
  // A female seat's tiles and actions are spoken by the female voice.
  bool IsFemaleChair(int chair);

 private:
  int Claimed(int32_t id, const uint8_t* r, size_t n);
  int MeldDone(int32_t id, const uint8_t* r, size_t n);
  void CreateTileSprites();
  // The thrown tile of the chair that threw before goes to its discards.
  void SettleThrown();
  ClaimRules MakeRules();
  // After the deal and a rebuild: the bar shown with every button off; the
  // own turn offers a kong or hu from the hand.
  void InitActionBar();
  // The clock and the arrow at the start of play.
  void BeginPlay();
  void LayoutWidgets();
  // Tiles outside the open chi or kong choice are dimmed.
  void MarkChoice(int kind);
  void ShowPendingReplacement();
  // The replacement draw shows 200 ms on, by the view event `code`.
  void ScheduleReplacement(const play::DrawReply& draw, int code);
  // The own flower the server took: laid out with its replacement, and kept
  // by a recording.
  void ShowOwnFlower(int32_t tile, const play::DrawReply& draw);
  // An own move that came back as a reply goes into a recording.
  void RecordOwnPlay(int32_t id, const std::vector<uint8_t>& record);
  // The tool panels' side (mahjong_view_tools.cpp).
  void CreateToolPanel();
  void LayoutToolPanel();
  bool OnToolEvent(const EventRecord* rec);
  void SwitchAutoPlayOff();
  void CloseVolumePanel();
  bool CanSortHand();
  void PlayEffect();
  void OnSortTurn();
  // The tile object standing in a slot of the own row (none: null).
  CMahjongCard* OwnSprite(int slot) const;
  void ResetTools();

  CMahjongData* data_;
  int chairCount_;
  CTileTable table_;
  std::vector<CMahjongCard*> sprites_;  // engine children of the view
  TableGeometry fixed_{};
  bool hasFixed_ = false;
  play::PlayRequests* ownRequests_ = nullptr;
  std::unique_ptr<play::PlayRequests> fallback_;
  std::unique_ptr<ClaimFlow> flow_;
  std::unique_ptr<PlayNotifications> notes_;
  int lastThrower_ = -1;
  TableClock clock_;
  ActionBar bar_;
  bool roundActive_ = false;
  int choiceKind_ = 0;  // the button whose tile choice is open
  int timeoutTicks_ = 0;
  bool hasReplacement_ = false;
  play::DrawReply replacement_{};
  std::unique_ptr<CTablePanels> panels_;
  int dragging_ = -1;  // the own tile object the right button drags
  std::vector<uint8_t> restoredWidgets_;  // a checkpoint's clock and buttons, until redrawn
  struct ToolState {
    float musicVolume = 0.5f, effectVolume = 0.5f;
    bool musicOn = true, soundOn = true;
    bool sorting = false;
    uint32_t musicChannel = 0;
  };
  std::unique_ptr<CToolPanel> tools_;
  ToolState toolState_;
  SpriteObject* huSprite_ = nullptr;
  SpriteObject* waitSprite_ = nullptr;
  CMahjongCard* slidingDraw_ = nullptr;  // the own draw on its way into the row
};
