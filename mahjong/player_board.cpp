/*
 * Draws the board of one seat: a canvas body with the plate, the player's picture, the name and
 * the flower flag, and as its children the dice, a badge and the flower digits. Create makes these
 * hidden and has to run first; SetPlayer then ties the board to a chair and shows it, and
 * ClearPlayer undoes that. State changes such as hover, mark and flowers set a field and call
 * Refresh, which repaints the whole body from the seat's current data. The badge is shared:
 * auto-play and offline put a blinking picture on it, and RestoreBadge gives it back to the rank.
 */
#include "mahjong/player_board.h"

#include "engine/canvas_object.h"
#include "engine/image_record.h"
#include "engine/input_module_events.h"
#include "engine/object_flags.h"
#include "engine/sprite_object.h"
#include "frame/game_frame_object.h"
#include "frame/statistics_panel.h"
#include "mahjong/mahjong_text.h"
#include "mahjong/seat_board_layout.h"
#include "platform/text.h"
#include "session/format_text.h"
#include "session/frame_events.h"
#include "session/game_app.h"
#include "session/game_records.h"
#include "ui/image_number_object.h"

namespace {

// Pictures of the board.
constexpr const char* kPlateImage = "PlayerBoardSmall";
constexpr const char* kAutoPlayImage = "animation_AutoPlay";
constexpr const char* kOfflineImage = "animation_Offline";
constexpr const char* kReadyImage = "animation_Ready";
constexpr const char* kRankImage = "bit_Duan";
constexpr const char* kFlowerDigitsImage = "digit_flower";
constexpr const char* kFlowerFlagImage = "flag_hua";
constexpr const char* kBankerDiceImage = "banker_dice";
constexpr const char* kNameFormat = "玩家姓名板%d";

constexpr uint32_t kKey = 0xFF00FF, kTextColour = 0xFFFFFF, kNameColour = 0xCEE4B7;
constexpr int kNameSize = 14, kNameWeight = 400;
constexpr const char* kNameFace = "宋体";
constexpr double kPartDepth = 0.1;
constexpr int kPlateFrame = 0, kMarkedFrame = 1, kHoverFrame = 2;

// Places of the parts: from the plate's left or right edge and its middle line.
constexpr int kDiceWidth = 50, kDiceHeight = 30, kDiceLeft = 20, kBadgeRight = 5, kPartBelow = 3;
constexpr int kDigitsRight = 40, kDigitsBelow = 1, kFlowerDigitsFlags = 2;
// Places on the plate, from its top-left corner.
constexpr int kPictureX = 50, kPictureAbove = 33, kPictureWidth = 32, kPictureSize = 1;  // size type 1: 32 x 32
constexpr int kFlagX = 200, kFlagY = 1;
constexpr int kFirstDieX = 5, kFirstDieY = 3, kSecondDieY = 6;
// The nickname keeps clear of the picture on both sides of the middle.
constexpr int kNameClearance = 2;

// The indicator's blink.
constexpr double kBlinkStep = 0.1, kBlinkHigh = 1.0, kBlinkLow = 0.3;
constexpr uint32_t kBlinkMs = 200;

// The object only serves to reach the lookup. Callers test the record of the result to learn
// whether the picture exists before they draw it.
ImageInfo Picture(GameObject* any, const char* name, int frame = 0) {
  ImageInfo info;
  any->GetImageInfo(&info, name, frame);
  return info;
}

// The width the canvas gives a text in one size: a two-byte character is
// square, a one-byte one half as wide.
int TextWidth(const std::string& text, int size) {
  int width = 0;
  for (size_t i = 0; i < text.size();) {
    // A lead byte at the very end has no second half and counts as a one-byte character, so the
    // loop does not step past the text. In size 14 a wide character takes 14 and a narrow one 7,
    // so two of each take 42.
    const bool wide = platform::IsGbkLead(text[i]) && i + 1 < text.size();
    width += wide ? size : (size + 1) / 2;
    i += wide ? 2 : 1;
  }
  return width;
}

// The 32 x 32 picture of a character: the platform's file, else the skin's
// own picture of it, else the skin's first character.
std::string CharacterPicture(GameObject* any, int32_t characterId) {
  std::string name = LoadCharacterImage(any, characterId, kPictureSize);
  // For character 7 the names tried are Character7Type1 and then Character0Type1. When neither
  // picture exists the result stays empty and Refresh draws no face.
  for (int32_t id : {characterId, 0}) {
    if (!name.empty()) break;
    const std::string own = FormatText("Character%dType%d", id, kPictureSize);
    if (Picture(any, own.c_str()).record) name = own;
  }
  return name;
}

}  // namespace

// Without a running application, or for a chair it does not have, the default seat comes back, so
// callers need no check of their own. The limit of 8 is the one SetPlayer keeps too.
BoardSeat ApplicationSeat(int chair) {
  BoardSeat s;
  CGameApp* app = CGameApp::Current();
  if (!app || chair < 0 || chair >= app->GetChairCount() || chair >= 8) return s;
  const UserRecord& u = app->Seat(chair);
  s.userId = u.UserId();
  s.nickname = u.Nickname();
  s.characterId = u.Word(UserRecord::kValue76);
  s.female = u.Word(UserRecord::kValue68) != 0;
  s.rankLevel = app->GetChairRankLevel(chair);
  return s;
}

CPlayerBoard::CPlayerBoard() : seats_(ApplicationSeat) {}

// The parts are engine objects the object module deletes on its own: the
// board leaves them alone once it goes.
CPlayerBoard::~CPlayerBoard() = default;

// Seat data is fetched anew on each call and not kept, so a repaint shows what the source holds at
// that moment. A board without a chair gets the default seat.
BoardSeat CPlayerBoard::Seat() const { return chair_ >= 0 && seats_ ? seats_(chair_) : BoardSeat{}; }

TableGeometry CPlayerBoard::Geometry() const {
  // A geometry source that has been set wins; otherwise the table area is taken within a 1024 x
  // 768 page.
  if (geometry_) return geometry_();
  const PageRect a = GetTableAreaRect();
  return TableGeometry::For(1024, 768, a.left, a.top, a.right, a.bottom);
}

void CPlayerBoard::Create(int seatPosition) {
  seat_ = seatPosition;
  const ImageInfo plate = Picture(this, kPlateImage);
  // A missing plate picture still gives a 1 x 1 canvas, so there is a body for the parts to hang
  // on.
  body_ = CreateCanvas(plate.width > 0 ? plate.width : 1, plate.height > 0 ? plate.height : 1, kKey);
  if (!body_) return;
  body_->SetSize(plate.width > 0 ? plate.width : 1, plate.height > 0 ? plate.height : 1);
  body_->SetTopMost();
  body_->SetZ(kDepth);
  body_->SetTextColor(kTextColour, 1.0);
  SetBody(body_, LINK_FOLLOW_ALL);
  // Read back only after the body's own depth is set, since the parts are placed relative to it.
  const double z = body_->GetZ() + kPartDepth;
  dice_ = CreateCanvas(kDiceWidth, kDiceHeight, kKey);
  if (dice_) {
    dice_->SetSize(kDiceWidth, kDiceHeight);
    dice_->Clear();
    dice_->MoveTo(body_->GetLeft() + kDiceLeft, body_->GetY() + kPartBelow);
    dice_->SetZ(z);
    body_->AddChild(dice_, LINK_BOARD_PART);
  }
  const ImageInfo autoPlay = Picture(this, kAutoPlayImage);
  badge_ = CreateSprite(&autoPlay);
  if (badge_) {
    badge_->MoveTo(body_->GetRight() - kBadgeRight, body_->GetY() + kPartBelow);
    badge_->SetZ(z);
    body_->AddChild(badge_, LINK_BOARD_PART);
  }
  flowerDigits_ = new CImageNumberObject;
  AddObject(flowerDigits_);
  // An object the module did not take has no other owner, so it is deleted here. Once registered
  // it belongs to the module, and deleting it here as well would free it twice.
  if (!flowerDigits_->IsRegistered()) {
    delete flowerDigits_;
    flowerDigits_ = nullptr;
  } else {
    flowerDigits_->LoadDigits(kFlowerDigitsImage, kFlowerDigitsFlags);
    flowerDigits_->MoveTo(body_->GetRight() - kDigitsRight, body_->GetY() + kDigitsBelow);
    flowerDigits_->SetZ(z);
    body_->AddChild(flowerDigits_, LINK_BOARD_PART);
  }
  SetName(FormatText(kNameFormat, seatPosition).c_str());
  // Empty until a player takes the chair.
  for (SceneObject* part : {static_cast<SceneObject*>(dice_), static_cast<SceneObject*>(badge_),
                            static_cast<SceneObject*>(flowerDigits_), static_cast<SceneObject*>(this)}) {
    if (!part) continue;
    part->Hide();
    part->Update();
  }
}

// The mark wins over hover, so pointing at a marked plate does not change its picture.
int CPlayerBoard::PlateFrame() { return marked_ ? kMarkedFrame : hover_ ? kHoverFrame : kPlateFrame; }

void CPlayerBoard::Refresh() {
  // Without a chair nothing is repainted; callers that must also change the separate parts on an
  // empty board do that themselves.
  if (chair_ < 0 || !body_) return;
  body_->Clear();
  const ImageInfo plate = Picture(this, kPlateImage, PlateFrame());
  if (plate.record) body_->DrawImage(&plate, 0, 0, plate.width, plate.height, 0, 1.0);
  const BoardSeat seat = Seat();
  const std::string face = CharacterPicture(this, seat.characterId);
  if (!face.empty()) {
    const ImageInfo picture = Picture(this, face.c_str());
    // The picture is placed from the plate's lower edge: a plate 40 high puts it at y = 7. If the
    // plate picture is missing, the body's height stands in.
    const int plateHeight = plate.record ? plate.height : static_cast<int>(body_->GetHeight());
    if (picture.record) body_->DrawImage(&picture, kPictureX, plateHeight - kPictureAbove, picture.width, picture.height, 0, 1.0);
  }
  // The name comes from the server: cut on whole characters, and shortened
  // when it would run over the picture; drawn as plain text, never as tags.
  const int w = static_cast<int>(body_->GetWidth()), h = static_cast<int>(body_->GetHeight());
  std::string name = mahjong::CutText(seat.nickname, mahjong::kNicknameBytes);
  // The name is centred, so its room is twice the distance from the middle to the picture's right
  // edge plus the clearance. A body 240 wide gives 2 * (120 - 84) = 72, enough for five wide
  // characters of 14.
  const int room = 2 * (w / 2 - (kPictureX + kPictureWidth + kNameClearance));
  if (TextWidth(name, kNameSize) > room) name = ShortenName(name);
  shownName_ = name;
  body_->SetFont(kNameSize, kNameWeight, kNameFace);
  body_->SetTextColor(kNameColour, 1.0);
  body_->DrawPlainTextCentred(w / 2, h / 2, name.c_str());
  // The flag is painted on the body, so Clear() wiped it and it must be drawn again after the
  // plate.
  ShowFlowerFlag();
  body_->Update();
}

void CPlayerBoard::SetPlayer(int chair) {
  if (chair < 0 || chair >= chairs_ || chair >= 8) return;
  // Set before the calls below, because Refresh, RestoreBadge and Subscribe all find the player
  // through it. A chair out of range has already returned and leaves the board as it was.
  chair_ = chair;
  Refresh();
  RestoreBadge();
  Subscribe();
  Show();
  Update();
}

void CPlayerBoard::Subscribe() {
  if (!body_) return;
  // Old subscriptions go first: the button events carry the user id given when they were made, and
  // a new player on the board needs his own id there.
  for (int code : {EVENT_MOUSE_ENTER, EVENT_MOUSE_LEAVE, EVENT_LBUTTON_DOWN, EVENT_RBUTTON_DOWN}) body_->Unsubscribe(code);
  body_->Subscribe(EVENT_MOUSE_ENTER, GetId(), kEnterEvent, 0, 0);
  body_->Subscribe(EVENT_MOUSE_LEAVE, GetId(), kLeaveEvent, 0, 0);
  const int32_t user = Seat().userId;
  SceneObject* frame = FindObjectByName(CGameFrameObject::kName);
  // Hover is handled by the board itself and works without the frame; only the statistics events
  // need the frame as their target.
  if (!frame) return;
  body_->Subscribe(EVENT_LBUTTON_DOWN, frame->GetId(), EVENT_SHOW_USER_STATS, user, 0);
  body_->Subscribe(EVENT_RBUTTON_DOWN, frame->GetId(), EVENT_HIDE_USER_STATS, user, 0);
}

void CPlayerBoard::ClearPlayer() {
  if (body_) body_->Unsubscribe(EVENT_MOUSE_ENTER);
  if (animation_) {
    animation_->Hide();
    animation_->Update();
  }
  if (dice_) {
    dice_->Hide();
    dice_->Update();
  }
  // The chair and the flower count are reset before the two Show calls below. With chair -1
  // RestoreBadge finds no rank and hides the badge, and with 0 flowers the digits are hidden.
  chair_ = -1;
  marked_ = 0;
  flowers_ = 0;
  hover_ = 0;
  offline_ = 0;
  shownName_.clear();
  ShowFlowerFlag();
  ShowAutoPlay(0);
  Hide();
  Update();
}

void CPlayerBoard::ShowReady() { PlayAnimation(kReadyImage); }
void CPlayerBoard::HideReady() { HideAnimation(); }

void CPlayerBoard::PlayAnimation(const char* imageName) {
  const ImageInfo info = Picture(this, imageName);
  // One sprite, made on first use, serves all later animations; after that only its picture is
  // changed.
  if (!animation_) {
    animation_ = CreateSprite(&info);
    if (!animation_) return;
    animation_->SetTopMost();
    animation_->SetZ(kAnimationDepth);
  } else {
    animation_->SetImage(&info, true);
  }
  CalcPosition();
  animation_->Show();
  animation_->Update();
}

void CPlayerBoard::HideAnimation() {
  if (!animation_) return;
  animation_->Hide();
  animation_->Update();
}

void CPlayerBoard::ShowBankerDice(const int dice[2]) {
  if (!dice_ || !dice) return;
  dice_->Clear();
  // If either face is below 1, neither die is drawn and the canvas stays cleared. The frame is the
  // face minus 1, so a 6 uses frame 5.
  if (dice[0] >= 1 && dice[1] >= 1) {
    // Faces 1..6 have frames; anything else from the record draws nothing.
    const ImageInfo first = Picture(this, kBankerDiceImage, dice[0] - 1);
    const ImageInfo second = Picture(this, kBankerDiceImage, dice[1] - 1);
    if (first.record && dice[0] <= 6) dice_->DrawImage(&first, kFirstDieX, kFirstDieY, first.width, first.height, 0, 1.0);
    if (second.record && dice[1] <= 6) dice_->DrawImage(&second, second.width, kSecondDieY, second.width, second.height, 0, 1.0);
    dice_->Show();
  }
  dice_->Update();
}

void CPlayerBoard::HideDice() {
  if (!dice_) return;
  dice_->Hide();
  dice_->Update();
}

void CPlayerBoard::ShowIndicator(const char* imageName) {
  if (!badge_) return;
  // Ends the actions still running on the badge, so that an earlier blink does not work against
  // the new one. The alpha is then set to full, since a blink may have stopped at a fainter value.
  CancelObjectActions(badge_->GetId());
  const ImageInfo info = Picture(this, imageName);
  badge_->SetImage(&info, true);
  badge_->SetAlpha(1.0);
  badge_->Show();
  Blink(badge_, kBlinkStep, BlinkCount(), kBlinkMs, kBlinkHigh, kBlinkLow, nullptr);
  badge_->Update();
}

void CPlayerBoard::RestoreBadge() {
  if (!badge_) return;
  CancelObjectActions(badge_->GetId());
  badge_->SetAlpha(1.0);
  // The rank level is also the frame number of the rank picture. A negative level, which a board
  // without a player gets, hides the badge.
  const int level = chair_ >= 0 ? Seat().rankLevel : -1;
  if (level >= 0) {
    const ImageInfo info = Picture(this, kRankImage, level);
    badge_->SetImage(&info, true);
    badge_->Show();
  } else {
    badge_->Hide();
  }
  badge_->Update();
}

void CPlayerBoard::ShowAutoPlay(int on) {
  if (on) ShowIndicator(kAutoPlayImage);
  else RestoreBadge();
}

void CPlayerBoard::ShowOffline(int on) {
  offline_ = on ? 1 : 0;
  if (on) ShowIndicator(kOfflineImage);
  else RestoreBadge();
}

void CPlayerBoard::HideRankBadge() {
  if (!badge_) return;
  badge_->Hide();
  badge_->Update();
}

void CPlayerBoard::MovePlate(int x, int y, double angle) {
  SetAngle(angle);
  MoveTo(x, y);
  Update();
}

void CPlayerBoard::PlaceBySeat() {
  const TableGeometry g = Geometry();
  const int h = static_cast<int>(Picture(this, kPlateImage).height);
  const BoardPlace at = PlaceBoardBySeat(seat_, g.left, g.top, g.right, g.bottom, h, false, chairs_);
  MovePlate(at.x, at.y, at.angle);
  // The animation is not a child of the body, so moving the plate does not carry it along and it
  // is placed again here.
  CalcPosition();
}

// Only a board class without a placement of its own comes here: the ready
// mark 200 px inside the table edge of the board's seat.
void CPlayerBoard::CalcPosition() {
  if (!animation_) return;
  constexpr int kInside = 200;
  const TableGeometry g = Geometry();
  const int W = g.Width(), H = g.Height();
  // This start value, the middle of the lower edge, serves seat 3 and any seat the switch does not
  // name. On a table 1000 x 700 at 0, 0 it is 500, 500, while seat 0 gets 200, 350.
  int x = g.left + W / 2, y = g.top + H - kInside;
  switch (seat_) {
    case 0: x = g.left + kInside, y = g.top + H / 2; break;
    case 1: x = g.left + W / 2, y = g.top + kInside; break;
    case 2: x = g.left + W - kInside, y = g.top + H / 2; break;
    default: break;
  }
  animation_->MoveTo(x, y);
  animation_->Update();
}

// The digits are an object of their own and hide at once, but a flag already painted on the body
// goes only when Refresh clears the canvas.
void CPlayerBoard::ShowFlowerFlag() {
  if (flowers_ > 0) {
    const ImageInfo flag = Picture(this, kFlowerFlagImage);
    if (body_ && flag.record) body_->DrawImage(&flag, kFlagX, kFlagY, flag.width, flag.height, 0, 1.0);
    if (flowerDigits_) {
      flowerDigits_->SetValue(flowers_);
      flowerDigits_->Show();
      flowerDigits_->Update();
    }
  } else if (flowerDigits_) {
    flowerDigits_->Hide();
    flowerDigits_->Update();
  }
}

void CPlayerBoard::AddFlower() {
  ++flowers_;
  Refresh();
}

void CPlayerBoard::ResetRound() {
  flowers_ = 0;
  marked_ = 0;
  Refresh();
  // Refresh returns early when the board has no chair, so this call makes sure the digits are
  // hidden in that case too.
  ShowFlowerFlag();
}

void CPlayerBoard::SetDisplayValue(int value) {
  // Any value other than 0 selects the marked plate.
  marked_ = value;
  Refresh();
}

// The leading :: reaches the free function; without it the method would call itself without end.
std::string CPlayerBoard::ShortenName(const std::string& text) { return ::ShortenName(text); }

int CPlayerBoard::OnEvent(const EventRecord* rec) {
  // These two codes come from the subscriptions made on the body in Subscribe. The record goes on
  // to the base class in either case, a null one included.
  if (rec && (rec->code == kEnterEvent || rec->code == kLeaveEvent)) {
    hover_ = rec->code == kEnterEvent;
    Refresh();
  }
  return CUIObject::OnEvent(rec);
}
