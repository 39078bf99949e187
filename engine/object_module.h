// ObjectModule (id 1002): the registry of scene objects. It owns every
// registered object and gives it its id, keeps the objects in drawing order
// (layer, z, id), collects the changed rectangles of the view and hands them
// with the objects they touch to the paint module in one render packet per
// run, delivers sent and posted events, answers hit tests and runs the timed
// actions and their groups. It owns the one text renderer of the engine.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/block_pool.h"
#include "engine/font_render.h"
#include "engine/game_module.h"
#include "engine/object_actions.h"
#include "engine/painter_packet.h"
#include "engine/scene_object_types.h"
#include "platform/threads.h"

class SceneObject;
class SpriteObject;
class CanvasObject;
struct ImageInfo;

// The object module's messages.
enum ObjectMessage : int32_t {
  MSG_REMOVE_OBJECT = 1015,          // param1: the object
  MSG_DELIVER_POSTED_EVENT = 1016,   // param1: a pooled EventRecord (from PostEvent)
  MSG_SEND_EVENT = 1017,             // param1: an EventRecord; result: OnEvent's
  MSG_POST_EVENT = 1018,             // param1: an EventRecord, copied
  MSG_DELIVER_AND_FREE = 1019,       // param1: an EventRecord; param2: EventReleaseFn or 0 (delete)
  MSG_INPUT_EVENT = 1020,            // param1: the input module's EventRecord, handed back
  MSG_UPDATE_OBJECT = 1021,          // param1: the object
  MSG_ADD_ACTION = 1023,             // param1: an ActionRecord from NewAction
  MSG_BEGIN_GROUP = 1024,            // param1: an ActionGroup from NewGroup
  MSG_NEXT_GROUP = 1025,             // param1: an ActionGroup from NewGroup
  MSG_END_GROUP = 1026,
  MSG_CANCEL_ACTION = 1027,          // param1: the handle's low 32 bits, widened as signed
  MSG_CANCEL_GROUP = 1028,           // param1: the ActionGroup
  MSG_CANCEL_OBJECT_ACTIONS = 1029,  // param1: the object id
  MSG_REDRAW_ALL = 1030,
};

// The release function of MSG_DELIVER_AND_FREE, called with (0, record, 0).
using EventReleaseFn = void (*)(std::intptr_t, EventRecord*, std::intptr_t);

// One registered object.
struct ObjectEntry {
  SceneObject* object = nullptr;  // owned
  ObjectGeometry snapshot;        // the geometry as of the last update
  int32_t inDrawList = 0;
  ObjectEntry* next = nullptr;    // registration order
  ObjectEntry* prev = nullptr;
};

class ObjectModule : public Module {
 public:
  static constexpr double kDefaultHitTestFloor = -9999999.99999;
  static constexpr uint32_t kPoolBlocks = 64;
  // The most rectangles the dirty list holds; one more and the list becomes
  // the one rectangle around them all, so that a scene that keeps changing
  // while the window is minimised (nothing is rendered) never grows it.
  static constexpr size_t kMaxDirtyRects = 128;

  ObjectModule();
  ~ObjectModule() override;

  // Creates the event, draw-item, group and action pools.
  bool Init() override;
  // Frees the pools and the actions, then removes every object.
  bool Release() override;
  // Drains the messages, runs the actions, renders; 1.
  int Run() override;
  int GetModuleID() override { return MODULE_OBJECT; }
  const char* GetModuleName() override { return "ObjectModule"; }
  // Never ORBILON_RETURN_SUCCESS: a send through the core reports 0.
  int OnMessage(int message, std::intptr_t param1, std::intptr_t param2) override;
  int GetMaxQueue() override { return 1048576; }

  // Registers obj (the module owns it from now on); the object's OnCreate
  // result. 0 for a null object or one already registered.
  virtual int AddObject(SceneObject* obj, SceneObject* creator);
  virtual SceneObject* CreateObject(SceneObject* creator);
  // A sprite showing the image at its size, registered.
  virtual SpriteObject* CreateSprite(const ImageInfo* image, SceneObject* creator);
  // A canvas of w x h pixels with that background key, drawing its text
  // with the module's renderer, registered.
  virtual CanvasObject* CreateCanvas(int w, int h, uint32_t key, SceneObject* creator);
  // Unregisters and deletes; its actions are cancelled first.
  virtual void RemoveObject(int id);
  // The input object under a point of the window's client area, or null.
  virtual SceneObject* HitTest(int x, int y);
  // The same for a point already in view coordinates (the input module's
  // pointer): converted once, never twice.
  SceneObject* HitTestView(int x, int y);
  // From the object with that id up through its parents: the first focusable one's id, else 0.
  virtual int FindFocusable(int id);
  // The first object in registration order with exactly that name (bytes), or null.
  virtual SceneObject* FindObjectByName(const char* name);
  virtual SceneObject* GetObject(int id);
  virtual void SetViewSize(int w, int h);
  virtual void SetCamera(int x, int y);
  // Marks the whole view and renders at once.
  virtual void RedrawAll();
  // The largest z of the layer's objects, at least 0.
  virtual double GetMaxZ(uint32_t layer);
  // The 0-based position in the draw list, -1 for an id not in it.
  virtual int GetDrawIndex(int id);
  // 1 when the draw list's snapshots run by layer and then z without a step back.
  virtual int IsDrawListSorted();
  // Layer-0 objects must lie strictly above this z to be hit.
  virtual void SetHitTestFloor(double z);
  virtual void SetFullRedraw(int on);
  // Zero-filled records with the next handle; null before Init.
  virtual ActionRecord* NewAction();
  virtual ActionGroup* NewGroup();
  // Nothing for an object that is not registered (checked before it is read).
  virtual void UpdateObject(SceneObject* obj);
  // The target's OnEvent now; 0 when no registered object has the id.
  virtual int DispatchEvent(const EventRecord* rec);
  // Delivers a copy at the next run; 1, or 0 before Init.
  virtual int PostEvent(const EventRecord* rec);

  int GetObjectCount() const { return objectCount_; }
  // Actions in the list that are not cancelled.
  int GetEventCount() const;
  ViewRect GetViewRect() const { return view_; }
  // The bounds of a geometry, cut to its clip rectangle when it clips.
  static ViewRect GetScreenRect(const ObjectGeometry& g);
  void AddDirtyRect(const ViewRect& r);
  const std::vector<ViewRect>& GetDirtyRects() const { return dirty_; }
  void Render();
  void RebuildDrawList();
  void InsertDrawItem(ObjectEntry* entry);
  void RemoveDrawItem(ObjectEntry* entry);
  void DestroyEntry(ObjectEntry* entry);

  void AddAction(ActionRecord* action);
  void BeginGroup(ActionGroup* group);
  void NextGroup(ActionGroup* group);
  void EndGroup();
  void CancelAction(uint64_t handle);
  void CancelGroup(ActionGroup* group);
  void CancelObjectActions(int id);
  void RunActions();
  void FinishAction(ActionRecord* action, bool completed);
  void CompleteGroup(ActionGroup* group);
  void ReleaseGroup(ActionGroup* group);
  bool IsGroupReady(const ActionGroup* group) const;
  ActionGroup* GetOpenGroup() const { return openGroup_; }

  // The engine's text renderer, lent to canvases.
  FontRender& GetFontRender() { return font_; }
  BlockPool* GetItemPool() const { return itemPool_.get(); }
  int32_t GetCameraX() const { return cameraX_; }
  int32_t GetCameraY() const { return cameraY_; }
  // The objects in drawing order.
  std::vector<SceneObject*> GetDrawList() const;

  void LockObjects() { objectLock_.Lock(); }
  void UnlockObjects() { objectLock_.Unlock(); }

 private:
  class ObjectLock;

  // The entry of a registered object, found by address alone: a pointer
  // that a message brings may name an object already deleted.
  ObjectEntry* FindEntry(const SceneObject* obj) const;
  bool IsDrawable(const ObjectGeometry& g) const;
  void ReportGroupError(const char* text);
  void FreeGroup(ActionGroup* group);
  void UnwaitTree(ActionGroup* group);
  void MarkGroupCancelled(ActionGroup* group);
  bool IsLiveGroup(const ActionGroup* group) const;
  void RemoveAll();
  static void UnlinkChildGroup(ActionGroup* parent, ActionGroup* child, ActionGroup* replacement);

  ObjectEntry* registryHead_ = nullptr;
  ObjectEntry* registryTail_ = nullptr;
  int objectCount_ = 0;
  uint32_t idCounter_ = 0;
  std::map<int, ObjectEntry*> idMap_;
  std::unordered_map<const SceneObject*, ObjectEntry*> entries_;
  std::list<ObjectEntry*> drawList_;
  CountedLock objectLock_;
  std::unique_ptr<BlockPool> eventPool_;
  std::unique_ptr<BlockPool> itemPool_;
  std::unique_ptr<BlockPool> groupPool_;
  std::unique_ptr<BlockPool> actionPool_;
  int32_t cameraX_ = 0;
  int32_t cameraY_ = 0;
  ViewRect view_;
  std::vector<ViewRect> dirty_;
  FontRender font_;
  int32_t fullRedraw_ = 0;
  uint64_t handleCounter_ = 0;
  ActionGroup* openGroup_ = nullptr;
  ActionRecord* actionHead_ = nullptr;
  ActionRecord* actionTail_ = nullptr;
  ActionGroup* liveGroups_ = nullptr;
  double hitTestFloor_ = kDefaultHitTestFloor;
  // Tags this module's posted events: a block posted before the pools were
  // last made is not read after they are gone.
  std::intptr_t poolGeneration_ = 0;
};
