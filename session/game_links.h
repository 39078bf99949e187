// What the application base needs of the parts built above it or beside it:
// the game-server connection, the notification dispatcher, the frame's scene
// object, the main window and the communication thread. Each is reached
// through one of these interfaces, so the session compiles and is tested
// without them; the real classes derive from them (covariant accessors).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/hall.h"

class QmtMessageSink;
class CPageObject;
struct UserRecord;

// The connection operations the application and the frame window call.
class GameServerLink {
 public:
  virtual ~GameServerLink() = default;
  virtual void LoadProxySettings(const std::string& hallIniPath) = 0;
  // The packet key of the game ini's [NETWORK] PacketKey (the built-in key
  // when it has none or a malformed one); InitCodec then uses it.
  virtual void LoadPacketKey(const std::string& gameIniPath) { (void)gameIniPath; }
  virtual void InitCodec() = 0;
  virtual void SetNotifyThread(QmtMessageSink* sink) = 0;
  // proxyFailed is set when the proxy, not the server, refused.
  virtual bool Connect(const std::string& serverName, const std::string& host, int port, bool* proxyFailed) = 0;
  virtual std::string GetProxyHost() const = 0;
  // While Connect (its name lookup too) and the requests wait on the
  // calling thread, keepWaiting runs between short waits (the UI thread
  // keeps its windows drawn); false gives the wait up and closes the
  // connection. From inside it, a request that wants a reply and a new
  // Connect are refused while a request waits; Disconnect ends that request
  // (failed, not timed out). Empty: plain waits.
  virtual void SetWaitHook(std::function<bool()> keepWaiting) { (void)keepWaiting; }
  virtual bool CheckVersion(std::string* text, int* requiredMajor, int* requiredMinor) = 0;
  virtual bool EnterGame(std::string* text) = 0;
  virtual bool EnterMatch(std::string* text) = 0;
  virtual void Disconnect() = 0;
  virtual void SendLeaveTable(int32_t userId, int32_t chair) = 0;
  // True when the server refuses the leave; text says why.
  virtual bool RequestLeave(std::string* text, int32_t userId, int32_t chair) = 0;
  virtual bool QueryGameRunning() = 0;
  virtual void ReportNetStats() = 0;
  virtual void ReportDispatchError(int32_t id, const uint8_t* data, int32_t length) = 0;
  // The id of the current connection (0 when none).
  virtual int32_t GetId() const = 0;
};

// The notification dispatcher.
class GameNotifyLink {
 public:
  virtual ~GameNotifyLink() = default;
  virtual void Dispatch(int32_t id, const uint8_t* data, int32_t length) = 0;
  virtual void SetLastMessage(int32_t id, const uint8_t* data, int32_t length) = 0;
};

// The "GameFrame" scene object as the application and the window see it.
// Every operation has an empty default, so a frame object overrides only
// what it has. DeliverEvent hands {0, code, param1, 0} to the named child
// ("SubSystem", "MainGame", "AdvertBar", "UserListBar", "InputBar") and
// returns its result, 0 when the child is absent.
class GameFrameNotifyLink;

class GameFrameLink {
 public:
  virtual ~GameFrameLink() = default;
  // The engine page the main window runs as its root, null for none.
  virtual CPageObject* GetPage() { return nullptr; }
  virtual int DeliverEvent(const char* objectName, int32_t code, std::intptr_t param1) {
    (void)objectName, (void)code, (void)param1;
    return 0;
  }
  // The same with a record: {0, code, data, length}; the child reads the
  // record during the call only.
  virtual int DeliverRecord(const char* objectName, int32_t code, const uint8_t* data, size_t length) {
    (void)length;
    return DeliverEvent(objectName, code, reinterpret_cast<std::intptr_t>(data));
  }
  virtual bool HasObject(const char* objectName) { (void)objectName; return false; }
  virtual void OnGameDataReady() {}
  virtual void OnEnterGame() {}
  virtual void OnEnterRunningGame() {}
  virtual void OnEnterGameOther() {}
  virtual void OnMatchEntered() {}
  virtual void ShowMatchReply(int32_t replyId) { (void)replyId; }
  // The match panel's side of the dispatcher's frame calls; none outside a match.
  virtual GameFrameNotifyLink* GetMatchNotifyLink() { return nullptr; }
  virtual void ShowMessageBox(const std::string& text, int32_t okEvent, int32_t cancelEvent, int seconds,
                              uint32_t flags, const std::string& face) {
    (void)text, (void)okEvent, (void)cancelEvent, (void)seconds, (void)flags, (void)face;
  }
  virtual void ShowLeaveNotice(const std::string& text, int seconds, uint32_t flags, const std::string& face) {
    (void)text, (void)seconds, (void)flags, (void)face;
  }
  virtual void ShowLinkMessageBox(const std::string& text, const std::string& link, bool sign, int seconds,
                                  uint32_t flags, const std::string& face, const std::string& okImage,
                                  const std::string& cancelImage) {
    (void)text, (void)link, (void)sign, (void)seconds, (void)flags, (void)face, (void)okImage, (void)cancelImage;
  }
  virtual void NotifyLookerEnter(const UserRecord& record) { (void)record; }
  virtual void ShowPlayerDetails(const UserRecord& record) { (void)record; }
  virtual bool IsStatisticsShownFor(int32_t userId) { (void)userId; return false; }
  virtual void ShowStatisticsAt(int32_t userId, int x, int y) { (void)userId, (void)x, (void)y; }
  virtual void ShowQuitBoard() {}
  virtual void ShowForceExitDialog() {}
  virtual void OpenPanelUserCard() {}
  virtual void NotifySafeBoxChange(const uint8_t* record, size_t length) { (void)record, (void)length; }
};

// The main window as the application sees it.
class GameMainWnd {
 public:
  virtual ~GameMainWnd() = default;
  // Creates and shows the window with the engine running on the frame object.
  virtual bool CreateFrame(const std::string& caption, GameFrameLink* frame) = 0;
  // The handle the hall knows the window by.
  virtual platform::HallHandle GetHallHandle() const = 0;
  virtual void PostClose() = 0;
  // Closes without asking again: the player already left the table (the
  // hall was told and the thread stopped).
  virtual void PostConfirmedClose() { PostClose(); }
  virtual void SetTitle(const std::string& title) = 0;
  virtual void StartReportTimer() = 0;
  // What the URL opener's thread calls when it is done: posts the window's
  // "URL opened" message (hides the wait text). Safe after the window is gone.
  virtual std::function<void()> UrlOpenedPoster() = 0;
  // Where the communication thread forwards server messages (false from it:
  // the window is gone and the thread frees the pair).
  virtual QmtMessageSink* GetNetTarget() = 0;
};

// Thread messages of the communication thread.
inline constexpr uint32_t WM_COMM_SET_WND = 0x854D;
inline constexpr uint32_t WM_COMM_QUIT = 0x854E;
inline constexpr uint32_t WM_COMM_WAIT_TEXT = 0x8550;

// The communication thread as the application sees it.
class GameCommLink {
 public:
  virtual ~GameCommLink() = default;
  virtual bool Start() = 0;
  // False when the thread no longer takes messages (the caller keeps what
  // the parameters point to).
  virtual bool PostThreadMessage(uint32_t message, std::intptr_t wparam, std::intptr_t lparam) = 0;
  // Waits for the thread's end; false on time-out.
  virtual bool WaitForEnd(uint32_t timeoutMs) = 0;
  // The handle of the wait dialog, to which the hall sends sign replies.
  virtual platform::HallHandle GetWaitDialogHandle() const = 0;
  // Where the connection's worker delivers server messages.
  virtual QmtMessageSink* GetNetSink() = 0;
};
