/*
 * Makes a control and its body act as one object by forwarding calls in two ways. Children, flags,
 * layer and input settings go to the body whenever one is bound. Geometry, alpha, clipping and
 * visibility are read from the body only if its child link carries the matching bits, since
 * otherwise the two may differ. Calls qualified with SceneObject:: bypass this forwarding and
 * reach the control's own state, which SetBody relies on to link the body itself.
 */
#include "ui/ui_object.h"

#include "engine/input_module_events.h"
#include "platform/window.h"
#include "ui/ui_events.h"

void CUIObject::SetBody(SceneObject* body, uint32_t link) {
  if (body_ != nullptr) {
    // The body hangs in the control's own list; the overridden RemoveChild would ask the body to
    // remove itself.
    SceneObject::RemoveChild(body_->GetId());
    body_ = nullptr;
  }
  // No body is remembered yet, so the link lands in the control's own list.
  SceneObject::AddChild(body, link | LINK_SUBSCRIPTIONS);
  // Must land on the control: on the body, the flag would let the mouse pass through the very
  // object meant to be hit.
  SceneObject::AddFlags(OBJ_MOUSE_TRANSPARENT);
  // From here on the overrides forward to the new body.
  body_ = body;
  Update();
}

void CUIObject::Enable(int on) {
  // Input is switched before the handler runs, so a handler that asks IsInputEnabled gets the new
  // state.
  EnableInput(on != 0);
  Update();
  EventRecord e;
  MakeEventRecord(&e, GetId(), on ? EVENT_ENABLED : EVENT_DISABLED, 0, 0);
  OnEvent(&e);
}

bool CUIObject::LinkedWith(uint32_t mask) {
  // Every bit of the mask must be present: a link with LINK_MOVE alone fails a mask of LINK_SIZE |
  // LINK_MOVE.
  return body_ != nullptr && (SceneObject::GetChildLink(body_->GetId()) & mask) == mask;
}

void CUIObject::RequestCursor(bool hand) {
  // Looked up at each request, so the cursor object may be added or removed while controls exist.
  if (SceneObject* cursor = FindObjectByName(CursorObject::kName)) {
    EventRecord e;
    MakeEventRecord(&e, cursor->GetId(), hand ? EVENT_CURSOR_HAND : EVENT_CURSOR_ARROW, 0, 0);
    SendEvent(&e);
    return;
  }
  SetCursor(platform::GetSystemCursor(hand ? platform::SystemCursor::Hand : platform::SystemCursor::Arrow));
}

int CUIObject::AddChild(SceneObject* child, uint32_t linkFlags) {
  return body_ != nullptr ? body_->AddChild(child, linkFlags) : SceneObject::AddChild(child, linkFlags);
}

uint32_t CUIObject::GetChildLink(int id) {
  // The body's children come first; the control's own list still holds the body itself and any
  // child added before the body was bound.
  if (body_ != nullptr && body_->HasChild(id)) return body_->GetChildLink(id);
  return SceneObject::GetChildLink(id);
}

void CUIObject::SetChildLink(int id, uint32_t linkFlags) {
  if (body_ != nullptr) body_->SetChildLink(id, linkFlags);
  else SceneObject::SetChildLink(id, linkFlags);
}

void CUIObject::RemoveChild(int id) {
  // Reaches only the body's children, so the body cannot be unlinked this way; SetBody does that
  // when it replaces it.
  if (body_ != nullptr) body_->RemoveChild(id);
  else SceneObject::RemoveChild(id);
}

void CUIObject::RemoveAllChildren() {
  // The body itself stays linked, as it is not among its own children.
  if (body_ != nullptr) body_->RemoveAllChildren();
  else SceneObject::RemoveAllChildren();
}

void CUIObject::EnableInput(bool on) {
  if (body_ != nullptr) body_->EnableInput(on);
  else SceneObject::EnableInput(on);
}

void CUIObject::SetDraggable(bool on) {
  if (body_ != nullptr) body_->SetDraggable(on);
  else SceneObject::SetDraggable(on);
}

void CUIObject::SetFlags(uint32_t flags) {
  // Replaces the body's flags; the control's own mouse transparency, set in SetBody, is not
  // touched.
  if (body_ != nullptr) body_->SetFlags(flags);
  else SceneObject::SetFlags(flags);
}

void CUIObject::AddFlags(uint32_t flags) {
  if (body_ != nullptr) body_->AddFlags(flags);
  else SceneObject::AddFlags(flags);
}

void CUIObject::ClearFlags(uint32_t flags) {
  if (body_ != nullptr) body_->ClearFlags(flags);
  else SceneObject::ClearFlags(flags);
}

void CUIObject::SetLayer(uint32_t layer) {
  if (body_ != nullptr) body_->SetLayer(layer);
  else SceneObject::SetLayer(layer);
}

void CUIObject::SetTopMost() {
  if (body_ != nullptr) body_->SetTopMost();
  else SceneObject::SetTopMost();
}

int CUIObject::HitTest(int px, int py) {
  // The body's area stands for the control only if it follows both position and size.
  return LinkedWith(LINK_SIZE | LINK_MOVE) ? body_->HitTest(px, py) : SceneObject::HitTest(px, py);
}

int CUIObject::IsShown() {
  // Both bits are needed: a body that follows just one of the two could be visible while the
  // control is hidden, or the reverse.
  return LinkedWith(LINK_SHOW | LINK_HIDE) ? body_->IsShown() : SceneObject::IsShown();
}

int CUIObject::IsInputEnabled() {
  // Asks the same object that EnableInput sets, whatever the link bits are.
  return body_ != nullptr ? body_->IsInputEnabled() : SceneObject::IsInputEnabled();
}

int CUIObject::ContainsFocus() {
  return body_ != nullptr ? body_->ContainsFocus() : SceneObject::ContainsFocus();
}

// Each getter tests the bit for its own quantity, so a body linked with LINK_MOVE alone supplies x
// and y while the width still comes from the control.
double CUIObject::GetX() { return LinkedWith(LINK_MOVE) ? body_->GetX() : SceneObject::GetX(); }
double CUIObject::GetY() { return LinkedWith(LINK_MOVE) ? body_->GetY() : SceneObject::GetY(); }
double CUIObject::GetZ() { return LinkedWith(LINK_Z) ? body_->GetZ() : SceneObject::GetZ(); }
double CUIObject::GetZAbove() { return LinkedWith(LINK_Z) ? body_->GetZAbove() : SceneObject::GetZAbove(); }
double CUIObject::GetWidth() { return LinkedWith(LINK_SIZE) ? body_->GetWidth() : SceneObject::GetWidth(); }
double CUIObject::GetHeight() { return LinkedWith(LINK_SIZE) ? body_->GetHeight() : SceneObject::GetHeight(); }
double CUIObject::GetAlpha() { return LinkedWith(LINK_ALPHA) ? body_->GetAlpha() : SceneObject::GetAlpha(); }
double CUIObject::GetAngle() { return LinkedWith(LINK_ROTATE) ? body_->GetAngle() : SceneObject::GetAngle(); }

ViewRect* CUIObject::GetClipRect(ViewRect* out) {
  return LinkedWith(LINK_CLIP) ? body_->GetClipRect(out) : SceneObject::GetClipRect(out);
}

// Flags and layer are read where SetFlags and SetLayer write them, so no link bit is tested.
uint32_t CUIObject::GetFlags() { return body_ != nullptr ? body_->GetFlags() : SceneObject::GetFlags(); }
uint32_t CUIObject::GetLayer() { return body_ != nullptr ? body_->GetLayer() : SceneObject::GetLayer(); }

double CUIObject::GetLeft() {
  return LinkedWith(LINK_SCALE | LINK_MOVE) ? body_->GetLeft() : SceneObject::GetLeft();
}
double CUIObject::GetTop() {
  return LinkedWith(LINK_SCALE | LINK_MOVE) ? body_->GetTop() : SceneObject::GetTop();
}
double CUIObject::GetRight() {
  // This edge depends on position and size together: a centre at 100 and a width of 40 put it at
  // 120, so both must follow.
  return LinkedWith(LINK_SIZE | LINK_MOVE) ? body_->GetRight() : SceneObject::GetRight();
}
double CUIObject::GetBottom() {
  return LinkedWith(LINK_SIZE | LINK_MOVE) ? body_->GetBottom() : SceneObject::GetBottom();
}
