// CUIObject: the base of every control. A control owns no pixels: it binds
// one scene object as its body (a sprite or a canvas), links it as a child,
// lets it take the mouse, and answers geometry, flag, child and input
// questions from the body, while its own moves, sizes and show or hide reach
// the body through the child link.
#pragma once

#include <cstdint>

#include "engine/game_object.h"

class CUIObject : public GameObject {
 public:
  CUIObject() = default;
  ~CUIObject() override = default;

  int GetObjectType() override { return OBJECT_UI; }

  // Unlinks an earlier body (it stays registered), links this one with
  // link | LINK_SUBSCRIPTIONS and makes the control itself transparent to
  // the mouse so that the body is hit.
  virtual void SetBody(SceneObject* body, uint32_t link);
  // Switches input (the body's when bound) and hands EVENT_ENABLED or
  // EVENT_DISABLED straight to the control's own handler.
  virtual void Enable(int on);
  // The body, or the control itself without one.
  virtual SceneObject* GetBody() { return body_ != nullptr ? body_ : this; }
  // Hooks that no control uses; they stay empty and overridable.
  virtual void ReservedHook1(int) {}
  virtual void ReservedHook2() {}

  // The forwarding set.
  int AddChild(SceneObject* child, uint32_t linkFlags) override;
  uint32_t GetChildLink(int id) override;
  void SetChildLink(int id, uint32_t linkFlags) override;
  void RemoveChild(int id) override;
  void RemoveAllChildren() override;
  void EnableInput(bool on) override;
  void SetDraggable(bool on) override;
  void SetFlags(uint32_t flags) override;
  void AddFlags(uint32_t flags) override;
  void ClearFlags(uint32_t flags) override;
  void SetLayer(uint32_t layer) override;
  void SetTopMost() override;
  int HitTest(int px, int py) override;
  int IsShown() override;
  int IsInputEnabled() override;
  int ContainsFocus() override;
  double GetX() override;
  double GetY() override;
  double GetZ() override;
  double GetZAbove() override;
  double GetWidth() override;
  double GetHeight() override;
  double GetAlpha() override;
  double GetAngle() override;
  ViewRect* GetClipRect(ViewRect* out) override;
  uint32_t GetFlags() override;
  uint32_t GetLayer() override;
  double GetLeft() override;
  double GetTop() override;
  double GetRight() override;
  double GetBottom() override;

 protected:
  // Sends a cursor request to the cursor object, or sets the system cursor
  // when there is none (hand: true).
  void RequestCursor(bool hand);
  // The body is bound and hangs under every bit of mask.
  bool LinkedWith(uint32_t mask);

 private:
  SceneObject* body_ = nullptr;  // not owned: registered and linked as a child
};
