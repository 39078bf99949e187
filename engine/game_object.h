// GameObject: the scene object through which every control, page, board and
// view reaches the engine's services (modules, view, time, global
// properties, resources and images, input, object creation and lookup,
// sound, action groups, cursors) and starts the timed actions. It adds no
// data to SceneObject; most operations forward to a module of the object's
// core and need a registered object.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/object_actions.h"
#include "engine/scene_object.h"

class ObjectModule;
class PaintModule;
class ResourceModule;
class MusicModule;
class InputModule;
class SpriteObject;
class CanvasObject;
struct ImageInfo;
struct MouseState;

// A rectangle of four signed 32-bit values, right and bottom exclusive.
struct PageRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  friend bool operator==(const PageRect&, const PageRect&) = default;
};

// The function a deferred call runs, with its copied argument bytes.
using DelayedCall = void (*)(void* arguments);

class GameObject;

// The message box lives with the UI controls, above the engine: the UI layer
// registers how to build one. Without a maker no message box is shown, and
// the details panel is a plain canvas.
struct SystemBoxMakers {
  // text, ok and cancel records (null: no such button), countdown seconds;
  // the handle of the fade-in, 0 when nothing was shown.
  uint64_t (*messageBox)(GameObject* self, const char* text, const EventRecord* ok, const EventRecord* cancel,
                         int seconds) = nullptr;
  // The engine's figures in a panel without buttons.
  void (*systemDetails)(GameObject* self) = nullptr;
};
void SetSystemBoxMakers(const SystemBoxMakers& makers);
const SystemBoxMakers& GetSystemBoxMakers();

class GameObject : public SceneObject {
 public:
  // The shortest interval of the timed actions, in ms.
  static constexpr uint32_t kActionInterval = 30;
  // Core properties of the host event (GameObject::SendHostEvent).
  static constexpr int kHostEventTargetKey = 16;
  static constexpr int kHostEventCodeKey = 17;

  GameObject() = default;
  ~GameObject() override = default;

  // Modules of the object's core (null when absent or unregistered).
  virtual ObjectModule* GetObjectModule();
  virtual PaintModule* GetPaintModule();
  virtual ResourceModule* GetResourceModule();
  virtual MusicModule* GetMusicModule();
  virtual InputModule* GetInputModule();

  // The built-in overlays: message box, details panel, the figures note and
  // the text board.
  virtual uint64_t ShowMessageBox(const char* text, const EventRecord* ok, const EventRecord* cancel, int seconds);
  virtual void ShowSystemDetails();
  virtual void ShowSystemNote(bool show);
  virtual uint64_t ShowSystemBoard(const char* text, int seconds);
  // Sends {global 16, global 17, p1, p2}; 0 without sending when either is 0.
  virtual int SendHostEvent(std::intptr_t param1, std::intptr_t param2);
  virtual void HideSystemBoard();
  virtual SceneObject* GetSystemBoard();

  virtual int GetViewWidth();
  virtual int GetViewHeight();
  virtual ViewRect* GetViewRect(ViewRect* out);
  virtual uint32_t GetTime();

  virtual void SetGlobalInt(int key, int value);
  // -1 for an unset key, -2 without a core.
  virtual int GetGlobalInt(int key);
  virtual void SetGlobalString(int key, const char* text);
  virtual const char* GetGlobalString(int key);

  // The first word of the new resource key (0 when the file cannot be opened).
  virtual uint32_t AddResourceFile(const char* path, const char* alias);
  // How many files of the folder were indexed (0 without a resource module).
  virtual int AddResourceDirectory(const char* path);
  // How many directory entries of the pack were read (0 when unusable).
  virtual int LoadResourcePack(const char* path);
  // A missing image gives an empty record and a run-log line.
  virtual void GetImageInfo(ImageInfo* out, const char* name, int frame);
  virtual int UnloadImage(const char* name, bool release);
  virtual int SaveImage(const char* name, const char* path);
  virtual uint8_t* GetResourceBytes(const char* name);
  // Straight into the back buffer; w or h below 1 take the view's.
  virtual void BlitImage(const ImageInfo* info, int x, int y, int w, int h, double angle);
  virtual void FillScreen(uint32_t colour);
  virtual void RedrawAll();

  virtual void SubscribeInput(int code, const EventRecord* record);
  virtual void UnsubscribeInput(int code);
  virtual int SetInputListener(int id);
  virtual void SetModalObject(int id);
  virtual void RefreshHover();

  virtual SceneObject* CreateObject();
  virtual SpriteObject* CreateSprite(const ImageInfo* image);
  virtual CanvasObject* CreateCanvas(int width, int height, uint32_t colorKey);
  // A blurred black silhouette of the object's image that follows it; null
  // for an object without an image.
  virtual CanvasObject* CreateShadow(SceneObject* object);
  virtual SceneObject* FindObjectByName(const char* name);
  virtual SceneObject* FindObjectById(int id);
  // Deferred: hidden now, removed on the next run of the actions.
  virtual void RemoveObject(SceneObject* object, bool deferred);

  virtual int PlaySound(const char* name, int loops, const EventRecord* notify);
  virtual void StopSound(uint32_t channel);
  virtual void ResumeSound(uint32_t channel, bool restart);
  virtual void PauseSound(uint32_t channel);
  virtual void FreeSound(const char* name);
  virtual void StopAllSounds();
  virtual void SetMute(bool mute);

  virtual ActionGroup* BeginGroup();
  virtual ActionGroup* NextGroup();
  virtual void EndGroup();
  virtual void CancelGroup(ActionGroup* group);
  virtual void CancelObjectActions(int id);
  // Only the low word is posted: an action whose handle needs more than 32
  // bits is not found.
  virtual void CancelAction(uint64_t handle);

  virtual void SetCursor(std::intptr_t cursor);
  virtual void SetCursorFromFile(const char* path);
  virtual void ShowMouseCursor(bool show);
  virtual void SetFocusObject(int id);
  virtual MouseState* GetMouseState(MouseState* out);
  virtual uint32_t GetActionInterval() { return kActionInterval; }

  // The timed actions: each returns the action's handle, or 0 when refused
  // or when no record is free. "done" is delivered when the action finishes.
  virtual uint64_t Blink(SceneObject* object, double step, int count, uint32_t interval, double upper, double lower,
                         const EventRecord* done);
  virtual uint64_t RotateTo(SceneObject* object, double step, double target, uint32_t interval,
                            const EventRecord* done);
  virtual uint64_t FadeTo(SceneObject* object, double step, double target, uint32_t interval,
                          const EventRecord* done);
  virtual uint64_t ShowDelayed(SceneObject* object, bool show, const EventRecord* done);
  virtual uint64_t MoveToAccelerated(SceneObject* object, int x, int y, double speed, double acceleration,
                                     double bound, const EventRecord* done);
  virtual uint64_t Wait(uint32_t ms, const EventRecord* done);
  virtual uint64_t WaitTime(uint32_t ms, const EventRecord* done);
  virtual uint64_t RepeatEvent(uint32_t period, int times, const EventRecord* event);
  virtual uint64_t AnimateFrames(SpriteObject* sprite, int mode, int a, int startFrame, uint32_t interval,
                                 const EventRecord* done);
  virtual uint64_t PlaySoundDelayed(const char* name, int loops, const EventRecord* notify);
  virtual uint64_t DestroyDelayed(SceneObject* object, const EventRecord* done);
  virtual uint64_t ResizeTo(SceneObject* object, int startWidth, int startHeight, int targetWidth, int targetHeight,
                            int widthStep, int heightStep, const EventRecord* done);
  virtual uint64_t Flip(SpriteObject* sprite, double step, double endAngle, const ImageInfo* otherFace,
                        uint32_t interval, const EventRecord* done);
  virtual uint64_t CallDelayed(DelayedCall function, const void* arguments, uint32_t length);

  // The core lock, for code outside the engine timer that changes objects.
  void LockCore();
  void UnlockCore();

 private:
  // Fills and posts one action; 0 (nothing posted) without a record.
  uint64_t PostAction(SceneObject* owner, ActionCallback callback, uint32_t interval, const void* params,
                      size_t size, const EventRecord* done);
  // Builds the named top-most text canvas of the note and the board.
  CanvasObject* MakeOverlay(const char* name, int size);
  // Fades an overlay in from alpha 0 at the centre of the view.
  uint64_t FadeInCentred(SceneObject* overlay);
};
