/*
 * A settings board that edits a copy: changes stay in the check boxes and in model_ until OK, when
 * Apply writes them to app_, tells "MainGame" and saves. The boxes can change without the model
 * knowing, so BoxValues reads them back before a label click or OK is handled. After a label click
 * or a cancel, ShowBoxes sets the boxes from the model again.
 */
#include "game/game_set_board.h"

#include "engine/canvas_object.h"
#include "engine/input_module_events.h"
#include "engine/sprite_object.h"
#include "game/zorp_app.h"
#include "ui/button_object.h"
#include "ui/check_box_object.h"

namespace {

constexpr const char* kBodyImage = "bit_gamesetboard";
constexpr const char* kBoxImage = "复选框";
constexpr const char* kOkImage = "系统信息框_确定";
constexpr const char* kCancelImage = "系统信息框_取消";
constexpr const char* kCloseImage = "系统信息框_关闭";
constexpr uint32_t kKey = 0xFF00FF;
constexpr double kBoxAbove = 0.01, kButtonAbove = 0.1;
constexpr int kRowStep = 28, kBoxX = 35, kBoxY = 55, kButtonY = 205;

struct Row {
  const char* label;
  int width;
  int32_t toggle;
};
// In the order of the board's rows.
constexpr Row kRowTable[CGameSetBoard::kRows] = {
    {"快速抓牌（可能会泄漏牌张信息，高手之间打牌慎用）", 310, EVENT_TOGGLE_QUICK_CATCH},
    {"打开背景音乐", 100, EVENT_TOGGLE_BK_MUSIC},
    {"打开游戏音效", 100, EVENT_TOGGLE_SOUND_EFFECT},
    {"打牌时保持安静", 105, EVENT_TOGGLE_KEEP_SILENCE},
    {"不接受看牌请求", 105, EVENT_TOGGLE_REJECT_KANPAI},
};

bool RowValue(const GameSetValues& v, int row) {
  switch (row) {
    case 0: return v.quickCatch;
    case 1: return v.bkMusic;
    case 2: return v.soundEffect;
    case 3: return v.keepSilence;
    // The default case serves row 4.
    default: return v.rejectKanPai;
  }
}

}  // namespace

GameSetValues CGameSetBoard::Settings() const {
  GameSetValues v;
  if (!app_) return v;
  v.quickCatch = app_->QuickCatch != 0;
  v.bkMusic = app_->BKMusic != 0;
  v.soundEffect = app_->SoundEffect != 0;
  v.keepSilence = app_->KeepSilence != 0;
  v.rejectKanPai = app_->RejectKanPaiAsk != 0;
  return v;
}

GameSetValues CGameSetBoard::BoxValues() const {
  // Starting from the model's values means that a row whose box was never created keeps its
  // setting.
  GameSetValues v = model_ ? model_->Boxes() : GameSetValues{};
  for (int k = 0; k < kRows; ++k) {
    if (!boxes_[static_cast<size_t>(k)]) continue;
    // A temporary model is used only to map the toggle code to its field, so model_ stays
    // unchanged while the boxes are read.
    SettingsBoardModel m(v);
    m.SetBox(kRowTable[k].toggle, boxes_[static_cast<size_t>(k)]->IsChecked() != 0);
    v = m.Boxes();
  }
  return v;
}

void CGameSetBoard::ShowBoxes(const GameSetValues& v) {
  for (int k = 0; k < kRows; ++k)
    if (CCheckBoxObject* b = boxes_[static_cast<size_t>(k)]) b->SetCheck(RowValue(v, k) ? 1 : 0);
}

int CGameSetBoard::OnCreate() {
  CUIObject::OnCreate();
  // Made before the boxes because their first check state comes from it.
  model_ = std::make_unique<SettingsBoardModel>(Settings());
  ImageInfo info;
  GetImageInfo(&info, kBodyImage, 0);
  body_ = CreateSprite(&info);
  if (!body_) return 0;
  // The board and its body start together (a new object stands off screen).
  MoveTo(body_->GetWidth() / 2, body_->GetHeight() / 2);
  body_->MoveTo(body_->GetWidth() / 2, body_->GetHeight() / 2);
  body_->SetTopMost();
  body_->EnableInput(true);
  SetBody(body_, LINK_FOLLOW_ALL);
  SetDraggable(true);
  // Set before the children are made, since their depths are computed from this one.
  body_->SetZ(kDepth);
  const double left = body_->GetLeft(), top = body_->GetTop(), right = body_->GetRight(), x = body_->GetX();
  const int x0 = static_cast<int>(left + kBoxX), y0 = static_cast<int>(top + kBoxY);
  ImageInfo boxImage;
  GetImageInfo(&boxImage, kBoxImage, 0);
  const GameSetValues now = model_->Boxes();
  for (int k = 0; k < kRows; ++k) {
    // Rows are 28 apart: row 2 sits 111 below the board's top.
    const int y = y0 + kRowStep * k;
    auto* box = new CCheckBoxObject;
    AddObject(box);
  if (!box->IsRegistered()) {
      delete box;
      // Skips the label too, and boxes_ keeps a null that the other methods test for.
      continue;
    }
    box->Create(&boxImage, RowValue(now, k) ? 1 : 0);
    box->MoveTo(x0, y);
    box->SetZ(body_->GetZ() + kBoxAbove);
    body_->AddChild(box, LINK_FOLLOW_ALL);
    boxes_[static_cast<size_t>(k)] = box;
    const int h = boxImage.record ? boxImage.height : 16;
    CanvasObject* label = CreateCanvas(kRowTable[k].width, h, kKey);
    if (!label) continue;
    label->SetSize(kRowTable[k].width, h);
    label->Clear();
    label->SetTextColor(0, 1.0);
    label->SetFont(12, 400, "宋体");
    label->DrawPlainText(k == 0 ? 20 : 18, 2, kRowTable[k].label);
    // Positions are centres. A label 100 wide centred at left + 80 begins at left + 30, and its
    // text, inset by 18, starts at left + 48, to the right of the box centre at left + 35.
    label->MoveTo(k == 0 ? x - 40 : left + 80, y);
    label->SetZ(body_->GetZ() + kBoxAbove);
    label->EnableInput(true);
    // Makes the text clickable: pressing it sends the board this row's toggle code.
    label->Subscribe(EVENT_LBUTTON_DOWN, GetId(), kRowTable[k].toggle, 0, 0);
    body_->AddChild(label, LINK_FOLLOW_ALL);
    label->Update();
    labels_[static_cast<size_t>(k)] = label;
  }
  const auto button = [&](const char* image, int32_t code) {
    ImageInfo picture;
    GetImageInfo(&picture, image, 0);
    auto* b = AddPictureButton(this, picture, GetId(), code, 0, 4);
    if (!b) return static_cast<CButtonObject*>(nullptr);
    b->SetSound(CButtonObject::kSoundEnter, "SndTouchButton");
    b->SetSound(CButtonObject::kSoundPress, "SndHitButton");
    b->SetZ(body_->GetZ() + kButtonAbove);
    body_->AddChild(b, LINK_FOLLOW_ALL);
    return b;
  };
  ok_ = button(kOkImage, EVENT_SETBOARD_OK);
  cancel_ = button(kCancelImage, EVENT_SETBOARD_CANCEL);
  // Closing sends the same code as the cancel button, so both drop the edits in the same way.
  close_ = button(kCloseImage, EVENT_SETBOARD_CANCEL);
  const double okWidth = ok_ ? ok_->GetWidth() : 0;
  // With an OK button 80 wide, the centres are 155 and 65 from the right edge, which leaves 10
  // pixels between two buttons of that width.
  if (ok_) ok_->MoveTo(right - 1.5 * okWidth - 35, top + kButtonY);
  if (cancel_) cancel_->MoveTo(right - 0.5 * okWidth - 25, top + kButtonY);
  if (close_) close_->MoveTo(right - 0.5 * close_->GetWidth() - 5, top + 0.5 * close_->GetHeight() + 8);
  Hide();
  body_->Update();
  return 1;
}

int CGameSetBoard::OnEvent(const EventRecord* rec) {
  // The model exists only after OnCreate, so earlier events go to the base class.
  if (!rec || !model_) return CUIObject::OnEvent(rec);
  switch (rec->code) {
    case EVENT_SETBOARD_OK:
      Apply();
      Hide();
      Update();
      return 1;
    case EVENT_SETBOARD_CANCEL:
      model_->OnEvent(EVENT_SETBOARD_CANCEL);
      // Boxes ticked since the last apply would otherwise still show their new state when the
      // board opens again.
      ShowBoxes(model_->Boxes());
      Hide();
      Update();
      return 1;
    case EVENT_TOGGLE_QUICK_CATCH:
    case EVENT_TOGGLE_SOUND_EFFECT:
    case EVENT_TOGGLE_BK_MUSIC:
    case EVENT_TOGGLE_KEEP_SILENCE:
    case EVENT_TOGGLE_REJECT_KANPAI: {
      // A box clicked by itself changed only itself: start from what shows.
      const GameSetValues shown = BoxValues();
      // Without this copy, ShowBoxes below would undo a box that was ticked directly. If music was
      // ticked that way and the sound label is then clicked, both changes survive.
      for (int k = 0; k < kRows; ++k) model_->SetBox(kRowTable[k].toggle, RowValue(shown, k));
      model_->OnEvent(rec->code);
      ShowBoxes(model_->Boxes());
      return 1;
    }
    default:
      return CUIObject::OnEvent(rec);
  }
}

void CGameSetBoard::Apply() {
  if (!model_) return;
  const GameSetValues shown = BoxValues();
  // Brings directly ticked boxes into the model before OK is processed.
  for (int k = 0; k < kRows; ++k) model_->SetBox(kRowTable[k].toggle, RowValue(shown, k));
  model_->OnEvent(EVENT_SETBOARD_OK);
  const GameSetValues& v = model_->Current();
  if (app_) {
    // The application gets the new values before "MainGame" is told, so its handler can already
    // read them.
    app_->QuickCatch = v.quickCatch;
    app_->SoundEffect = v.soundEffect;
    app_->BKMusic = v.bkMusic;
    app_->RejectKanPaiAsk = v.rejectKanPai;
    app_->KeepSilence = v.keepSilence;
  }
  if (SceneObject* mainGame = FindObjectByName("MainGame")) {
    EventRecord e;
    mainGame->OnEvent(MakeEventRecord(&e, mainGame->GetId(), EVENT_SETTINGS_APPLIED, 0, 0));
  }
  // Saving does not depend on "MainGame" being found.
  if (app_) app_->SaveGameSet();
}
