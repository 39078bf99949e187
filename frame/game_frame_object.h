// CGameFrameObject ("GameFrame"): the root page of the main window. It draws
// the chrome of the borderless window (title bar with the game's icon and
// name, borders, title buttons that maximise, restore, minimise and drag the
// window), the felt, owns the two child scenes "MainGame" and "SubSystem"
// with the splitter between them and the auto-play banner, shows the
// frame's boxes and boards, and is the hub of the application event codes:
// buttons and children send their codes to it, and it relays the server's
// and the hall's notices to the two children.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/page_object.h"
#include "session/game_links.h"

class CButtonObject;
class CanvasObject;
class CFrameMatchHost;
class CMatchPanel;
class CMatchPanelView;
class CGameApp;
class CSplitterBar;
class CStatisticsPanel;
struct PlayerStatRecord;
class CSeeCardsAskBox;
class CSysMsgBox;
class SpriteObject;
struct UserRecord;

namespace platform {
class Window;
}

class CGameFrameObject : public CPageObject {
 public:
  static constexpr const char* kName = "GameFrame";
  static constexpr int kDefaultTopHeight = 25, kDefaultSideWidth = 3, kDefaultBottomHeight = 3;
  static constexpr int kExitWaitMs = 30000;

  CGameFrameObject();
  ~CGameFrameObject() override;

  // Engine hooks.
  int OnCreate() override;
  int OnEvent(const EventRecord* rec) override;
  int OnLayout() override;
  int OnGameDataReady() override;

  // Creation and drawing.
  virtual void InitLayoutMetrics();
  virtual void LoadResourcePacks() {}
  virtual void DrawBackground();
  virtual void DrawTopFrame();
  virtual void DrawLeftFrame();
  virtual void DrawRightFrame();
  virtual void DrawBottomFrame();
  virtual void PlaceSplitter();
  virtual void CreateFrameParts();
  virtual void CreateViews() {}
  virtual void SetMainGame(CPageObject* scene);
  virtual void SetSubSystem(CPageObject* container);
  virtual int GetDefaultSideBarWidth();

  // Close and leave.
  virtual void OnCloseRequest();
  virtual void LeaveGame();
  virtual void OnUserCardCommand(int userId) { (void)userId; }

  // Window state.
  virtual void ToggleMaximize();
  virtual void Minimize();
  virtual void DragWindow();
  virtual void BeginDrag(int x, int y);
  virtual void EndDrag();
  virtual void OnSettingsButton();
  virtual void OnHelpButton() {}
  virtual void OnShopButton();
  virtual int GetRestoredWidth();
  virtual int GetRestoredHeight() { return 600; }

  virtual void ShowAutoPlay(bool show);
  // Puts the auto-play banner in its place over the table area (centred on it).
  virtual void PlaceAutoPlayBanner();
  virtual CSysMsgBox* ShowMessageBox(const char* text, const EventRecord* ok, const EventRecord* cancel, int seconds,
                                     int flags, const char* face);
  virtual CSysMsgBox* ShowLeaveNotice(const char* text, int seconds, int flags, const char* face);
  virtual CSysMsgBox* ShowLinkMessageBox(const char* text, const char* link, int signFlag, int seconds, int flags,
                                         const char* face, const char* okImage, const char* cancelImage);
  virtual void ShowSystemBoard(const char* text, int colour, int fontSize);

  // Notices to the views.
  virtual void NotifyRandomTable();
  virtual void NotifyUserEnter(UserRecord* user);
  virtual void NotifyUserLeave(UserRecord* user);
  virtual void NotifyLookerEnter(UserRecord* user);
  virtual void NotifyLookerLeave(UserRecord* user);
  // Another player asks to leave: the record's first word is the user id,
  // its text from byte 20 the reason (length bytes in all).
  virtual void OnExitRequest(const uint8_t* record, size_t length);
  // An onlooker asks to see this player's tiles: the box, slid in, answers
  // {answerTo, EVENT_FRAME_LINK_OPEN, user id, 1 accept / 0 refuse}. Nothing for a
  // user without a record at the table.
  CSeeCardsAskBox* ShowSeeCardsRequest(int32_t userId, int answerTo);
  virtual void NotifyTableChanged();
  virtual void NotifyPlayersRestored();

  virtual void ShowQuitBoard();
  virtual void ShowForceExitDialog();
  void SlideInRequestBox(CSysMsgBox* box);
  // How another player's request to leave comes in (slid in as any request).
  virtual void SlideInExitRequest(CSysMsgBox* box) { SlideInRequestBox(box); }
  bool IsFitToWorkArea();
  void SetSideBarWidth(int width) { sideBarWidth_ = width; }
  int GetSideBarWidth() const { return sideBarWidth_; }
  int GetRememberedSideBarWidth() const { return rememberedSideBarWidth_; }

  // What the application and the frame window call (through Link()).
  int DeliverEvent(const char* objectName, int32_t code, std::intptr_t param1, std::intptr_t param2 = 0);
  bool HasObject(const char* objectName);
  virtual void OnEnterGame();
  virtual void OnEnterRunningGame();
  virtual void OnEnterGameOther();
  void ShowMessageBox(const std::string& text, int32_t okEvent, int32_t cancelEvent, int seconds, uint32_t flags,
                      const std::string& face);
  void ShowLeaveNotice(const std::string& text, int seconds, uint32_t flags, const std::string& face);
  void ShowLinkMessageBox(const std::string& text, const std::string& link, bool sign, int seconds, uint32_t flags,
                          const std::string& face, const std::string& okImage,
                          const std::string& cancelImage);
  void NotifyLookerEnter(const UserRecord& record);
  void NotifySafeBoxChange(const uint8_t* record, size_t length);

  // The statistics panel.
  // A seat board was clicked at (x, y) of the view.
  virtual void ShowUserStatistics(int userId, int x, int y);
  // Notification 211241: the record filled in and pinned beside the user list.
  virtual void ShowStatisticsRecord(const PlayerStatRecord& record);
  // The same from the notification's bytes; a record shorter than its 160
  // bytes is refused.
  void ShowStatisticsRecord(const uint8_t* data, size_t length);
  virtual void ShowStatistics(const PlayerStatRecord& record);
  virtual void ShowPlayerDetails(const UserRecord& user);
  virtual void ShowStatisticsAt(int userId, int x, int y);
  virtual void ShowStatisticsBesideUserList(int userId, int pinned);
  virtual void HideUserStatistics(int userId);
  virtual void RequestUserCard(int userId, int hidePanel);
  virtual void OpenPanelUserCard();
  virtual void OpenShopItem(int characterId);
  bool IsStatisticsShownFor(int32_t userId);
  CStatisticsPanel* GetStatisticsPanel() const { return stats_; }
  int IsPanelPinned() const { return pinned_; }

  // The frame as the application and the window see it.
  GameFrameLink* Link() { return &link_; }
  // The match panel, in match mode only (null otherwise).
  CMatchPanel* GetMatchPanel() const { return matchPanel_.get(); }
  // Makes the match panel (OnCreate does in match mode).
  void CreateMatchPanel();
  // Draws the match panel's model over the table area.
  void ApplyMatchModel();
  CMatchPanelView* GetMatchView() const { return matchView_.get(); }

  // Parts, for the game level and tests.
  CPageObject* GetMainGame() const { return mainGame_; }
  CPageObject* GetSubSystem() const { return subSystem_; }
  CSplitterBar* GetSplitter() const { return splitter_; }
  CanvasObject* GetTopBorder() const { return top_; }
  CanvasObject* GetLeftBorder() const { return left_; }
  CanvasObject* GetRightBorder() const { return right_; }
  CanvasObject* GetBottomBorder() const { return bottom_; }
  CanvasObject* GetTitleSurface() const { return title_; }
  CButtonObject* GetCloseButton() const { return closeButton_; }
  CButtonObject* GetFitButton() const { return fitButton_; }
  CButtonObject* GetMinButton() const { return minButton_; }
  SpriteObject* GetAutoPlayBanner() const { return autoPlay_; }
  CanvasObject* GetQuitBoard() const { return quitBoard_; }
  CanvasObject* GetSystemBoard() const { return systemBoard_; }
  CSysMsgBox* GetForceExitBox() const { return forceExitBox_; }
  int GetHoldFlag() const { return hold_; }
  bool IsDragging() const { return dragX_ != -1 || dragY_ != -1; }
  int GetRestoredX() const { return restoredX_; }
  int GetRestoredY() const { return restoredY_; }
  int GetTopHeight();

 protected:
  // The application and its connection (null without them).
  CGameApp* App();
  platform::Window* MainWindow();
  // The desktop's work-area width and height (the view's without a desktop).
  virtual int WorkAreaWidth();
  virtual int WorkAreaHeight();
  // {0, code, param1, 0} to MainGame then SubSystem, each when present.
  void NotifyViews(int code, std::intptr_t param1, std::intptr_t param2 = 0);
  void RefreshUsers();
  void PostClose();
  // A title button of a picture whose click sends code to the frame.
  CButtonObject* MakeTitleButton(const char* image, int code);
  // An image button on a board, a child of it at board-relative (x, y).
  CButtonObject* MakeBoardButton(CanvasObject* board, const char* image, int x, int y, int target, int code);
  // The box, added, set up by setup, placed, shown and stacked.
  CSysMsgBox* OpenBox(const char* text, const EventRecord* ok, const EventRecord* cancel, int seconds, int flags,
                      const char* face, const char* okImage, const char* cancelImage, const char* link, int sign);
  // The views' left and right margins inside the window's borders.
  virtual int GetViewSideMargin();
  // The side bar folds on a work area this narrow or narrower, at creation
  // and when the window is fitted to the work area.
  virtual int GetFoldWidth();
  // How far the four table corners sit inside the table area.
  virtual int GetTableCornerInset() { return 0; }
  // The statistics panel, made on first use (null when it cannot be).
  CStatisticsPanel* EnsureStatisticsPanel(bool byStatistics);
  CButtonObject* GetSettingsButton() const { return settingsButton_; }
  CButtonObject* GetHelpButton() const { return helpButton_; }
  CButtonObject* GetShopButton() const { return shopButton_; }
  // Centres a board or box on the table area.
  void CentreOnTable(SceneObject* object);
  void FocusBox(SceneObject* box);

 private:
  // Forwards the application's and the window's calls to the frame.
  class LinkAdapter : public GameFrameLink {
   public:
    explicit LinkAdapter(CGameFrameObject& frame) : f_(frame) {}
    CPageObject* GetPage() override { return &f_; }
    int DeliverEvent(const char* name, int32_t code, std::intptr_t param1) override {
      return f_.DeliverEvent(name, code, param1);
    }
    int DeliverRecord(const char* name, int32_t code, const uint8_t* data, size_t length) override {
      return f_.DeliverEvent(name, code, reinterpret_cast<std::intptr_t>(data), static_cast<std::intptr_t>(length));
    }
    bool HasObject(const char* name) override { return f_.HasObject(name); }
    void OnGameDataReady() override { f_.OnGameDataReady(); }
    void OnEnterGame() override { f_.OnEnterGame(); }
    void OnEnterRunningGame() override { f_.OnEnterRunningGame(); }
    void OnEnterGameOther() override { f_.OnEnterGameOther(); }
    void ShowMessageBox(const std::string& text, int32_t ok, int32_t cancel, int seconds, uint32_t flags,
                        const std::string& face) override {
      f_.ShowMessageBox(text, ok, cancel, seconds, flags, face);
    }
    void ShowLeaveNotice(const std::string& text, int seconds, uint32_t flags, const std::string& face) override {
      f_.ShowLeaveNotice(text, seconds, flags, face);
    }
    void ShowLinkMessageBox(const std::string& text, const std::string& link, bool sign, int seconds, uint32_t flags,
                            const std::string& face, const std::string& okImage,
                            const std::string& cancelImage) override {
      f_.ShowLinkMessageBox(text, link, sign, seconds, flags, face, okImage, cancelImage);
    }
    void NotifyLookerEnter(const UserRecord& record) override { f_.NotifyLookerEnter(record); }
    void ShowPlayerDetails(const UserRecord& record) override { f_.ShowPlayerDetails(record); }
    bool IsStatisticsShownFor(int32_t userId) override { return f_.IsStatisticsShownFor(userId); }
    void ShowStatisticsAt(int32_t userId, int x, int y) override { f_.ShowStatisticsAt(userId, x, y); }
    void OpenPanelUserCard() override { f_.OpenPanelUserCard(); }
    void ShowQuitBoard() override { f_.ShowQuitBoard(); }
    void ShowForceExitDialog() override { f_.ShowForceExitDialog(); }
    void NotifySafeBoxChange(const uint8_t* record, size_t length) override { f_.NotifySafeBoxChange(record, length); }
    void OnMatchEntered() override { f_.OnMatchEntered(); }
    void ShowMatchReply(int32_t replyId) override { f_.ShowMatchReply(replyId); }
    GameFrameNotifyLink* GetMatchNotifyLink() override;

   private:
    CGameFrameObject& f_;
  };

  friend class CFrameMatchHost;
  void OnMatchEntered();
  void ShowMatchReply(int32_t replyId);
  // The match panel's events; false for a code that is not one of them.
  bool OnMatchEvent(const EventRecord* rec);

  LinkAdapter link_{*this};
  std::unique_ptr<CFrameMatchHost> matchHost_;
  std::unique_ptr<CMatchPanel> matchPanel_;
  std::unique_ptr<CMatchPanelView> matchView_;
  bool matchBoardShown_ = false;  // the panel's own system board is up
  int restoredX_ = 100;
  int restoredY_ = 100;
  int dragX_ = -1;
  int dragY_ = -1;
  int rememberedSideBarWidth_ = 0;
  int sideBarWidth_ = 0;
  CPageObject* mainGame_ = nullptr;
  CPageObject* subSystem_ = nullptr;
  CanvasObject* top_ = nullptr;
  CanvasObject* left_ = nullptr;
  CanvasObject* right_ = nullptr;
  CanvasObject* bottom_ = nullptr;
  CanvasObject* title_ = nullptr;
  CButtonObject* closeButton_ = nullptr;
  CButtonObject* fitButton_ = nullptr;
  CButtonObject* minButton_ = nullptr;
  CButtonObject* settingsButton_ = nullptr;
  CButtonObject* helpButton_ = nullptr;
  CButtonObject* shopButton_ = nullptr;
  CSplitterBar* splitter_ = nullptr;
  SpriteObject* autoPlay_ = nullptr;
  CanvasObject* quitBoard_ = nullptr;
  CanvasObject* systemBoard_ = nullptr;
  int hold_ = 0;
  CSysMsgBox* forceExitBox_ = nullptr;
  CStatisticsPanel* stats_ = nullptr;
  int pinned_ = 0;
  int fitted_ = 1;
};

// The rectangle of the main window's MainGame scene (the frame's own while
// there is none), and of its SubSystem.
PageRect GetTableAreaRect();
PageRect GetSystemAreaRect();
// The "GameFrame" object of the main window, null before it exists.
CGameFrameObject* GetGameFrame();
