// CInputBar ("InputBar"): the side bar's bottom bar. The chat input with
// the quick-phrase list and the send button, the system buttons the side
// bar hands it (faces, clear, screenshot, complaint, safe box), and the
// quick-deposit menu that sets the silver in hand to one of six amounts
// through the safe box. The safe box and its save, take, key-result and
// quick-set dialogs open from here; what they ask of the server goes
// through the connection's safe-box requests (SafeBoxFlow, SilverTransfer).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "frame/safe_box_flow.h"
#include "frame/silver_transfer.h"
#include "ui/ui_object.h"

class CanvasObject;
class CButtonObject;
class CGameConnection;
class CKeyResultDlg;
class CMenuObject;
class CPopupMenu;
class CRichEditObject;
class CSafeBoxDlg;
class CSaveDepositDlg;
class CSetDepositDlg;
class CTakeDepositDlg;

// The quick-deposit menu's colours (COLORREF): the frame's and the game's.
struct DepositMenuColours {
  uint32_t menu, border, normal, hover, pressed, upper, lower;
};
inline constexpr DepositMenuColours kFrameDepositColours = {0xBEDCD2, 0x0A503C, 0xBEDCD2, 0x55C8E1,
                                                            0x6000,   0xAFC8BE, 0xC8E6DC};

class CInputBar : public CUIObject, public SafeBoxFlowHost {
 public:
  static constexpr const char* kName = "InputBar";
  static constexpr const char* kBarImage = "SystemInputBar";
  static constexpr const char* kQuickChatImage = "btnQuickChat";
  static constexpr const char* kSendImage = "btnSendChat";
  static constexpr const char* kInputBackImage = "InputBoxBkg";
  static constexpr const char* kDepositButton = "系统栏划银按钮";
  static constexpr uint32_t kKey = 0xFF00FF;
  static constexpr uint32_t kInputColour = 0x414A28;  // COLORREF
  static constexpr uint32_t kInputStyle = 0x42000;
  static constexpr int kInputWidth = 168;
  static constexpr int kMaxSystemButtons = 20;
  static constexpr uint32_t kPhraseColour = 0x2E7412, kPhraseTextColour = 0xA40755;
  static constexpr int kPhraseWidth = 200, kPhraseItemHeight = 20, kPhraseFontSize = 12;
  static constexpr double kPhraseZ = 10000;
  // Events of the dialogs and the menu, to the bar.
  static constexpr int kKeyResultConfirmed = 80000017;
  static constexpr int kSaveConfirmed = 80000009;
  static constexpr int kDepositOutside = 80010000;
  static constexpr double kSafeBoxZ = 89900, kKeyResultZ = 89980, kSetDepositZ = 89990;
  static constexpr uint32_t kBoxFlags = 48, kAskFlags = 53;
  static constexpr const char* kBoxFace = "obf打牌";

  CInputBar();
  ~CInputBar() override;

  int OnCreate() override;
  int OnEvent(const EventRecord* rec) override;

  // The bar's size; lays it out again.
  void SetBarSize(int width, int height);
  int BarWidth() const { return width_; }
  int BarHeight() const { return height_; }

  virtual void Layout();
  // 0 when all places are taken.
  virtual int AddSystemButton(CButtonObject* button);
  virtual void InsertText(const char* text);
  virtual void ClearInput();
  virtual void SubmitInput();
  bool HasInputText();
  virtual void AddQuickPhrase(const char* text);
  virtual void ToggleQuickPhraseList();
  virtual void CreateQuickDepositMenu(int width, int itemHeight);
  virtual void ShowQuickDepositMenu(bool show);
  virtual void OpenSafeBox();
  virtual void ShowSetDepositDlg();
  virtual void ShowKeyResultDlg(bool show, int32_t randomCode, int mode);
  virtual void TakeToAmount(int32_t target, int32_t keyResult);
  virtual int32_t GetKeyResult();
  virtual void LoadQuickDepositAmounts();
  virtual void UpdateQuickDepositMenu();
  virtual void SaveToAmount(int32_t target);

  CRichEditObject* GetInput() const { return input_; }
  CButtonObject* GetQuickChatButton() const { return quickChat_; }
  CButtonObject* GetSendButton() const { return send_; }
  CButtonObject* GetSystemButton(int i) const { return buttons_[static_cast<size_t>(i)]; }
  CMenuObject* GetPhraseList() const { return phrases_; }
  CPopupMenu* GetDepositMenu() const { return depositMenu_; }
  CSafeBoxDlg* GetSafeBox() const { return safeBox_; }
  CSaveDepositDlg* GetSaveDlg() const { return saveDlg_; }
  CTakeDepositDlg* GetTakeDlg() const { return takeDlg_; }
  CKeyResultDlg* GetKeyResultDlg() const { return keyResult_; }
  CSetDepositDlg* GetSetDepositDlg() const { return setDeposit_; }
  CanvasObject* GetInputBackground() const { return inputBack_; }
  const std::array<int32_t, 6>& Amounts() const { return transfer_.Amounts(); }
  const std::deque<std::string>& Phrases() const { return phraseTexts_; }

 protected:
  // The game's bar changes the input background picture and the edit's height.
  virtual const char* InputBackImage() { return kInputBackImage; }
  virtual int InputBoxHeight();
  virtual DepositMenuColours DepositColours() { return kFrameDepositColours; }
  // How far above the quick-chat button the phrase list ends.
  virtual int PhraseListGap() { return 0; }
  virtual int PhraseListWidth() { return kPhraseWidth; }
  // Draws a picture across width w of a canvas: three parts when it is
  // narrower, its middle cut out when wider.
  void DrawStrip(CanvasObject* canvas, const char* image, int w);
  void DrawBody();
  void PlaceDepths();
  // Lays out the input background at (left, top) of width w and returns it.
  CanvasObject* PlaceInputBackground(int w, double left, double top);
  void PlaceDialogs();
  // The place of a pop-up above the bar in the side area (the face panel's
  // and the deposit menu's rule).
  void PlaceAboveBar(class SceneObject* popup);

  // What the application knows; the defaults ask CGameApp::Current().
  virtual CGameConnection* Connection();
  virtual int32_t SilverInHand();
  virtual bool SafeBoxEnabled();
  virtual std::string UserDataPath();
  virtual std::string HelpHost();
  // The frame's message box; ok: the event its OK sends (null: none).
  virtual void MessageBox(const std::string& text, const EventRecord* ok, uint32_t flags);

  // SafeBoxFlowHost.
  void ShowMessage(const std::string& text) override;
  void ShowSuccess(const std::string& text) override;
  void Confirm(const std::string& text) override;
  void StatusText(const std::string& text) override;
  void AskKeyResult(int32_t randomCode) override;
  std::string GameName() override;
  std::string GameIniPath() override;
  bool QuerySafeBox(std::string* text, std::array<uint8_t, 32>* reply) override;
  bool Save(std::string* text, int32_t amount) override;
  bool QueryProtection(std::string* text, std::array<uint8_t, 24>* reply, int32_t* code) override;
  bool Take(std::string* text, int32_t amount, int32_t keyResult) override;

  CButtonObject* FindSystemButton(const char* name);

  int width_ = 100, height_ = 60;
  CanvasObject* body_ = nullptr;
  CanvasObject* inputBack_ = nullptr;
  CRichEditObject* input_ = nullptr;
  CButtonObject* quickChat_ = nullptr;
  CButtonObject* send_ = nullptr;

 private:
  class Transfer;
  void OpenDepositDlg(bool save);
  void SafeBoxStep(int code);
  // A save or take that went through: the safe box's figure and the dialog's
  // list of amounts follow.
  void AfterTransfer(bool save);

  std::deque<std::string> phraseTexts_;
  std::array<CButtonObject*, kMaxSystemButtons> buttons_{};
  CMenuObject* phrases_ = nullptr;
  CPopupMenu* depositMenu_ = nullptr;
  CSafeBoxDlg* safeBox_ = nullptr;
  CSaveDepositDlg* saveDlg_ = nullptr;
  CTakeDepositDlg* takeDlg_ = nullptr;
  CKeyResultDlg* keyResult_ = nullptr;
  CSetDepositDlg* setDeposit_ = nullptr;
  std::unique_ptr<SafeBoxFlow> flow_;
  std::unique_ptr<Transfer> transferHost_;
  SilverTransfer transfer_;
};
