// CSubSystem ("SubSystem"): the side area's container. It creates the
// advert bar (or the match list bar), the user list, the chat box and the
// input bar with its system buttons, stacks them in its rectangle
// (frame/side_bar_layout), turns the frame's chat events into chat lines and
// sends the player's chat. What it asks of the application (names, member
// and privileged users, the connection) goes through its virtual hooks, so
// a game or a test may answer them itself.
#pragma once

#include <cstdint>
#include <string>

#include "engine/page_object.h"
#include "frame/side_bar_chat.h"
#include "frame/side_bar_layout.h"

class CanvasObject;
class CAdvertBar;
class CChatBox;
class CInputBar;
class CMatchListBar;
class CRichEditObject;
class CUserListBar;
struct UserRecord;

class CSubSystem : public CPageObject {
 public:
  static constexpr const char* kName = "SubSystem";
  static constexpr const char* kInputImage = "SystemInputBar";
  static constexpr uint32_t kTransparent = 0xFF00FF;
  static constexpr const char* kSeparatorImage = "bit_SystemBar";
  // The bars' depths above the side bar's.
  static constexpr double kAdvertZ = 20, kUsersZ = 20, kChatZ = 20, kInputZ = 30;
  // The system buttons' clicks and the match list's portrait.
  // One of the input bar's system buttons.
  struct SystemButton;
  static constexpr int kClearChat = 19840395, kShowFaces = 19840396, kScreenshot = 19840397,
                       kComplaint = 19840398, kQuickDeposit = 19840399, kPlayerDetails = 19840401;
  // The session's word that a running match was entered again.
  static constexpr int kResumeMatchClock = 19840400;

  int OnCreate() override;
  int OnLayout() override;
  int OnEvent(const EventRecord* rec) override;
  int OnGameDataReady() override;

  virtual void SendChat(const std::string& text);
  // A picked face: inserted into a non-empty input, else sent at once;
  // insertOnly always inserts.
  virtual void InsertFace(const char* name, bool insertOnly);
  // A table chat record (notification 201210) of length bytes.
  virtual void OnChatMessage(const uint8_t* record, size_t length);
  // A room message (notification 211200): sender at 0, kind at 8 (2 the
  // room's text, 8 a user's line), the text from byte 36.
  static constexpr size_t kRoomTextAt = 36;
  static constexpr int32_t kRoomPlainText = 2, kRoomUserLine = 8;
  virtual void OnSystemChat(const uint8_t* record, size_t length);
  // The member amulet notice (211900): a flag word (bit 0x1: results
  // follow), 8 user ids by chair, 8 amounts by chair.
  static constexpr int kAmuletChairs = 8;
  virtual void OnMemberAmulet(const uint8_t* record, size_t length);
  // A safe-box notice (SafeBoxNoticeRecord) of length bytes: the saved or
  // taken silver, then the room's new base silver when it changed.
  virtual void OnSafeBoxNotice(const uint8_t* record, size_t length);
  // A match entered while it runs: the match list bar's clock goes on
  // from the match's time.
  virtual void ResumeMatchClock();
  virtual void ClearChat();
  virtual void SaveScreenshot();
  virtual void OpenComplaintPage();
  virtual void ShowFacePanel();
  virtual void ShowQuickDeposit();
  virtual void InitQuickDeposit();
  virtual void AddQuickChatPhrases();

  CChatBox* GetChatBox() const { return chat_; }
  CInputBar* GetInputBar() const { return inputBar_; }
  CRichEditObject* GetInput() const;
  CUserListBar* GetUserListBar() const { return users_; }
  CAdvertBar* GetAdvertBar() const { return advert_; }
  CMatchListBar* GetMatchListBar() const { return matchList_; }
  const SideBarBoxes& Boxes() const { return boxes_; }

 protected:
  // What the application knows; the defaults ask CGameApp::Current().
  virtual int32_t OwnUserId();
  virtual std::string UserName(int32_t userId);
  virtual bool IsMember(int32_t userId);
  virtual bool IsPrivileged(int32_t userId);
  virtual bool IsOffline();
  virtual bool HandleLocalCommand(const std::string& text);
  virtual bool SendToServer(const std::string& text);
  virtual uint32_t Now();
  // The base silver the game's data holds; the frame knows none (0).
  virtual int32_t CurrentBaseSilver();
  virtual SideBarMetrics Metrics();
  // The bars' places in the rectangle; a game stacks them its own way (the
  // mahjong side bar: LayoutMahjongSideBar).
  virtual SideBarBoxes LayoutBoxes(const SideBarMetrics& m, int left, int top, int width, int height);
  ChatColours Colours();
  // The bars; each factory registers its bar and returns it, null when it
  // could not be made.
  virtual CAdvertBar* CreateAdvertBar();
  virtual CUserListBar* CreateUserListBar();
  virtual CMatchListBar* CreateMatchListBar();
  virtual CChatBox* CreateChatBox();
  virtual CInputBar* CreateInputBar();
  // The bar object the game's factory made, registered, or null.
  // Registering gives an object a depth of its own; the bar then moves to
  // its place above the side bar, its parts with it.
  template <class Bar>
  Bar* Register(Bar* bar, double z) {
    AddObject(bar);
    if (bar->IsRegistered()) {
      bar->SetZ(z);
      return bar;
    }
    delete bar;
    return nullptr;
  }
  // The five system buttons of the input bar and its phrases and menu.
  void FillInputBar();
  // The safe box's button and menu, once the room is known to have one.
  void AddSafeBoxButton();
  bool AddSystemButton(const SystemButton& b);
  // The line that greets the player in the chat.
  std::string WelcomeLine();
  // Players and onlookers arriving and leaving (the frame's user record).
  virtual void OnUserEvent(int code, UserRecord* user);
  // Placed at a table by the server: random seating, or moved.
  virtual void OnTablePlaced(bool random);
  // A line of our own mark-up for the chat, through the application.
  virtual void AddSystemLine(const std::string& markup);
  // The room's notice, fetched by the main window once the game data are in.
  virtual void StartNoticeDownload();
  virtual std::string DisplayName(int32_t userId);
  // The user list's columns for the room.
  void AddUserColumns(CUserListBar* bar);
  // A user list bar of the game's class registered, given the room's
  // columns and its parts; null when it could not be registered.
  CUserListBar* SetUpUserListBar(CUserListBar* bar);

 private:
  // The separator strip behind the upper bars.
  void DrawSeparator();
  CanvasObject* separator_ = nullptr;
  CChatBox* chat_ = nullptr;
  CInputBar* inputBar_ = nullptr;
  CUserListBar* users_ = nullptr;
  CAdvertBar* advert_ = nullptr;
  CMatchListBar* matchList_ = nullptr;
  bool safeBoxButton_ = false;
  ChatSendGate gate_;
  SideBarBoxes boxes_;
};
