/*
 * Keeps the seat boards, the dice and the info panel in step with the session and the hand. Boards
 * are indexed by screen position, and callers' chair numbers pass through the view's mapping
 * first. The opening of a hand is a chain of timed events: OnRoundStart clears the round and
 * rolls, the waits queued by RollDice come back through OnEvent, the last roll event starts the
 * deal, and the last deal event reports to the view. Each queued event carries serial_, which is
 * raised whenever an opening starts or ends, so late events of an earlier opening no longer match
 * and are dropped.
 */
#include "mahjong/table_panels.h"

#include <algorithm>
#include <vector>

#include "engine/canvas_object.h"
#include "engine/image_record.h"
#include "engine/object_flags.h"
#include "engine/sprite_object.h"
#include "frame/digit_number.h"
#include "mahjong/hand_start.h"
#include "mahjong/mahjong_data.h"
#include "mahjong/mahjong_view.h"
#include "mahjong/show_now.h"
#include "mahjong/view_texts.h"
#include "platform/bytes.h"
#include "session/format_text.h"
#include "session/frame_events.h"
#include "session/game_app.h"
#include "session/game_records.h"
#include "ui/image_font_object.h"

namespace {

constexpr const char* kDieImage = "dice1_00";
constexpr const char* kDiceSound = "SndDice";
constexpr const char* kDealSound = "SndThrow";
constexpr const char* kArrangeSound = "snd_ArrageTable";
// The dice sit 35 px above the table's middle, a pair 53 px either side.
constexpr int kDiceLift = 35, kDiceApart = 53, kDiceRise = 99;

// The info panel: big above 600 px of view height, small up to it.
constexpr const char* kInfoBackBig = "gameinfo_bk_big";
// The comparison includes the limit: a view exactly 600 px high gets the small panel, one of 601
// px the big one.
constexpr int kSmallViewHeight = 600;
constexpr int kInfoLift = 35;
constexpr const char* kJokerTile = "800_middle3";
constexpr int kJokerWidth = 26, kJokerHeight = 38;
constexpr uint32_t kJokerLink = 0x1BC0EB;
constexpr uint32_t kKey = 0xFF00FF;
struct JokerPlace {
  int x, y;  // from the panel's left edge and its middle
};
// With the big panel the joker is placed 95 px right of the panel's left edge and 20 px below its
// middle.
constexpr JokerPlace kJokerSmall{75, 10}, kJokerBig{95, 20};
struct DigitStrip {
  const char* digits;
  const char* unit;
};
// DrawInfoPanel recognises the amount's place in the part list by comparing a part's image name
// with digits, so these names must match those InfoPanelParts returns.
constexpr DigitStrip kDigitsSmall{"digit_basesdeposit_small", "deposit_liang_small"};
constexpr DigitStrip kDigitsBig{"digit_basesdeposit_big", "deposit_liang_big"};
// This must stay the same text as the suffix in kAmountFormat: it is registered as a glyph so that
// the unit is drawn as a picture.
constexpr const char* kUnitText = "两";
constexpr const char* kAmountFormat = "%d两";
constexpr double kFadeStep = 0.1;

// The table record's flowers: 36 ids per chair, then the four counts.
constexpr size_t kFlowerIdsPerChair = 36;

// Callers that draw the result test its record first, so a picture without one is left out instead
// of being drawn.
ImageInfo Picture(GameObject* any, const char* name, int frame = 0) {
  ImageInfo info;
  any->GetImageInfo(&info, name, frame);
  return info;
}

}  // namespace

// The application is looked up at every call and not once here, so the panels can be built before
// it exists. Without an application there is no own chair (-1), both modes read as off and system
// text is dropped.
CTablePanels::Session CTablePanels::ApplicationSession() {
  Session s;
  s.seat = ApplicationSeat;
  s.ownChair = [] {
    CGameApp* app = CGameApp::Current();
    return app ? static_cast<int>(app->GetChairNO()) : -1;
  };
  s.offline = [] {
    CGameApp* app = CGameApp::Current();
    return app && app->IsOfflineMode();
  };
  s.replay = [] {
    CGameApp* app = CGameApp::Current();
    return app && app->IsReplayMode();
  };
  s.systemText = [](const std::string& markup) {
    if (CGameApp* app = CGameApp::Current()) app->AddSystemText(markup);
  };
  return s;
}

CTablePanels::CTablePanels(CMahjongView& view, CMahjongData* data)
    : view_(view), data_(data), session_(ApplicationSession()) {}

CTablePanels::~CTablePanels() = default;

bool CTablePanels::ValidChair(int chair) const { return chair >= 0 && chair < chairs_; }

// Gives null both for a position outside 0 to 3 and for a place without a board, as at a table
// with fewer than four chairs; callers test for it.
CPlayerBoard* CTablePanels::Board(int position) const {
  return position >= 0 && position < 4 ? boards_[static_cast<size_t>(position)] : nullptr;
}

CPlayerBoard* CTablePanels::BoardOfChair(int chair) const {
  return ValidChair(chair) ? Board(view_.ChairToPosition(chair)) : nullptr;
}

// Stamps the event with the current serial_, which OnEvent compares later. Any change of serial_
// must therefore come before the events of the new opening are made.
void CTablePanels::EventTo(EventRecord* e, int code, std::intptr_t param1) const {
  MakeEventRecord(e, view_.GetId(), code, param1, serial_);
}

// ---- creation and layout ----------------------------------------------------------

void CTablePanels::Create(int chairCount) {
  // Counts outside 2 to 4 are pulled in: 1 becomes 2 and 6 becomes 4. ValidChair and the deal's
  // length rely on this value.
  chairs_ = std::clamp(chairCount, 2, 4);
  for (int chair = 0; chair < chairs_; ++chair) {
    const int p = view_.ChairToPosition(chair);
    // A place that already has a board is skipped, so calling this again adds only what is
    // lacking.
    if (p < 0 || boards_[static_cast<size_t>(p)]) continue;
    CPlayerBoard* board = maker_ ? maker_() : new CPlayerBoard;
    view_.AddObject(board);
    // A board the view did not register is still owned here and has to be deleted; a registered
    // one is only pointed to.
    if (!board->IsRegistered()) {
      delete board;
      continue;
    }
    // The board asks through session_ at the time of the call, so a session set after creation is
    // used as well. The lambdas hold this object's address and must not be called after it is
    // gone.
    board->SetSeatSource([this](int c) { return session_.seat ? session_.seat(c) : BoardSeat{}; });
    board->SetGeometrySource([this] { return view_.Geometry(); });
    board->SetChairCount(chairs_);
    board->Create(p);
    boards_[static_cast<size_t>(p)] = board;
  }
  const ImageInfo die = Picture(&view_, kDieImage);
  for (SpriteObject*& d : dice_) {
    if (d) continue;
    d = view_.CreateSprite(&die);
    if (!d) continue;
    d->SetZ(kDiceDepth);
    ShowNow(d, false);
  }
  Layout();
}

void CTablePanels::Layout() {
  for (CPlayerBoard* b : boards_)
    if (b) b->PlaceBySeat();
  const TableGeometry g = view_.Geometry();
  // The dice line is centred by kDiceRise and then lifted. For a table from 0 to 600 px, (600 -
  // 99) / 2 - 35 gives 215.
  const int cx = g.left + g.Width() / 2, y = g.top + (g.Height() - kDiceRise) / 2 - kDiceLift;
  for (int i = 0; i < 4; ++i) {
    SpriteObject* d = dice_[static_cast<size_t>(i)];
    if (!d) continue;
    // Dice 0 and 2 share the left spot and dice 1 and 3 the right one. With the middle at 400
    // these are 347 and 453, which is why the first pair is hidden when its roll is done.
    d->MoveTo(i % 2 == 0 ? cx - kDiceApart : cx + kDiceApart, y);
    d->Update();
  }
  // The panel's pictures depend on the view height, so a new layout draws it again and not just
  // moves it.
  if (info_) DrawInfoPanel();
}

// ---- seats ---------------------------------------------------------------------------

bool CTablePanels::OnEvent(const EventRecord* rec) {
  if (!rec) return false;
  // Only the user notices carry a pointer in param1. The opening's events carry small numbers
  // there, so user must not be read outside those two cases.
  const auto* user = reinterpret_cast<const UserRecord*>(rec->param1);
  switch (rec->code) {
    // Session notices are acted on but reported as not taken, so the caller can pass them on.
    case EVENT_ENTER_GAME: OnEnterGame(); return false;
    case EVENT_ENTER_RUNNING_GAME: SeatOccupiedChairs(); return false;
    case EVENT_USER_ENTER: OnUserEnter(user); return false;
    case EVENT_USER_LEAVE: OnUserLeave(user); return false;
    case EVENT_RANDOM_TABLE: OnRandomTable(); return false;
    default: break;
  }
  // A range test stands for the four opening codes, so they must stay consecutive and in this
  // order.
  const bool opening = rec->code >= kFirstPairDone && rec->code <= kDealDone;
  if (!opening) return false;
  // An event of an opening that ended early is taken and dropped.
  if (rec->param2 != serial_ || !IsOpening()) return true;
  switch (rec->code) {
    case kFirstPairDone:
      HideDice(0, 1);
      view_.PlaySound(kDiceSound, 0, nullptr);
      break;
    case kRollDone:
      // With four dice, param1 is 2 and the pair still showing is dice 2 and 3; with two dice it
      // is dice 0 and 1.
      HideDice(rec->param1 == 2 ? 2 : 0, rec->param1 == 2 ? 3 : 1);
      StartDeal();
      break;
    case kDealStep:
      // One bit per position: position 2 sets value 4, and IsDealt(2) is true from then on. The
      // bit is set before the view syncs its sprites.
      if (rec->param1 >= 0 && rec->param1 <= 3) dealt_ |= 1 << rec->param1;
      view_.PlaySound(kDealSound, 0, nullptr);
      view_.SyncSprites();
      break;
    // Only kDealDone arrives here. The end is reported to the view and not handled directly, the
    // same way FinishOpening does it.
    default:
      view_.OnDealFinished();
      break;
  }
  return true;
}

void CTablePanels::OnGameDataReady() {
  const int own = session_.ownChair ? session_.ownChair() : -1;
  // The offline table seats every occupied chair; otherwise only the board at position 3, the own
  // one, is given a player here.
  if (session_.offline && session_.offline()) {
    SeatOccupiedChairs();
    return;
  }
  if (CPlayerBoard* b = Board(3)) b->SetPlayer(own);
}

void CTablePanels::SeatOccupiedChairs() {
  for (int chair = 0; chair < chairs_; ++chair) {
    CPlayerBoard* b = BoardOfChair(chair);
    if (!b) continue;
    // A user id of 0 means an empty chair. Boards of empty chairs are cleared too, so the call
    // also removes players who have gone.
    if (session_.seat && session_.seat(chair).userId != 0) b->SetPlayer(chair);
    else b->ClearPlayer();
  }
}

void CTablePanels::OnEnterGame() {
  SeatOccupiedChairs();
  // The marks come after the seating because ShowReadyMarks skips a board that does not yet hold
  // its chair.
  ShowReadyMarks();
}

void CTablePanels::ShowReadyMarks() {
  for (int chair = 0; chair < chairs_; ++chair) {
    CPlayerBoard* b = BoardOfChair(chair);
    if (b && b->Chair() == chair && data_ && data_->IsPlayerReady(chair)) b->ShowReady();
  }
}

void CTablePanels::OnUserEnter(const UserRecord* user) {
  if (!user) return;
  if (CPlayerBoard* b = BoardOfChair(user->Chair())) b->SetPlayer(user->Chair());
}

void CTablePanels::OnUserLeave(const UserRecord* user) {
  if (!user) return;
  if (CPlayerBoard* b = BoardOfChair(user->Chair())) b->ClearPlayer();
}

void CTablePanels::OnRandomTable() {
  // All boards are emptied before any is filled, so no board carries its old player through the
  // reshuffle.
  for (int chair = 0; chair < chairs_; ++chair)
    if (CPlayerBoard* b = BoardOfChair(chair)) b->ClearPlayer();
  SeatOccupiedChairs();
  view_.PlaySound(kArrangeSound, 0, nullptr);
}

void CTablePanels::OnPlayerReady(int chair) {
  CPlayerBoard* b = BoardOfChair(chair);
  if (!b) return;
  // The own player gets the mark without a line of text about it.
  if (chair != view_.OwnChair() && session_.systemText && session_.seat) {
    session_.systemText(mahjong::PlayerReadyLine(session_.seat(chair).nickname));
  }
  b->ShowReady();
}

bool CTablePanels::OnPlayerOffline(int32_t userId, bool lookingOn) {
  // Empty chairs have user id 0 too, so an id of 0 would match the first of them.
  if (userId == 0 || !session_.seat) return false;
  for (int chair = 0; chair < chairs_; ++chair) {
    const BoardSeat seat = session_.seat(chair);
    if (seat.userId != userId) continue;
    // The own playing chair is only reported back: no text and no mark are set. A looker-on falls
    // through and sees the chair as offline.
    if (chair == view_.OwnChair() && !lookingOn) return true;
    if (session_.systemText) session_.systemText(mahjong::PlayerOfflineLine(seat.nickname));
    if (CPlayerBoard* b = BoardOfChair(chair)) b->ShowOffline(1);
    return false;
  }
  return false;
}

bool CTablePanels::OnPlayerBack(int chair, uint32_t colour) {
  CPlayerBoard* b = BoardOfChair(chair);
  // Checked before the text goes out, so a repeated notice for a player already back prints
  // nothing.
  if (!b || !b->IsOffline()) return false;
  if (session_.systemText) session_.systemText(mahjong::PlayerBackLine(colour, SeatOf(chair).nickname));
  b->ShowOffline(0);
  return true;
}

void CTablePanels::ShowAutoPlay(int chair, bool on) {
  if (CPlayerBoard* b = BoardOfChair(chair)) b->ShowAutoPlay(on ? 1 : 0);
}

void CTablePanels::OnFlower(const uint8_t* record, size_t length) {
  constexpr size_t kChairAt = 12;
  // The chair is a little-endian 32-bit number at byte 12, so a record needs at least 16 bytes.
  if (!record || length < kChairAt + 4) return;
  CountFlower(platform::GetLeI32(record + kChairAt));
}

void CTablePanels::CountFlower(int chair) {
  if (CPlayerBoard* b = BoardOfChair(chair)) b->AddFlower();
}

// ---- the opening of a hand -----------------------------------------------------------

void CTablePanels::OnRoundStart() {
  ClearRound();
  RollDice();
}

void CTablePanels::HideDice(int first, int last) {
  for (int i = first; i <= last; ++i) {
    if (SpriteObject* d = Die(i)) {
      // Pending actions are cancelled before hiding; a delayed show still queued could otherwise
      // bring the die back.
      view_.CancelObjectActions(d->GetId());
      ShowNow(d, false);
    }
  }
}

void CTablePanels::RollDice() {
  const bool offline = session_.offline && session_.offline();
  const bool replay = session_.replay && session_.replay();
  // The leading :: is needed: inside the class the plain name would find this method itself.
  const DiceRoll roll = ::RollDice(data_, offline, replay);
  if (!roll.line.empty() && session_.systemText) session_.systemText(roll.line);
  // Raised before the waits below are queued, so their events carry the new number while those of
  // an earlier opening stop matching.
  ++serial_;
  opening_ = Opening::kRolling;
  // No position counts as dealt until its deal step arrives.
  dealt_ = 0;
  for (int i = 0; i < 4; ++i) {
    SpriteObject* d = dice_[static_cast<size_t>(i)];
    if (!d || roll.images[static_cast<size_t>(i)].empty()) continue;
    const ImageInfo face = Picture(&view_, roll.images[static_cast<size_t>(i)].c_str());
    d->SetImage(&face, true);
    d->SetFrame(0);
    d->Update();
  }
  view_.PlaySound(kDiceSound, 0, nullptr);
  // Each pair shows and tumbles once; its wait runs beside the tumbling.
  const auto pair = [&](int first, int code, int param) {
    for (int i = first; i < first + 2; ++i) {
      SpriteObject* d = dice_[static_cast<size_t>(i)];
      if (!d) continue;
      view_.ShowDelayed(d, true, nullptr);
      view_.AnimateFrames(d, 1, -1, 0, 0, nullptr);
    }
    EventRecord done;
    EventTo(&done, code, param);
    view_.Wait(kRollMs, &done);
  };
  view_.BeginGroup();
  // With four dice the first pair's event only clears the way for the second; the deal waits for
  // kRollDone, which only the second pair sends.
  if (roll.fourDice) {
    pair(0, kFirstPairDone, 0);
    view_.NextGroup();
    pair(2, kRollDone, 2);
  } else {
    pair(0, kRollDone, 1);
  }
  view_.EndGroup();
}

void CTablePanels::StartDeal() {
  opening_ = Opening::kDealing;
  const int banker = data_ ? data_->GetBankerChair() : -1;
  // Without a valid banker the deal starts from position 3.
  const std::vector<int> order = DealOrder(ValidChair(banker) ? view_.ChairToPosition(banker) : 3, chairs_);
  uint32_t at = 0;
  for (int p : order) {
    EventRecord step;
    EventTo(&step, kDealStep, p);
    // The delays count from the same start: 0, 500, 1000 and so on. The closing event is set at
    // 500 ms per chair, 2000 ms for four, so the last seat also gets its full step.
    view_.Wait(at, &step);
    at += kDealStepMs;
  }
  EventRecord done;
  EventTo(&done, kDealDone, 0);
  view_.Wait(static_cast<uint32_t>(chairs_) * kDealStepMs, &done);
}

void CTablePanels::FinishOpening() {
  if (!IsOpening()) return;
  view_.OnDealFinished();
}

void CTablePanels::OnDealFinished() {
  // Ends the opening first, so that events still queued are dropped. All four bits of dealt_ are
  // then set, whichever steps were missed.
  ++serial_;
  opening_ = Opening::kNone;
  dealt_ = 0xF;
  HideDice(0, 3);
  RestoreFlowers();
  UpdateInfoPanel(true);
  ShowDice();
  view_.SyncSprites();
}

void CTablePanels::RestoreFlowers() {
  const uint8_t* r = data_ ? data_->GetTableRecord() : nullptr;
  if (!r) return;
  for (int chair = 0; chair < chairs_; ++chair) {
    CPlayerBoard* b = BoardOfChair(chair);
    if (!b) continue;
    const auto c = static_cast<size_t>(chair);
    // The count comes from the record and is not relied on alone: the loop also ends after 36 ids
    // or at the first -1. Flower 5 of chair 2 is word 36 * 2 + 5 = 77. Flowers are added one by
    // one, so the boards should start from a reset round.
    const int32_t count = platform::GetLeI32(r + kTableFlowerCounts + 4 * c);
    for (size_t i = 0; i < kFlowerIdsPerChair && static_cast<int32_t>(i) < count; ++i) {
      if (platform::GetLeI32(r + kTableFlowers + 4 * (kFlowerIdsPerChair * c + i)) == -1) break;
      b->AddFlower();
    }
  }
}

void CTablePanels::OnRestored() {
  ++serial_;
  opening_ = Opening::kNone;
  dealt_ = 0xF;
  HideDice(0, 3);
  RestoreFlowers();
  UpdateInfoPanel(true);
  ShowDice();
}

void CTablePanels::ClearRound() {
  // Also used with no opening running; raising the number then does no harm, as no event of a live
  // opening is waiting.
  ++serial_;
  opening_ = Opening::kNone;
  dealt_ = 0xF;
  HideDice(0, 3);
  for (CPlayerBoard* b : boards_)
    if (b) b->ResetRound();
}

void CTablePanels::ResetTable() {
  ClearRound();
  for (CPlayerBoard* b : boards_) {
    if (!b) continue;
    b->HideAnimation();
    b->ShowAutoPlay(0);
    b->HideDice();
  }
  if (info_) ShowNow(info_, false);
}

void CTablePanels::ShowDice() {
  if (!data_) return;
  int32_t dice[4];
  data_->GetDice(dice);
  // The data fills four dice, but the banker's board shows only the first two.
  const int values[2] = {dice[0], dice[1]};
  for (CPlayerBoard* b : boards_)
    if (b) b->HideDice();
  if (CPlayerBoard* b = BoardOfChair(data_->GetBankerChair())) b->ShowBankerDice(values);
}

// ---- the info panel ------------------------------------------------------------------

void CTablePanels::UpdateInfoPanel(bool show) {
  // The canvases are built at the first call, even if that call hides the panel. The sizes are
  // kept at 1 or more so that a missing background still gives a canvas.
  if (!info_) {
    const ImageInfo back = Picture(&view_, kInfoBackBig);
    info_ = view_.CreateCanvas(std::max(back.width, 1), std::max(back.height, 1), kKey);
    if (!info_) return;
    info_->SetSize(std::max(back.width, 1), std::max(back.height, 1));
    if (back.record) info_->DrawImage(&back, 0, 0, back.width, back.height, 0, 1.0);
    info_->SetZ(kInfoDepth);
    joker_ = view_.CreateCanvas(kJokerWidth, kJokerHeight, kKey);
    if (joker_) {
      joker_->SetSize(kJokerWidth, kJokerHeight);
      joker_->Clear();
      joker_->SetZ(kJokerDepth);
      info_->AddChild(joker_, kJokerLink);
    }
    digits_ = new CDigitNumber;
    view_.AddObject(digits_);
    if (!digits_->IsRegistered()) {
      delete digits_;
      digits_ = nullptr;
    } else {
      digits_->LoadDigits(kDigitsBig.digits, FONT_PROPORTIONAL);
      // This object only draws digits onto the panel's canvas, so it stays hidden itself.
      ShowNow(digits_, false);
    }
  }
  if (!show) {
    ShowNow(info_, false);
    return;
  }
  // Made transparent before it is shown, so the panel does not flash before the fade. Show has to
  // precede DrawInfoPanel, which shows the joker only on a visible panel.
  info_->SetAlpha(0);
  info_->Show();
  DrawInfoPanel();
  view_.FadeTo(info_, kFadeStep, 1.0, 0, nullptr);
  info_->Update();
}

void CTablePanels::DrawInfoPanel() {
  if (!info_) return;
  const TableGeometry g = view_.Geometry();
  const bool small = g.viewHeight <= kSmallViewHeight;
  const bool joker = data_ && data_->HasJokerIndicator();
  const std::vector<InfoPart> parts = InfoPanelParts(small, joker);
  // The background first, the panel re-sized to it.
  const ImageInfo back = Picture(&view_, parts.front().image);
  if (back.record) {
    info_->Create(back.width, back.height, info_->GetBackgroundColor(), info_->GetRenderer());
    info_->SetSize(back.width, back.height);
    // The joker follows the panel's size changes: it keeps its own.
    if (joker_) joker_->SetSize(kJokerWidth, kJokerHeight);
  }
  info_->Clear();
  if (back.record) info_->DrawImage(&back, 0, 0, back.width, back.height, 0, 1.0);
  const DigitStrip& strip = small ? kDigitsSmall : kDigitsBig;
  // Part 0 is the background already drawn above, so the list must never be empty.
  for (size_t i = 1; i < parts.size(); ++i) {
    const InfoPart& part = parts[i];
    if (part.image == std::string(strip.digits)) {
      // The text is kept even when there is no digit object, so InfoText stays right. A base of
      // 500 gives "500两".
      infoText_ = FormatText(kAmountFormat, data_ ? data_->GetBaseSilver() : 0);
      if (!digits_) continue;
      digits_->SetDigitImage(strip.digits);
      const ImageInfo unit = Picture(&view_, strip.unit);
      digits_->AddGlyph(kUnitText, &unit);
      digits_->DrawText(info_, part.x, part.y, infoText_.c_str(), FONT_ANCHOR_LEFT);
      continue;
    }
    const ImageInfo caption = Picture(&view_, part.image);
    if (caption.record) info_->DrawImage(&caption, part.x, part.y, caption.width, caption.height, 0, 1.0);
  }
  // The panel sits right of the clock, 35 px above the table's middle.
  const int cx = g.left + g.Width() / 2, cy = g.top + g.Height() / 2;
  // MoveTo takes the middle of the object. With the table's middle at 400 and a panel 200 wide,
  // the panel goes to 500 and its left edge lies at 400.
  info_->MoveTo(cx + info_->GetWidth() / 2, cy - kInfoLift);
  if (joker_) {
    joker_->Clear();
    const JokerPlace at = small ? kJokerSmall : kJokerBig;
    if (joker) {
      const ImageInfo tile = Picture(&view_, kJokerTile, GetImageFrame(data_->GetJokerIndicator()));
      if (tile.record) joker_->DrawImage(&tile, 0, 0, tile.width, tile.height, 0, 1.0);
    }
    // The joker is placed from the panel's new position, so the panel has to move first.
    joker_->MoveTo(info_->GetLeft() + at.x, info_->GetY() + at.y);
    // Layout may redraw a hidden panel; the joker then stays hidden with it.
    ShowNow(joker_, joker && info_->IsShown());
  }
  info_->Update();
}
