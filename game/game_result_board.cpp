/*
 * Builds the end-of-hand board once and refills it for each result. OnCreate makes the background
 * first, because the other parts take their position and depth from it and are linked to follow
 * it. SetResult loads the record into model_, and the Fill methods then draw from the model alone,
 * apart from the character picture. A click on a player row changes the model's shown chair and
 * redraws just the header and the fan list. Parts that could not be created stay null, and the
 * Fill methods skip them.
 */
#include "game/game_result_board.h"

#include "engine/canvas_object.h"
#include "engine/sprite_object.h"
#include "frame/statistics_panel.h"
#include "game/result_list_item.h"
#include "game/result_list_view.h"
#include "session/format_text.h"
#include "session/game_app.h"
#include "session/game_records.h"
#include "ui/button_object.h"
#include "ui/image_number_object.h"
#include "ui/rich_node.h"

namespace {

constexpr const char* kBackImage = "bit_Result_BK";
constexpr const char* kDepositImage = "nextbout_deposit";
constexpr const char* kDigitsImage = "digit_basesdeposit_big";
constexpr const char* kLiangImage = "deposit_liang_big";
constexpr const char* kTitleImage = "list_title";
constexpr const char* kBandImage = "list_item01";
constexpr const char* kRowImage = "list_itemBK";
constexpr const char* kCloseImage = "btn_ResultClose";
constexpr const char* kLineImage = "splite_line";
constexpr const char* kHuIcon = "icon_hu";
constexpr const char* kStandoffIcon = "icon_standoff";
constexpr const char* kThumbImage = "ScrollBar_VertBtn";
constexpr const char* kFace = "宋体";
constexpr uint32_t kKey = 0xFF00FF, kInk = 0x000000, kFanListColour = 0xCDE1B4;
constexpr int32_t kCloseEvent = 80001134;
// Depth step that puts a part just in front of what it lies on.
constexpr double kAbove = 0.01;
constexpr int kBandWidth = 331;

// Sizes and centres of the parts (from the background's top-left corner;
// x relative to its centre where marked).
constexpr int kHeaderW = 257, kHeaderH = 108, kHeaderX = 164, kHeaderY = 136;
constexpr int kDepositW = 150, kDepositH = 50, kDepositX = 100, kDepositY = 370;
// The fan list shares the fan canvas's centre but is only 56 high, so the titles show above it and
// the total below. That height fits four rows of 14; more fans need scrolling.
constexpr int kFanW = 332, kFanH = 108, kFanX = 458, kFanY = 136, kFanListH = 56;
// The list height is four rows of 28. Centred at 277 it spans 221 to 333, just under the title
// strip, which spans 196 to 220.
constexpr int kPlayerW = 586, kPlayerH = 24, kPlayerDX = -7, kPlayerY = 208, kPlayerListH = 112, kPlayerListY = 277;
constexpr int kPlayerRowH = 28, kFanRowW = 331, kFanRowH = 14;
constexpr int kCloseFromBottom = 36;
constexpr int kTotalTop = 80, kTotalY = 88;

// Callers test record in the result to see whether the picture can be drawn, and most have a
// fallback size.
ImageInfo Picture(GameObject* o, const char* name, int frame = 0) {
  ImageInfo info;
  o->GetImageInfo(&info, name, frame);
  return info;
}

// A width or height of 0 means the picture's own size. A picture without a record draws nothing.
void Blit(GameObject* o, CanvasObject* c, const char* name, int x, int y, int w = 0, int h = 0) {
  const ImageInfo info = Picture(o, name);
  if (info.record) c->DrawImage(&info, x, y, w > 0 ? w : info.width, h > 0 ? h : info.height, 0, 1.0);
}

}  // namespace

// Makes a canvas centred on x, y in the same coordinates as the background, so background_ must
// exist and already have its depth. The result may be null.
CanvasObject* CGameResultBoard::Canvas(int w, int h, double x, double y) {
  CanvasObject* c = CreateCanvas(w, h, kKey);
  if (!c) return nullptr;
  c->SetSize(w, h);
  c->MoveTo(x, y);
  c->SetZ(background_->GetZ() + kAbove);
  c->Clear();
  background_->AddChild(c, LINK_FOLLOW_ALL);
  return c;
}

int CGameResultBoard::OnCreate() {
  CUIObject::OnCreate();
  const ImageInfo back = Picture(this, kBackImage);
  const int w = back.record ? back.width : 640, h = back.record ? back.height : 440;
  // The board and its body start together (a new object stands off screen).
  MoveTo(w / 2.0, h / 2.0);
  background_ = CreateCanvas(w, h, kKey);
  // Returning here leaves every part pointer null, since the Create methods below all use
  // background_ without checking it.
  if (!background_) return 0;
  background_->SetSize(w, h);
  background_->Clear();
  if (back.record) background_->DrawImage(&back, 0, 0, w, h, 0, 1.0);
  background_->MoveTo(w / 2.0, h / 2.0);
  SetBody(background_, LINK_FOLLOW_ALL);
  SetName("GameResult");
  background_->SetTopMost();
  background_->EnableInput(true);
  SetDraggable(true);
  // The depth is set before the parts are made, because each reads the background's depth once and
  // adds kAbove to it.
  SetZ(kDepth);
  background_->SetZ(kDepth);
  CreateDepositDigits();
  CreateFanList();
  CreatePlayerList();
  CreateCloseButton();
  Hide();
  background_->Update();
  return 1;
}

void CGameResultBoard::CreateDepositDigits() {
  const double left = background_->GetLeft(), top = background_->GetTop();
  header_ = Canvas(kHeaderW, kHeaderH, left + kHeaderX, top + kHeaderY);
  depositCanvas_ = Canvas(kDepositW, kDepositH, left + kDepositX, top + kDepositY);
  if (depositCanvas_) Blit(this, depositCanvas_, kDepositImage, 10, 5);
  // A font only: it draws onto the deposit canvas and is never shown.
  auto* digits = new CImageNumberObject;
  AddObject(digits);
  // An object that was not registered has no other owner, so it is deleted here. digits_ then
  // stays null and the deposit amount is not drawn.
  if (!digits->IsRegistered()) {
    delete digits;
    return;
  }
  const ImageInfo glyph = Picture(this, kDigitsImage);
  digits->Create(glyph.width, glyph.height, FONT_PROPORTIONAL);
  digits->LoadDigits(kDigitsImage, FONT_PROPORTIONAL);
  const ImageInfo liang = Picture(this, kLiangImage);
  // Adds a picture for this character so that it can appear in the same text as the digits.
  if (liang.record) digits->AddGlyph("两", &liang);
  digits->Hide();
  digits_ = digits;
}

void CGameResultBoard::CreateFanList() {
  const double left = background_->GetLeft(), top = background_->GetTop();
  fanCanvas_ = Canvas(kFanW, kFanH, left + kFanX, top + kFanY);
  if (!fanCanvas_) return;
  Blit(this, fanCanvas_, kTitleImage, 0, 2, kBandWidth, 0);
  fanCanvas_->SetFont(12, 600, kFace);
  fanCanvas_->SetTextColor(kInk, 1.0);
  fanCanvas_->DrawPlainText(20, 6, "名目");
  fanCanvas_->DrawPlainText(200, 6, "番数");
  if (!fanList_) {
    auto* list = new CResultListView;
    AddObject(list);
  if (!list->IsRegistered()) {
      delete list;
    } else {
      list->Create(kFanW, kFanListH, RTS_SCROLL_BARS | RTS_BACK_COLOUR | RTS_REDRAW_NOW, 0);
      // The list lies over the middle of the fan canvas, so it goes one step in front of that
      // canvas and not just of the background.
      list->SetZ(fanCanvas_->GetZ() + kAbove);
      list->SetBackgroundColour(kFanListColour);
      list->SetLineSpacing(0);
      list->SetMaxLines(100);
      list->MoveTo(fanCanvas_->GetX(), fanCanvas_->GetY());
      background_->AddChild(list, LINK_FOLLOW_ALL);
      fanList_ = list;
    }
  }
  // No result is loaded yet, so this draws the label without a number. Its Update also covers the
  // column titles drawn above.
  DrawFanTotal();
}

void CGameResultBoard::CreatePlayerList() {
  const double x = background_->GetX() + kPlayerDX, top = background_->GetTop();
  playerCanvas_ = Canvas(kPlayerW, kPlayerH, x, top + kPlayerY);
  if (playerCanvas_) {
    Blit(this, playerCanvas_, kTitleImage, 0, 0);
    playerCanvas_->SetFont(12, 600, kFace);
    playerCanvas_->SetTextColor(kInk, 1.0);
    playerCanvas_->DrawPlainText(10, 6, "用户名");
    playerCanvas_->DrawPlainText(230, 6, "银子");
    playerCanvas_->DrawPlainText(355, 6, "积分");
    playerCanvas_->DrawPlainText(480, 6, "状态");
    playerCanvas_->Update();
  }
  auto* list = new CResultListView;
  AddObject(list);
  if (!list->IsRegistered()) {
    delete list;
    return;
  }
  list->Create(kPlayerW, kPlayerListH, RTS_REDRAW_NOW, 0);
  list->SetZ(background_->GetZ() + kAbove);
  list->SetLineSpacing(0);
  list->SetMaxLines(8);
  list->MoveTo(x, top + kPlayerListY);
  background_->AddChild(list, LINK_FOLLOW_ALL);
  playerList_ = list;
  const ImageInfo row = Picture(this, kRowImage);
  // The player rows are made once and later only refilled, because their number is fixed. Fan rows
  // are rebuilt for each chair.
  for (int i = 0; i < ResultBoardModel::kChairs; ++i) {
    auto* item = new CResultListItem;
    item->SetRowKind(CResultListItem::kPlayerRow);
    list->AddItem(item, nullptr, 0, row, kPlayerW, kPlayerRowH);
  }
}

void CGameResultBoard::CreateCloseButton() {
  SceneObject* mainGame = FindObjectByName("MainGame");
  // The button is given the id of "MainGame" as its target, so that object must exist before the
  // board is created; otherwise the board has no close button.
  if (!mainGame) return;
  const ImageInfo info = Picture(this, kCloseImage);
  auto* b = AddPictureButton(this, info, mainGame->GetId(), kCloseEvent, 0, 4);
  if (!b) return;
  b->SetSound(CButtonObject::kSoundEnter, "SndTouchButton");
  b->SetSound(CButtonObject::kSoundPress, "SndHitButton");
  b->SetZ(background_->GetZ() + kAbove);
  b->MoveTo(background_->GetX(), background_->GetBottom() - kCloseFromBottom);
  background_->AddChild(b, LINK_FOLLOW_ALL);
  close_ = b;
}

std::string CGameResultBoard::PlayerName(int chair) const {
  // A source set through SetPlayers comes before the application, and without either the name is
  // empty. Names are read during SetResult, so SetPlayers has to come first.
  if (players_.name) return players_.name(chair);
  CGameApp* app = CGameApp::Current();
  return app ? app->GetPlayerName(chair) : std::string();
}

void CGameResultBoard::SetResult(const uint8_t* record, size_t length) {
  int own = 0;
  if (players_.ownChair) own = players_.ownChair();
  else if (CGameApp* app = CGameApp::Current()) own = app->GetChairNO();
  // The model must take the record before the Fill methods run, as they read from it. The own
  // chair is 0 when neither source can tell it.
  model_.SetResult(record, length, own, [this](int chair) { return PlayerName(chair); });
  FillPlayerList();
  FillHeader();
  FillFanList();
}

int CGameResultBoard::OnEvent(const EventRecord* rec) {
  if (rec && rec->code == EVENT_RESULT_SHOW_CHAIR) {
    // The redraw depends on ShowChair returning true, but the event counts as handled either way.
    if (model_.ShowChair(static_cast<int>(rec->param1))) {
      FillHeader();
      FillFanList();
    }
    return 1;
  }
  return CUIObject::OnEvent(rec);
}

void CGameResultBoard::FillPlayerList() {
  if (!playerList_) return;
  for (int i = 0; i < ResultBoardModel::kChairs; ++i) {
    CResultListItem* row = playerList_->ResultRowAt(i);
    if (!row) continue;
    const ResultPlayerRow& p = model_.Players()[static_cast<size_t>(i)];
    row->SetPlayerData(i, {p.silver, p.score, p.status, p.name});
    row->SetIndex(i);
  }
  if (depositCanvas_ && digits_) {
    // The old amount is wiped before the new one is drawn. Starting at y 20 keeps the top of the
    // caption picture, which is drawn only once, at creation.
    depositCanvas_->ClearRect(0, 20, kDepositW, kDepositH);
    digits_->DrawText(depositCanvas_, 20.0, 27.0, model_.DepositText().c_str(), FONT_ANCHOR_LEFT);
    depositCanvas_->Update();
  }
  MarkShownChair();
}

void CGameResultBoard::MarkShownChair() {
  if (!playerList_) return;
  // Marks the row by calling its OnEnter directly, with no input event involved. A marked row that
  // has no item is skipped.
  if (CResultListItem* row = playerList_->ResultRowAt(model_.MarkedRow())) row->OnEnter();
}

void CGameResultBoard::FillHeader() {
  if (!header_) return;
  // The whole header is wiped because picture, name and icon all depend on the shown chair.
  header_->Clear();
  const int chair = model_.ShownChair();
  int character = 0;
  if (players_.character) {
    character = players_.character(chair);
  } else if (CGameApp* app = CGameApp::Current()) {
    if (UserRecord* u = app->FindUserRecord(app->GetChairUserID(chair))) character = u->Word(UserRecord::kValue76);
  }
  std::string picture = LoadCharacterImage(this, character, 2);
  // When no picture name comes back, one is built from the number: character 3 gives
  // "Character3Type2".
  if (picture.empty()) picture = FormatText("Character%dType2", character);
  const ImageInfo face = Picture(this, picture.c_str());
  // Without a picture the width counts as 48, so the name still starts at x = 68.
  const int faceWidth = face.record ? face.width : 48;
  if (face.record) header_->DrawImage(&face, 10, 10, face.width, face.height, 0, 1.0);
  const ImageInfo line = Picture(this, kLineImage);
  // The canvas is 257 wide, so x = 256 is its last column, and the line is stretched to the full
  // height.
  if (line.record) header_->DrawImage(&line, 256, 0, line.width, kHeaderH, 0, 1.0);
  header_->SetFont(16, 600, kFace);
  header_->SetTextColor(kInk, 1.0);
  header_->DrawPlainText(faceWidth + 20, 40, model_.Players()[static_cast<size_t>(chair)].name.c_str());
  const ResultIcon icon = model_.Icon();
  if (icon != ResultIcon::kNone) Blit(this, header_, icon == ResultIcon::kHu ? kHuIcon : kStandoffIcon, 13, 68);
  header_->Update();
}

void CGameResultBoard::ClearFanRows() {
  if (!fanList_) return;
  // Going from last to first keeps the remaining indexes valid while rows are removed.
  for (int i = fanList_->GetItemCount() - 1; i >= 0; --i) fanList_->RemoveItemAt(i);
}

void CGameResultBoard::FillFanList() {
  if (!fanList_) return;
  ClearFanRows();
  const ImageInfo row = Picture(this, kRowImage);
  for (const ResultFanRow& fan : model_.Fans()) {
    auto* item = new CResultListItem;
    item->SetRowKind(CResultListItem::kFanRow);
    item->SetFanData({fan.count, fan.name});
    fanList_->AddItem(item, nullptr, 0, row, kFanRowW, kFanRowH);
  }
  DrawFanTotal();
}

void CGameResultBoard::DrawFanTotal() {
  if (!fanCanvas_) return;
  // The strip is cleared and its band drawn again, so a new total doesn't land on top of the old
  // one. With no fans only the label is shown.
  fanCanvas_->ClearRect(0, kTotalTop, kBandWidth, kFanH);
  Blit(this, fanCanvas_, kBandImage, 0, kTotalTop, kBandWidth, 0);
  fanCanvas_->SetFont(12, 600, kFace);
  fanCanvas_->SetTextColor(kInk, 1.0);
  fanCanvas_->DrawPlainText(20, kTotalY, "总计");
  if (!model_.Fans().empty()) fanCanvas_->DrawPlainText(200, kTotalY, model_.TotalText().c_str());
  fanCanvas_->Update();
}
