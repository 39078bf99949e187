// InputModule (id 1005): turns the host window's mouse, key and character
// messages into input events for scene objects. It keeps the pointer state,
// decides which object is hovered, pressed, clicked, dragged or focused,
// detects double clicks, a resting pointer and the pointer entering or
// leaving the window, picks the cursor, and applies an optional modal object.
// Events reach objects only through their subscriptions and are delivered by
// the object module on its next run.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/block_pool.h"
#include "engine/game_module.h"
#include "engine/host_input.h"
#include "engine/input_module_events.h"
#include "engine/scene_object_types.h"

class ObjectModule;
class SceneObject;

class InputModule : public Module, public HostInput {
 public:
  static constexpr uint32_t kRunInterval = 100;
  static constexpr uint32_t kDefaultRestTime = 500;
  static constexpr uint32_t kDoubleClickTime = 500;
  static constexpr uint32_t kPoolBlocks = 64;

  InputModule() = default;
  ~InputModule() override = default;

  // Creates the event and state-copy pools; run interval 100 ms.
  bool Init() override;
  bool Release() override;
  // Messages, rest detection, hover and focus checks, window enter and leave.
  int Run() override;
  int GetModuleID() override { return MODULE_INPUT; }
  const char* GetModuleName() override { return "InputModule"; }
  // 1 for every message.
  int OnMessage(int message, std::intptr_t param1, std::intptr_t param2) override;
  int GetMaxQueue() override { return 1024; }

  // The host window's messages; x, y are client coordinates and flags the
  // message's key-state word (unused).
  void OnMouseMove(int x, int y, uint32_t flags) override;
  void OnMouseWheel(int x, int y, int delta, uint32_t flags) override;
  void OnLButtonDown(int x, int y, uint32_t flags) override;
  void OnLButtonUp(int x, int y, uint32_t flags) override;
  void OnLButtonDblClk(int x, int y, uint32_t flags) override;
  void OnRButtonDown(int x, int y, uint32_t flags) override;
  void OnRButtonUp(int x, int y, uint32_t flags) override;
  void OnMButtonDown(int x, int y, uint32_t flags) override;
  void OnMButtonUp(int x, int y, uint32_t flags) override;
  void OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  void OnKeyUp(uint32_t vk, uint32_t repeat, uint32_t flags) override;
  // One byte per call; a GBK lead byte waits for its trail byte.
  void OnChar(uint32_t ch, uint32_t repeat, uint32_t flags) override;
  // The window lost the keyboard focus: buttons, hover and focus are reset.
  void OnKillFocus() override;

  virtual bool HitTestObject(int x, int y, int id);
  // Whether the object may become hovered under the modal rule.
  virtual bool IsInputAllowed(int id);
  virtual void UpdateHover(int x, int y);
  // Client point to view point in place; updates position, delta and wakes
  // a resting pointer.
  virtual void ToViewPoint(int& x, int& y);
  virtual void FreeEvent(EventRecord* event);
  virtual void RefreshHover();
  virtual void LeaveHover();
  void UpdateCursor() override;
  virtual void SetRestTime(uint32_t ms) { restTime_ = ms; }
  virtual void SetModalObject(int id) { modal_ = id; }
  // The previous listener id.
  virtual int SetListener(int id);
  // The previous focus id; 0 when nothing changed or without the object module.
  virtual int SetFocusObject(int id);
  virtual void SetCursorHandle(std::intptr_t cursor);
  virtual void ShowMouseCursor(bool show);
  virtual void SubscribeListener(int code, const EventRecord* record);
  virtual void UnsubscribeListener(int code);
  // The one path by which the module emits events; 1 when something was posted.
  virtual int PostObjectEvent(int code, int targetId);

  const MouseState& GetMouseState() const { return state_; }
  int GetListener() const { return listener_; }
  int GetModalObject() const { return modal_; }
  bool IsInputEnabled() const { return inputEnabled_; }
  bool IsPointerInWindow() const { return pointerInWindow_; }
  BlockPool* GetEventPool() const { return eventPool_.get(); }
  BlockPool* GetStatePool() const { return statePool_.get(); }

 protected:
  // Where the pointer is against the host window's screen rectangle (frame
  // included); false when there is no window to ask.
  virtual bool QueryPointerInWindow(bool& inside);

 private:
  ObjectModule* Objects();
  // Whether the object exists, is shown, visible and takes input.
  static bool TakesInput(SceneObject* obj);
  // The common start of a pointer message: nothing while input is disabled,
  // else the point is converted, the hover brought up to date for a first
  // press, and the button bits set and cleared (the resting bit always).
  bool PointerMessage(int& x, int& y, uint32_t set, uint32_t clear);
  // Before a press with no button held: the hover as the scene stands now
  // under the view point.
  void HoverAtPress(int x, int y);
  // The events of a left or right release, with the click when it lands on
  // the hovered object.
  void ReleaseButton(int x, int y, int upCode, int clickCode);
  // Posts to the listener and then to the given target.
  void PostPair(int code, int target);
  void ShowSystemCursor();

  uint8_t pendingLead_ = 0;
  std::unique_ptr<BlockPool> statePool_;
  std::unique_ptr<BlockPool> eventPool_;
  MouseState state_;
  int32_t listener_ = 0;
  uint32_t restTime_ = kDefaultRestTime;
  uint32_t stillTime_ = 0;
  uint32_t pressTime_ = 0;
  // A press waits for its second one; a press time of 0 is also a time.
  bool pressPending_ = false;
  int32_t pressX_ = 0;
  int32_t pressY_ = 0;
  uint32_t doubleClickTime_ = kDoubleClickTime;
  uint32_t previousRun_ = 0;
  bool hasPreviousRun_ = false;
  std::intptr_t cursor_ = 0;  // 0: the system arrow
  bool cursorShown_ = true;
  bool pointerInWindow_ = false;
  bool firstInputSent_ = false;
  bool inputEnabled_ = true;
  int32_t modal_ = 0;
};

// Copies the module's pointer and key state (zeros without a module).
MouseState* CopyMouseState(const InputModule* module, MouseState* out);
