// CSubSystem ("SubSystem"): the side area's container. It creates the user
// list, the chat box and the chat input, stacks them in its rectangle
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
class CChatBox;
class CRichEditObject;
class CUserListBar;

class CSubSystem : public CPageObject {
 public:
  static constexpr const char* kName = "SubSystem";
  static constexpr const char* kInputImage = "SystemInputBar";
  static constexpr const char* kInputBoxImage = "InputBoxBkg";
  static constexpr uint32_t kInputStyle = 0x42000;
  static constexpr uint32_t kInputColour = 0x414A28;  // COLORREF
  static constexpr uint32_t kTransparent = 0xFF00FF;
  static constexpr int kInputWidth = 168;
  static constexpr int kInputLeft = 10, kInputTop = 32;
  static constexpr const char* kSeparatorImage = "bit_SystemBar";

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
  virtual void ClearChat();

  CChatBox* GetChatBox() const { return chat_; }
  CRichEditObject* GetInput() const { return input_; }
  CUserListBar* GetUserListBar() const { return users_; }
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
  virtual SideBarMetrics Metrics();
  // The bars' places in the rectangle; a game stacks them its own way (the
  // mahjong side bar: LayoutMahjongSideBar).
  virtual SideBarBoxes LayoutBoxes(const SideBarMetrics& m, int left, int top, int width, int height);
  ChatColours Colours();

 private:
  // The separator strip behind the upper bars and the input bar's face.
  void DrawSeparator();
  void DrawInputBar();
  CanvasObject* separator_ = nullptr;
  CanvasObject* inputFace_ = nullptr;
  CChatBox* chat_ = nullptr;
  CRichEditObject* input_ = nullptr;
  CUserListBar* users_ = nullptr;
  ChatSendGate gate_;
  SideBarBoxes boxes_;
};
