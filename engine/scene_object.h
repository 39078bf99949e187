// SceneObject: the base of every visible or grouping thing of the engine.
// Geometry is anchored at the object's centre; child links say which changes
// of the parent a child follows; subscriptions turn input events into events
// for other objects. ObjectModule owns an object once it registered it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/object_flags.h"
#include "engine/scene_object_types.h"

class GameCore;
class Module;
class ImageRef;

struct ChildLink {
  class SceneObject* child = nullptr;
  uint32_t flags = 0;  // ChildLinkFlag
};

// An input event code turned into an event for some object.
struct Subscription {
  int32_t code = 0;
  EventRecord record;
};

class SceneObject {
 public:
  SceneObject() = default;
  virtual ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  // Called by ObjectModule::AddObject.
  virtual void Attach(GameCore* core, int id);
  // Registers obj with this object as its creator; 0 when unregistered.
  virtual int AddObject(SceneObject* obj);
  // Last step of registration; its result is the registration's.
  virtual int OnCreate() { return 0; }
  virtual int GetObjectType() { return OBJECT_PLAIN; }
  virtual void MoveTo(double x, double y);
  virtual void MoveBy(double dx, double dy);
  virtual void SetSize(double w, double h);
  virtual void SetZ(double z);
  virtual void AddZ(double dz);
  // One above the highest z of the object's layer; 0 when unregistered.
  virtual int BringToFront();
  virtual void Show();
  virtual void Hide();
  virtual void SetAlpha(double a);
  virtual void SetAngle(double deg);
  virtual void RotateBy(double deg);
  // Turns the position about (cx, cy), then the object itself.
  virtual void RotateAround(double cx, double cy, double deg);
  virtual void Scale(double sx, double sy);
  // New size; children linked with LINK_SCALE are scaled along.
  virtual void Resize(double w, double h);
  virtual void SetClipRect(int left, int top, int right, int bottom);
  virtual void SetVisible(bool visible);
  virtual void SetGeometry(const ObjectGeometry* g);
  virtual void SetOwner(SceneObject* owner);
  // Links a child (it leaves its old parent); the number of children, or 0
  // when child is null, this object, or already linked (its flags replaced).
  virtual int AddChild(SceneObject* child, uint32_t linkFlags);
  virtual uint32_t GetChildLink(int id);
  virtual void SetChildLink(int id, uint32_t linkFlags);
  virtual void RemoveChild(int id);
  virtual int HasChild(int id);
  virtual int HasDescendant(int id);
  virtual void RemoveAllChildren();
  virtual void ClearParent() { parent_ = nullptr; }
  virtual void SetParent(SceneObject* parent);
  virtual void BroadcastEvent(const EventRecord* rec);
  virtual void SetName(const char* name);
  virtual void EnableInput(bool on);
  virtual void SetDraggable(bool on);
  virtual void SetFocusable(bool on);
  virtual void SetFlags(uint32_t flags) { g_.flags = flags; }
  virtual void AddFlags(uint32_t flags) { g_.flags |= flags; }
  virtual void ClearFlags(uint32_t flags) { g_.flags &= ~flags; }
  virtual void SetLayer(uint32_t layer);
  virtual void SetTopMost();
  // Tells ObjectModule that the object changed (only when registered).
  virtual void Update();
  virtual int OnEvent(const EventRecord* rec);
  virtual SceneObject* GetOwner() { return owner_; }
  virtual ObjectGeometry* GetGeometry(ObjectGeometry* out);
  virtual int GetId() { return id_; }
  virtual SceneObject* GetParent() { return parent_; }
  virtual int GetReserved() { return 0; }
  // The point, in view coordinates, is on the object.
  virtual int HitTest(int px, int py);
  virtual int IsShown() { return g_.shown; }
  virtual int IsVisible() { return (g_.flags & OBJ_INVISIBLE) == 0; }
  virtual int IsInputEnabled() { return (g_.flags & OBJ_INPUT) != 0; }
  virtual int IsMouseTransparent() { return (g_.flags & OBJ_MOUSE_TRANSPARENT) != 0; }
  virtual int ContainsFocus();
  virtual int IsFocusable() { return (g_.flags & OBJ_FOCUSABLE) != 0; }
  virtual double GetX() { return g_.x; }
  virtual double GetY() { return g_.y; }
  virtual double GetZ() { return g_.z; }
  virtual double GetZAbove() { return g_.z + 0.0000001; }
  virtual double GetWidth() { return g_.width; }
  virtual double GetHeight() { return g_.height; }
  virtual double GetAlpha() { return g_.alpha; }
  virtual double GetAngle() { return g_.angle; }
  virtual ViewRect* GetClipRect(ViewRect* out);
  virtual uint32_t GetFlags() { return g_.flags; }
  virtual uint32_t GetLayer() { return g_.layer; }
  virtual double GetLeft() { return g_.x - g_.width / 2; }
  virtual double GetRight() { return g_.x + g_.width / 2; }
  virtual double GetTop() { return g_.y - g_.height / 2; }
  virtual double GetBottom() { return g_.y + g_.height / 2; }
  // Only objects that give an image are drawn.
  virtual ImageRef* GetImageRef() { return nullptr; }
  virtual void OnOwnerSet(SceneObject* /*owned*/) {}

  // Delivers now; the target's OnEvent result, 0 when unregistered, for a
  // zero target or code, or when no object has the target id.
  int SendEvent(const EventRecord* rec);
  // Delivers at ObjectModule's next run; 1, or 0 as for SendEvent.
  int PostEvent(const EventRecord* rec);
  void AddSubscription(int code, const EventRecord* rec);
  void Subscribe(int code, int target, int emittedCode, std::intptr_t param1, std::intptr_t param2);
  void SubscribeSelf(int code);
  void Unsubscribe(int code);
  const EventRecord* FindSubscription(int code) const;
  // The first subscription for code at a list position not below *index;
  // *index becomes that position + 1. Null when there is none.
  const EventRecord* NextSubscription(int code, int* index) const;
  const char* GetName() const { return name_.empty() ? nullptr : name_.c_str(); }
  bool IsRegistered() const { return objectModule_ != nullptr && id_ != 0; }
  GameCore* GetCore() const { return core_; }
  Module* GetObjectModule() const { return objectModule_; }

  const std::vector<ChildLink>& Children() const { return children_; }
  const std::vector<Subscription>& Subscriptions() const { return subscriptions_; }

 private:
  // Unlinks this exact child (children of unregistered parents may share id 0).
  bool UnlinkChild(SceneObject* child);
  ChildLink* FindLink(SceneObject* child);

  GameCore* core_ = nullptr;
  Module* objectModule_ = nullptr;
  ObjectGeometry g_;
  int32_t id_ = 0;
  SceneObject* parent_ = nullptr;  // not owned
  SceneObject* owner_ = nullptr;   // not owned; only informs
  std::vector<ChildLink> children_;
  std::vector<Subscription> subscriptions_;
  std::string name_;
};
