/*
 * Builds and lays out the chat input bar with its buttons, phrase list and deposit menu, and runs
 * the silver transfers started from it. There are two transfer paths: the safe box dialogs drive
 * flow_, while the quick amounts drive transfer_ through the nested Transfer host. Both end in the
 * bar's Save, QueryProtection and Take, which use the current game connection. Menus and dialogs
 * are created at first use and then kept. Their answers come back as events to OnEvent or through
 * the callbacks set when they are made.
 */
#include "frame/input_bar.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/canvas_object.h"
#include "engine/input_module_events.h"
#include "engine/page_object.h"
#include "frame/game_frame_object.h"
#include "platform/bytes.h"
#include "platform/ini.h"
#include "frame/key_result_dlg.h"
#include "frame/popup_menu.h"
#include "frame/popup_menu_item.h"
#include "frame/safe_box_dlg.h"
#include "frame/save_deposit_dlg.h"
#include "frame/set_deposit_dlg.h"
#include "frame/strip_pieces.h"
#include "frame/take_deposit_dlg.h"
#include "session/frame_events.h"
#include "session/game_app.h"
#include "session/game_connection.h"
#include "ui/button_object.h"
#include "ui/menu_object.h"
#include "ui/rich_edit_object.h"

namespace {

constexpr uint32_t kBodyLink = 0x1BC0EB;
// The parts follow the body but keep their own size: the engine hands a
// resized parent's size to its size-linked children, and the body is
// resized at every layout.
constexpr uint32_t kPartLinkFlags = 0x180A2 & ~uint32_t{LINK_SIZE};
// Offsets added to the bar's own Z, in drawing order: background, edit field, buttons, and the
// deposit menu far above them.
constexpr double kBackAbove = 0.1, kInputAbove = 0.2, kButtonAbove = 0.3, kMenuAbove = 100;
constexpr int kSystemButtonStart = 20, kSystemButtonGap = 10, kSystemButtonTop = 6;
constexpr int kBackLeft = 10, kBackTop = 32, kSendMargin = 28, kQuickChatMargin = 8, kSendRight = 10;
constexpr int kAboveBarMargin = 50;

// The quick-deposit menu's two last entries and the amount entries' code.
struct DepositItem {
  const char* text;
  const char* icon;
  int code;
};
constexpr DepositItem kSetItem = {"快速设银", "快速设银图标", EVENT_SET_AMOUNT};
constexpr DepositItem kSafeItem = {"保 险 箱", "保险箱图标", EVENT_OPEN_SAFE_BOX};

std::string AmountLabel(int32_t amount) { return std::to_string(amount) + " 两"; }

ImageInfo Image(GameObject* o, const char* name) {
  ImageInfo info;
  o->GetImageInfo(&info, name, 0);
  return info;
}

}  // namespace

// The quick amounts' transfers: the same requests as the safe box's, but
// the calculation result comes back to the bar (key-result mode 1).
class CInputBar::Transfer : public SilverTransferHost {
 public:
  explicit Transfer(CInputBar* bar) : bar_(bar) {}
  int32_t OwnUserId() override {
    CGameApp* app = CGameApp::Current();
    return app ? app->GetUserID() : 1;
  }
  // The user id is ignored, since the bar only knows the silver of the current user.
  std::optional<int32_t> SilverOf(int32_t) override { return bar_->SilverInHand(); }
  std::string GameName() override { return bar_->GameName(); }
  void ShowMessage(const std::string& text) override { bar_->ShowMessage(text); }
  void StatusText(const std::string& text) override { bar_->StatusText(text); }
  bool Save(std::string* text, int32_t amount) override { return bar_->Save(text, amount); }
  bool QueryProtection(std::string* text, std::array<uint8_t, 24>* reply, int32_t* code) override {
    return bar_->QueryProtection(text, reply, code);
  }
  bool Take(std::string* text, int32_t amount, int32_t keyResult) override { return bar_->Take(text, amount, keyResult); }
  // Mode 1 makes the dialog's result go to transfer_; the bar's own AskKeyResult uses mode 0 for
  // the safe box flow.
  void AskKeyResult(int32_t randomCode) override { bar_->ShowKeyResultDlg(true, randomCode, 1); }

 private:
  CInputBar* bar_;
};

// transfer_ works through the raw host pointer, so transferHost_ must be constructed before it and
// outlive it. Members are initialised in the order of their declaration, not of this list.
CInputBar::CInputBar() : transferHost_(std::make_unique<Transfer>(this)), transfer_(transferHost_.get()) {}

CInputBar::~CInputBar() = default;

// The edit field is 4 less than its background but at least 16: a background of 30 gives 26, one
// of 12 gives 16.
int CInputBar::InputBoxHeight() { return std::max(Image(this, InputBackImage()).height - 4, 16); }

// The body comes first because all the other parts become its children. Without the body or the
// edit field the result is 0; a missing input background or button is tolerated, and the layout
// code tests for each of them.
int CInputBar::OnCreate() {
  SetName(kName);
  const ImageInfo bar = Image(this, kBarImage), back = Image(this, InputBackImage());
  width_ = std::max(bar.width, 1);
  height_ = std::max(bar.height, 1);
  body_ = CreateCanvas(width_, height_, kKey);
  if (body_ == nullptr) return 0;
  if (bar.record) body_->DrawImage(&bar, 0, 0, bar.width, bar.height, 0, 1.0);
  body_->Show();
  SetBody(body_, kBodyLink);
  inputBack_ = CreateCanvas(std::max(back.width, 1), std::max(back.height, 1), kKey);
  if (inputBack_) {
    if (back.record) inputBack_->DrawImage(&back, 0, 0, back.width, back.height, 0, 1.0);
    inputBack_->Show();
    inputBack_->SetZ(GetZ() + kBackAbove);
    body_->AddChild(inputBack_, kPartLinkFlags);
  }
  auto* input = new CRichEditObject;
  AddObject(input);
  // An object that AddObject did not register has no owner in the scene and must be deleted here.
  // The same pattern returns wherever the bar creates a menu or dialog.
  if (!input->IsRegistered()) {
    delete input;
    return 0;
  }
  input_ = input;
  input_->Create(kInputWidth, InputBoxHeight(), kInputStyle);
  input_->SetBackgroundColour(kKey);
  input_->SetColour(kInputColour);
  input_->SetZ(GetZ() + kInputAbove);
  // Enter in the field, and SubmitInput with it, sends EVENT_SEND_CHAT to the side object; if that
  // does not exist yet, no submit event is set.
  if (SceneObject* side = FindObjectByName("SubSystem")) input_->SetSubmitEvent(side->GetId(), EVENT_SEND_CHAT, 0);
  input_->Show();
  body_->AddChild(input_, kPartLinkFlags);
  // Clicks go to the object named "SubSystem", or to the bar itself when there is none. Only the
  // phrase button fires on the press.
  const auto button = [&](const char* image, int code) -> CButtonObject* {
    const ImageInfo info = Image(this, image);
    SceneObject* side = FindObjectByName("SubSystem");
    auto* b = AddPictureButton(this, info, side ? side->GetId() : GetId(), code,
                               code == EVENT_TOGGLE_PHRASES ? int{BUTTON_FIRE_ON_PRESS} : 0);
    if (!b) return nullptr;
    b->SetSound(CButtonObject::kSoundEnter, "SndTouchButton");
    b->SetSound(CButtonObject::kSoundPress, "SndHitButton");
    b->SetZ(GetZ() + kButtonAbove);
    b->Show();
    body_->AddChild(b, kPartLinkFlags);
    return b;
  };
  quickChat_ = button(kQuickChatImage, EVENT_TOGGLE_PHRASES);
  send_ = button(kSendImage, EVENT_SUBMIT_INPUT);
  flow_ = std::make_unique<SafeBoxFlow>(this);
  // Comes last, when all parts exist, and gives them their real places; until here they have only
  // a size and a depth.
  Layout();
  return 1;
}

void CInputBar::SetBarSize(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  Layout();
}

// Draws an image over width w in the slices StripPieces computes, each taken at its source width
// and drawn at its target width. The full image height is used.
void CInputBar::DrawStrip(CanvasObject* canvas, const char* image, int w) {
  const ImageInfo info = Image(this, image);
  if (!canvas || !info.record) return;
  for (const StripPiece& p : StripPieces(info.width, w)) {
    ImageInfo piece = info;
    // Added, not assigned, because the image may start inside a larger one: with sourceX 40 a
    // slice at 10 is read from 50.
    piece.sourceX += p.sourceX;
    piece.width = p.sourceWidth;
    canvas->DrawImage(&piece, p.x, 0, p.width, info.height, 0, 1.0);
  }
}

void CInputBar::DrawBody() {
  if (!body_) return;
  // Creating the canvas again discards its old content, so the strip has to be drawn afresh each
  // time.
  body_->Create(width_, height_, kKey, body_->GetRenderer());
  body_->SetSize(width_, height_);
  body_->Clear();
  DrawStrip(body_, kBarImage, width_);
  body_->Update();
}

// Takes the top left corner, while MoveTo wants the centre, hence the added halves. The height
// comes from the image, only the width follows the bar. Returns null when the background was never
// created.
CanvasObject* CInputBar::PlaceInputBackground(int w, double left, double top) {
  if (!inputBack_) return nullptr;
  const int h = std::max(Image(this, InputBackImage()).height, 1);
  w = std::max(w, 1);
  inputBack_->Create(w, h, kKey, inputBack_->GetRenderer());
  inputBack_->SetSize(w, h);
  inputBack_->Clear();
  DrawStrip(inputBack_, InputBackImage(), w);
  inputBack_->MoveTo(left + w / 2.0, top + h / 2.0);
  inputBack_->Show();
  inputBack_->Update();
  return inputBack_;
}

void CInputBar::PlaceDepths() {
  // Registering gives every object a depth of its own and the side bar
  // moves the bar afterwards: the parts are put above it at each layout.
  if (inputBack_) inputBack_->SetZ(GetZ() + kBackAbove);
  if (input_) input_->SetZ(GetZ() + kInputAbove);
  for (CButtonObject* b : {quickChat_, send_})
    if (b) b->SetZ(GetZ() + kButtonAbove);
  for (CButtonObject* b : buttons_)
    if (b) b->SetZ(GetZ() + kButtonAbove);
}

// The order matters: the background is placed from the bar's left edge and the send button's
// width, then the edit field and phrase button are placed from the background. With a bar 800 wide
// and a send button of 60, the background is 800 - 60 - 28 = 712 wide and spans 10 to 722, and the
// send button spans 730 to 790.
void CInputBar::Layout() {
  PlaceDepths();
  // GetX and GetY give the bar's centre; L and T are its left and top edges.
  const double L = GetX() - width_ / 2.0, T = GetY() - height_ / 2.0;
  int x = kSystemButtonStart;
  for (CButtonObject* b : buttons_) {
    // An empty place takes no room, so later buttons move up.
    if (!b) continue;
    b->MoveTo(L + x, T + kSystemButtonTop + b->GetHeight() / 2);
    b->Update();
    x += static_cast<int>(b->GetWidth()) + kSystemButtonGap;
  }
  DrawBody();
  const int sendW = send_ ? static_cast<int>(send_->GetWidth()) : 0;
  const int quickW = quickChat_ ? static_cast<int>(quickChat_->GetWidth()) : 0;
  CanvasObject* back = PlaceInputBackground(width_ - sendW - kSendMargin, L + kBackLeft, T + kBackTop);
  if (back && input_) {
    // With a background of 712 and a phrase button of 24 the field is 680 wide. The shift by half
    // the button leaves the right end of the background free for it.
    input_->ResizeView(std::max(back->GetPixelWidth() - quickW - kQuickChatMargin, 1),
                       static_cast<int>(input_->GetHeight()));
    input_->MoveTo(back->GetX() - quickW / 2.0 + 3, back->GetY());
    input_->Update();
  }
  if (back && quickChat_) {
    quickChat_->MoveTo(back->GetRight() - quickW / 2.0 + 1, back->GetY());
    quickChat_->Update();
  }
  if (back && send_) {
    send_->MoveTo(L + width_ - sendW / 2.0 - kSendRight, back->GetY());
    send_->Update();
  }
  PlaceDialogs();
}

// Only dialogs on screen are moved, as each one is centred when it opens. One the player has
// dragged away goes back to the centre at the next layout.
void CInputBar::PlaceDialogs() {
  const double cx = GetViewWidth() / 2.0, cy = GetViewHeight() / 2.0;
  for (SceneObject* d : std::initializer_list<SceneObject*>{safeBox_, keyResult_, setDeposit_, saveDlg_, takeDlg_})
    if (d && d->IsShown()) {
      d->MoveTo(cx, cy);
      d->Update();
    }
}

// Takes the first free place and lays the bar out again. With no place left it returns 0 and does
// not keep the button.
int CInputBar::AddSystemButton(CButtonObject* button) {
  for (CButtonObject*& place : buttons_)
    if (place == nullptr) {
      place = button;
      Layout();
      return 1;
    }
  return 0;
}

CButtonObject* CInputBar::FindSystemButton(const char* name) {
  return dynamic_cast<CButtonObject*>(FindObjectByName(name));
}

void CInputBar::InsertText(const char* text) {
  if (!input_ || !text) return;
  input_->AppendText(text);
  input_->Activate();
}

void CInputBar::ClearInput() {
  if (input_) input_->Clear();
}

void CInputBar::SubmitInput() {
  if (input_) input_->OnEnter();
}

bool CInputBar::HasInputText() { return input_ && input_->GetNodeCount() > 0; }

// The list is created with the first phrase, so without phrases there is none and
// ToggleQuickPhraseList does nothing. Adding a phrase leaves the list hidden.
void CInputBar::AddQuickPhrase(const char* text) {
  if (!text) return;
  if (!phrases_) {
    auto* list = new CMenuObject;
    AddObject(list);
    if (!list->IsRegistered()) {
      delete list;
      return;
    }
    phrases_ = list;
    phrases_->Create(PhraseListWidth(), kPhraseItemHeight, kPhraseFontSize, kPhraseColour);
    phrases_->SetTopMost();
    phrases_->SetFocusable(true);
    phrases_->SetZ(kPhraseZ);
    phrases_->Hide();
  }
  // The click event carries a bare pointer to the stored text, so the strings in phraseTexts_ must
  // stay at their address for as long as the list can fire.
  phraseTexts_.emplace_back(text);
  SceneObject* side = FindObjectByName("SubSystem");
  EventRecord click;
  MakeEventRecord(&click, side ? side->GetId() : GetId(), EVENT_QUICK_PHRASE,
                  reinterpret_cast<std::intptr_t>(phraseTexts_.back().c_str()), reinterpret_cast<std::intptr_t>(phrases_));
  phrases_->AddItem(phraseTexts_.back().c_str(), &click, kPhraseTextColour);
  phrases_->Hide();
  phrases_->Update();
}

void CInputBar::ToggleQuickPhraseList() {
  if (!phrases_ || !quickChat_) return;
  if (phrases_->IsShown()) {
    phrases_->Hide();
    phrases_->Update();
    return;
  }
  SetFocusObject(phrases_->GetId());
  // The right edges of list and button line up, and the list ends PhraseListGap() above the
  // button. With the button's right edge at 700 and a list 200 wide, the centre is at 600.
  phrases_->MoveTo(quickChat_->GetRight() - phrases_->GetWidth() / 2,
                   quickChat_->GetTop() - PhraseListGap() - phrases_->GetHeight() / 2);
  phrases_->Show();
  phrases_->Update();
}

// Changes only the amounts; the labels of an existing menu follow with UpdateQuickDepositMenu.
void CInputBar::LoadQuickDepositAmounts() { transfer_.SetAmounts(LoadQuickAmounts(UserDataPath())); }

// Makes the menu once; a second call changes nothing, not even the size. The amounts should be
// loaded before, since the labels are taken from them here.
void CInputBar::CreateQuickDepositMenu(int width, int itemHeight) {
  if (depositMenu_) return;
  auto* menu = new CPopupMenu;
  AddObject(menu);
  if (!menu->IsRegistered()) {
    delete menu;
    return;
  }
  depositMenu_ = menu;
  const DepositMenuColours c = DepositColours();
  depositMenu_->Create(width + 2, itemHeight, 12, c.menu);
  depositMenu_->SetFocusable(true);
  depositMenu_->SetZ(GetZ() + kMenuAbove);
  EventRecord click;
  for (int i = 0; i < 6; ++i) {
    // The entry carries its index, not its amount. The amount is looked up at the click, so new
    // amounts need only new labels and no new events.
    MakeEventRecord(&click, GetId(), EVENT_AMOUNT_INDEX, i, 0);
    depositMenu_->AddItem(AmountLabel(transfer_.Amounts()[static_cast<size_t>(i)]).c_str(), &click, 0, 0, 0);
    depositMenu_->MarkLastSeparator();
  }
  for (const DepositItem& item : {kSetItem, kSafeItem}) {
    MakeEventRecord(&click, GetId(), item.code, 0, 0);
    CPopupMenuItem* entry = depositMenu_->AddItem(item.text, &click, 0, 0, 0);
    if (entry) entry->SetIcon(Image(this, item.icon));
    if (item.code == kSetItem.code) depositMenu_->MarkLastSeparator();
  }
  depositMenu_->SetBorderColour(c.border);
  depositMenu_->SetItemColours(c.normal, c.hover, c.pressed);
  depositMenu_->CentreLabels();
  depositMenu_->SetSeparatorColours(c.upper, c.lower);
  depositMenu_->SetSeparatorMargin(1);
  // Losing the focus comes back to the bar as kDepositOutside, which closes the menu after a press
  // elsewhere.
  depositMenu_->Subscribe(EVENT_FOCUS_OUT, GetId(), kDepositOutside, 0, 0);
  depositMenu_->Hide();
  depositMenu_->Update();
}

// Only the six amounts are enabled or disabled with the safe box; the two entries after them stay
// as they are.
void CInputBar::UpdateQuickDepositMenu() {
  if (!depositMenu_) return;
  const bool enabled = SafeBoxEnabled();
  for (int i = 0; i < 6; ++i) {
    CPopupMenuItem* item = depositMenu_->ItemAt(i);
    if (!item) continue;
    item->SetText(AmountLabel(transfer_.Amounts()[static_cast<size_t>(i)]).c_str());
    item->Enable(enabled);
  }
  depositMenu_->CentreLabels();
  depositMenu_->Update();
}

void CInputBar::PlaceAboveBar(SceneObject* popup) {
  auto* side = dynamic_cast<CPageObject*>(FindObjectByName("SubSystem"));
  if (!popup || !side) return;
  PageRect r;
  side->GetRect(&r);
  // The popup ends 50 short of the side page's right edge and stands on the bar. With right 1000,
  // bottom 700, a bar 80 high and a popup of 120 by 200, the centre is at 890, 520.
  popup->MoveTo(r.right - popup->GetWidth() / 2 - kAboveBarMargin, r.bottom - height_ - popup->GetHeight() / 2);
}

// The deposit button's check mark serves as the record of whether the menu is open. Asking to show
// it while the button is checked therefore closes it, which makes a second click a toggle. Without
// the button, show always opens.
void CInputBar::ShowQuickDepositMenu(bool show) {
  if (!depositMenu_) return;
  CButtonObject* button = FindSystemButton(kDepositButton);
  if (show && !(button && button->IsChecked())) {
    if (button) button->SetCheck(1);
    SetFocusObject(depositMenu_->GetId());
    PlaceAboveBar(depositMenu_);
    depositMenu_->Show();
  } else {
    // Only the closing click gives up the focus; with show false it is left alone, as it may
    // already belong to something else.
    if (show) SetFocusObject(0);
    if (button) button->SetCheck(0);
    depositMenu_->Hide();
  }
  depositMenu_->Update();
}

// Asks the server for the balance at each opening and shows the box only if that succeeds. The box
// is made the first time; later a new balance is drawn into it.
void CInputBar::OpenSafeBox() {
  if (!flow_) return;
  std::string text;
  std::array<uint8_t, 32> reply{};
  StatusText("正在打开保险箱，请稍等......");
  const bool ok = QuerySafeBox(&text, &reply);
  // Cleared before the result is looked at, so the waiting text goes away after a failure too.
  StatusText("");
  if (!ok) {
    ShowMessage("保险箱打开失败。");
    return;
  }
  // The reply begins with the balance as a little-endian 32-bit number.
  const int32_t balance = platform::GetLeI32(reply.data());
  if (!safeBox_) {
    auto* box = new CSafeBoxDlg;
    AddObject(box);
    if (!box->IsRegistered()) {
      delete box;
      return;
    }
    safeBox_ = box;
    safeBox_->SetZ(kSafeBoxZ);
    safeBox_->Create(balance);
    safeBox_->SetDraggable(true);
    safeBox_->onStep = [this](int code) { SafeBoxStep(code); };
  } else if (balance >= 0 && balance != safeBox_->GetBalance()) {
    safeBox_->SetBalance(balance);
    safeBox_->DrawContent();
  }
  safeBox_->SetTransfersEnabled(SafeBoxEnabled());
  safeBox_->MoveTo(GetViewWidth() / 2.0, GetViewHeight() / 2.0);
  safeBox_->Show();
  safeBox_->Update();
  PlaySound("snd_msg", 0, nullptr);
}

// Carries out the safe box's buttons; the bar also calls it with kRefresh after a quick transfer
// while the box is open.
void CInputBar::SafeBoxStep(int code) {
  if (code == CSafeBoxDlg::kTake || code == CSafeBoxDlg::kSave) {
    OpenDepositDlg(code == CSafeBoxDlg::kSave);
    return;
  }
  // RefreshBalance must come before Balance, which returns what the refresh stored. A failed query
  // keeps the number on screen, and an unchanged one saves the redraw.
  if (code == CSafeBoxDlg::kRefresh && flow_ && safeBox_ && flow_->RefreshBalance() &&
      flow_->Balance() != safeBox_->GetBalance()) {
    safeBox_->SetBalance(flow_->Balance());
    safeBox_->DrawContent();
  }
}

void CInputBar::OpenDepositDlg(bool save) {
  if (!safeBox_ || !flow_) return;
  CDepositDlg* dlg = save ? static_cast<CDepositDlg*>(saveDlg_) : takeDlg_;
  if (!dlg) {
    CDepositDlg* made = save ? static_cast<CDepositDlg*>(new CSaveDepositDlg) : new CTakeDepositDlg;
    // The dialog is added to the safe box rather than to the bar, so it cannot be made before the
    // box exists.
    safeBox_->AddObject(made);
    if (!made->IsRegistered()) {
      delete made;
      return;
    }
    made->SetZ(save ? CSaveDepositDlg::kDepth : CTakeDepositDlg::kDepth);
    made->Create(GameName());
    made->SetDraggable(true);
    // The history is filled in only here; amounts of later transfers are added one by one in
    // AfterTransfer.
    made->FillHistory((save ? flow_->SaveHistory() : flow_->TakeHistory()).Entries());
    if (save) {
      made->onOk = [this, made](const std::string& text) {
        flow_->OnSaveOk(text);
        // Nothing has been saved at this point. The dialog closes once the flow waits for the
        // confirmation, and the transfer runs when kSaveConfirmed arrives. At any other step the
        // dialog stays open.
        if (flow_->CurrentStep() == SafeBoxFlow::Step::kSaveConfirm) made->Close();
      };
      saveDlg_ = static_cast<CSaveDepositDlg*>(made);
    } else {
      made->onOk = [this, made](const std::string& text) {
        flow_->OnTakeOk(text);
        // A take may finish here without a key result; the balance and history are then brought up
        // to date before the dialog closes.
        if (flow_->CurrentStep() == SafeBoxFlow::Step::kDone) AfterTransfer(false);
        // The take goes on in the key-result dialog, or it is done; after a
        // refused query the dialog stays with its text.
        if (flow_->CurrentStep() != SafeBoxFlow::Step::kIdle) made->Close();
      };
      takeDlg_ = static_cast<CTakeDepositDlg*>(made);
    }
    made->onCancel = [this] { flow_->Cancel(); };
    dlg = made;
  }
  dlg->MoveTo(GetViewWidth() / 2.0, GetViewHeight() / 2.0);
  dlg->Show();
  dlg->ActivateInput();
  dlg->Update();
}

// Brings the box and the dialog's history in line with the flow after a transfer; after a failed
// one it changes nothing. Called at the three points where a transfer can end: a take done at
// once, a take after the key result, and a confirmed save.
void CInputBar::AfterTransfer(bool save) {
  if (!flow_ || !flow_->LastSucceeded()) return;
  // The flow asked the server for the new balance and kept the amount.
  if (safeBox_ && flow_->Balance() != safeBox_->GetBalance()) {
    safeBox_->SetBalance(flow_->Balance());
    safeBox_->DrawContent();
  }
  CDepositDlg* dlg = save ? static_cast<CDepositDlg*>(saveDlg_) : takeDlg_;
  const DepositHistory& h = save ? flow_->SaveHistory() : flow_->TakeHistory();
  // The newest amount is the last entry of the history.
  if (dlg && !h.Entries().empty()) dlg->RememberAmount(h.Entries().back());
}

void CInputBar::ShowSetDepositDlg() {
  if (!setDeposit_) {
    auto* dlg = new CSetDepositDlg;
    AddObject(dlg);
    if (!dlg->IsRegistered()) {
      delete dlg;
      return;
    }
    setDeposit_ = dlg;
    setDeposit_->SetZ(kSetDepositZ);
    setDeposit_->Create(UserDataPath());
    setDeposit_->SetDraggable(true);
  }
  // Set at each opening, so the dialog starts from the amounts in use now and not from those of
  // its first opening.
  setDeposit_->SetAmounts(transfer_.Amounts());
  setDeposit_->MoveTo(GetViewWidth() / 2.0, GetViewHeight() / 2.0);
  setDeposit_->Show();
  setDeposit_->Update();
}

// Mode says who asked and so who gets the result: 0 the safe box flow, 1 the quick amounts. The
// dialog is shared by both, so code, input and mode are set again at each showing. With show false
// the other arguments are ignored.
void CInputBar::ShowKeyResultDlg(bool show, int32_t randomCode, int mode) {
  if (!show) {
    if (keyResult_) {
      keyResult_->Hide();
      keyResult_->Update();
    }
    return;
  }
  if (!keyResult_) {
    auto* dlg = new CKeyResultDlg;
    AddObject(dlg);
    if (!dlg->IsRegistered()) {
      delete dlg;
      return;
    }
    keyResult_ = dlg;
    keyResult_->SetZ(kKeyResultZ);
    keyResult_->Create(randomCode, HelpHost());
    keyResult_->SetDraggable(true);
    keyResult_->onMessage = [this](const std::string& text) { ShowMessage(text); };
    // Uses the mode the dialog reports with the result, not the mode argument of the call that
    // created the callback. Any other mode is ignored.
    keyResult_->onResult = [this](int m, int32_t result) {
      if (m == 0 && flow_) {
        flow_->OnKeyResult(std::to_string(result));
        AfterTransfer(false);
      }
      if (m == 1) transfer_.OnKeyResult(result);
    };
  }
  keyResult_->SetRandomCode(randomCode);
  keyResult_->ClearInput();
  keyResult_->SetMode(mode);
  keyResult_->MoveTo(GetViewWidth() / 2.0, GetViewHeight() / 2.0);
  keyResult_->Show();
  keyResult_->Update();
}

int32_t CInputBar::GetKeyResult() { return keyResult_ ? keyResult_->GetResult() : 0; }

void CInputBar::TakeToAmount(int32_t target, int32_t keyResult) { transfer_.TakeToAmount(target, keyResult); }

void CInputBar::SaveToAmount(int32_t target) {
  transfer_.SaveToAmount(target);
  // The transfer may have changed the balance, so an open safe box is asked to refresh.
  if (safeBox_ && safeBox_->IsShown()) SafeBoxStep(CSafeBoxDlg::kRefresh);
}

// Returns 1 for the events handled here; all others go to CUIObject.
int CInputBar::OnEvent(const EventRecord* rec) {
  switch (rec->code) {
    case kKeyResultConfirmed: TakeToAmount(0, GetKeyResult()); return 1;
    case kSaveConfirmed:
      if (flow_) {
        // Arrives from the OK of the box that Confirm opened, and only now does the flow carry out
        // the save.
        flow_->OnSaveConfirmed();
        AfterTransfer(true);
      }
      return 1;
    case EVENT_OPEN_SAFE_BOX:
      OpenSafeBox();
      ShowQuickDepositMenu(false);
      return 1;
    case EVENT_SET_AMOUNT:
      ShowSetDepositDlg();
      ShowQuickDepositMenu(false);
      return 1;
    case EVENT_AMOUNT_INDEX:
      ShowQuickDepositMenu(false);
      // Param1 is the index that CreateQuickDepositMenu put into the entry.
      transfer_.PickAmount(static_cast<int>(rec->param1));
      if (safeBox_ && safeBox_->IsShown()) SafeBoxStep(CSafeBoxDlg::kRefresh);
      return 1;
    case EVENT_SILVER_OFFER: SaveToAmount(static_cast<int32_t>(rec->param1)); return 1;
    case kDepositOutside: {
      // A press on the menu's own button closes it through the button.
      CButtonObject* button = FindSystemButton(kDepositButton);
      MouseState m;
      GetMouseState(&m);
      // Closing here as well would uncheck the button, and the click that follows would then find
      // it unchecked and open the menu again.
      if (!(button && button->HitTest(m.x, m.y))) ShowQuickDepositMenu(false);
      return 1;
    }
    default: return CUIObject::OnEvent(rec);
  }
}

// Null without an application, or when its connection is of another type; the four request methods
// below then return false without sending anything.
CGameConnection* CInputBar::Connection() {
  CGameApp* app = CGameApp::Current();
  return app ? dynamic_cast<CGameConnection*>(app->GetConnection()) : nullptr;
}

// Gives 0 when there is no application or no record of the user, which the caller cannot tell from
// an empty purse.
int32_t CInputBar::SilverInHand() {
  CGameApp* app = CGameApp::Current();
  UserRecord* u = app ? app->FindUserRecord(app->GetUserID()) : nullptr;
  return u ? u->Silver() : 0;
}

bool CInputBar::SafeBoxEnabled() {
  CGameApp* app = CGameApp::Current();
  return app && app->IsSafeBoxEnabled();
}

std::string CInputBar::UserDataPath() {
  CGameApp* app = CGameApp::Current();
  return app ? app->GetUserDataPath() : std::string();
}

std::string CInputBar::HelpHost() {
  // The game service's web host, a setting of the game ini.
  const std::string ini = GameIniPath();
  return ini.empty() ? std::string() : platform::IniReadString(ini, "ADVERT", "WebHost", "");
}

// The box belongs to the object named "GameFrame"; without it the text is dropped. A null ok means
// that confirming sends no event.
void CInputBar::MessageBox(const std::string& text, const EventRecord* ok, uint32_t flags) {
  auto* frame = dynamic_cast<CGameFrameObject*>(FindObjectByName("GameFrame"));
  if (frame) frame->ShowMessageBox(text.c_str(), ok, nullptr, 10, static_cast<int>(flags), kBoxFace);
}

void CInputBar::ShowMessage(const std::string& text) { MessageBox(text, nullptr, kBoxFlags); }

// Confirming the message also closes the safe box, through a kClose event sent to it. If the box
// was never opened, there is no event.
void CInputBar::ShowSuccess(const std::string& text) {
  EventRecord ok;
  MakeEventRecord(&ok, safeBox_ ? safeBox_->GetId() : GetId(), CSafeBoxDlg::kClose, 0, 0);
  MessageBox(text, safeBox_ ? &ok : nullptr, kBoxFlags);
}

void CInputBar::Confirm(const std::string& text) {
  EventRecord ok;
  // OK returns to the bar as kSaveConfirmed, which makes the flow carry out the save.
  MessageBox(text, MakeEventRecord(&ok, GetId(), kSaveConfirmed, 0, 0), kAskFlags);
}

void CInputBar::StatusText(const std::string& text) {
  CGameApp* app = CGameApp::Current();
  // An empty text is posted with false as second argument; OpenSafeBox ends its waiting message
  // that way.
  if (app) app->PostStatusText(text, !text.empty());
}

// Called by the safe box flow; mode 0 leads the result back to it.
void CInputBar::AskKeyResult(int32_t randomCode) { ShowKeyResultDlg(true, randomCode, 0); }

std::string CInputBar::GameName() {
  CGameApp* app = CGameApp::Current();
  return app ? app->GetGameName() : std::string();
}

std::string CInputBar::GameIniPath() {
  CGameApp* app = CGameApp::Current();
  return app ? app->GetGameIniPath() : std::string();
}

bool CInputBar::QuerySafeBox(std::string* text, std::array<uint8_t, 32>* reply) {
  CGameConnection* c = Connection();
  return c && c->QuerySafeBox(text, reply);
}

bool CInputBar::Save(std::string* text, int32_t amount) {
  CGameConnection* c = Connection();
  return c && c->SaveSilverToSafeBox(text, amount);
}

bool CInputBar::QueryProtection(std::string* text, std::array<uint8_t, 24>* reply, int32_t* code) {
  CGameConnection* c = Connection();
  return c && c->QueryProtectionCode(text, reply, code);
}

bool CInputBar::Take(std::string* text, int32_t amount, int32_t keyResult) {
  CGameConnection* c = Connection();
  return c && c->TakeSilverFromSafeBox(text, amount, keyResult);
}

