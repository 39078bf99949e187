/*
 * Applies each change of geometry, visibility or input state to the object itself, then passes it
 * to those children whose link flags ask for it. Absolute calls such as MoveTo, SetZ and SetAngle
 * are turned into relative ones, so children receive the same difference. A link has two halves,
 * the entry in the parent's children_ and the child's parent_, which AddChild and the removal
 * methods change together. Messages to the object module go out only once Attach has supplied a
 * module and a non-zero id; before that the object still keeps its own state and children.
 */
#include "engine/scene_object.h"

#include <cmath>
#include <cstdlib>

#include "engine/game_core.h"
#include "engine/image_ref.h"
#include "engine/input_module_events.h"
#include "engine/object_module.h"

namespace {

// ObjectModule messages that scene objects hand it by a direct call.
constexpr int kMsgRemoveObject = 1015;
constexpr int kMsgSendEvent = 1017;
constexpr int kMsgPostEvent = 1018;
constexpr int kMsgUpdateObject = 1021;

}  // namespace

// The parent is told first, through its UnlinkChild, so its list does not keep a pointer to a
// destroyed object. Virtual calls on this object run SceneObject's own versions here, since the
// derived part is already gone.
SceneObject::~SceneObject() {
  subscriptions_.clear();
  name_.clear();
  SetParent(nullptr);
  // Unlink every child first, so that a removed child never reaches back.
  std::vector<ChildLink> links;
  links.swap(children_);
  for (const ChildLink& link : links) {
    SceneObject* child = link.child;
    child->ClearParent();
    if ((link.flags & LINK_REMOVE_WITH_PARENT) && IsRegistered())
      objectModule_->OnMessage(kMsgRemoveObject, reinterpret_cast<std::intptr_t>(child), 0);
  }
}

void SceneObject::Attach(GameCore* core, int id) {
  core_ = core;
  objectModule_ = core != nullptr ? core->GetModule(MODULE_OBJECT) : nullptr;
  id_ = id;
}

// The module registered as MODULE_OBJECT, when it is an ObjectModule.
static ObjectModule* Objects(Module* m) { return dynamic_cast<ObjectModule*>(m); }

int SceneObject::AddObject(SceneObject* obj) {
  ObjectModule* objects = IsRegistered() ? Objects(objectModule_) : nullptr;
  return objects != nullptr && obj != nullptr ? objects->AddObject(obj, this) : 0;
}

// Goes through MoveBy so that linked children shift by the same distance: a move from x 10 to 25
// takes a child at 40 to 55.
void SceneObject::MoveTo(double x, double y) { MoveBy(x - g_.x, y - g_.y); }

void SceneObject::MoveBy(double dx, double dy) {
  g_.x += dx;
  g_.y += dy;
  if ((g_.flags & OBJ_CLIP_MOVES) && (g_.flags & OBJ_CLIP)) {
    g_.clip.left = static_cast<int32_t>(g_.clip.left + dx);
    g_.clip.right = static_cast<int32_t>(g_.clip.right + dx);
    g_.clip.top = static_cast<int32_t>(g_.clip.top + dy);
    g_.clip.bottom = static_cast<int32_t>(g_.clip.bottom + dy);
  }
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].flags & LINK_MOVE) children_[i].child->MoveBy(dx, dy);
}

void SceneObject::SetSize(double w, double h) {
  g_.width = w;
  g_.height = h;
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].flags & LINK_SIZE) children_[i].child->SetSize(w, h);
}

void SceneObject::SetZ(double z) { AddZ(z - g_.z); }

void SceneObject::AddZ(double dz) {
  g_.z += dz;
  if (g_.z > OBJECT_MAX_Z) g_.z = OBJECT_MAX_Z;
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].flags & LINK_Z) children_[i].child->AddZ(dz);
}

int SceneObject::BringToFront() {
  ObjectModule* objects = IsRegistered() ? Objects(objectModule_) : nullptr;
  if (objects == nullptr) return 0;
  SetZ(objects->GetMaxZ(g_.layer) + 1);
  return 1;
}

void SceneObject::Show() {
  g_.shown = 1;
  for (size_t i = 0; i < children_.size(); ++i) {
    ChildLink& link = children_[i];
    if (link.flags & LINK_SHOW) {
      link.child->Show();
    } else if ((link.flags & LINK_HIDE_WITH_PARENT) && (link.flags & LINK_HIDDEN_BY_PARENT)) {
      // The mark is cleared before the call, because an override of Show that changes children_
      // could leave link dangling.
      link.flags &= ~static_cast<uint32_t>(LINK_HIDDEN_BY_PARENT);
      link.child->Show();
    }
  }
}

// LINK_HIDE hides the child without remembering its state. LINK_HIDE_WITH_PARENT marks just the
// children that were shown, so after Hide and Show a child that was hidden beforehand stays
// hidden.
void SceneObject::Hide() {
  g_.shown = 0;
  for (size_t i = 0; i < children_.size(); ++i) {
    ChildLink& link = children_[i];
    if (link.flags & LINK_HIDE) {
      link.child->Hide();
    } else if ((link.flags & LINK_HIDE_WITH_PARENT) && link.child->IsShown()) {
      link.flags |= LINK_HIDDEN_BY_PARENT;
      link.child->Hide();
    }
  }
}

void SceneObject::SetAlpha(double a) {
  g_.alpha = a;
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].flags & LINK_ALPHA) children_[i].child->SetAlpha(a);
}

void SceneObject::SetAngle(double deg) { RotateBy(deg - g_.angle); }

// Linked children orbit this object's centre as well as turning themselves. The angle is not
// wrapped: 350 plus 20 is kept as 370.
void SceneObject::RotateBy(double deg) {
  g_.angle += deg;
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].flags & LINK_ROTATE) children_[i].child->RotateAround(g_.x, g_.y, deg);
}

void SceneObject::RotateAround(double cx, double cy, double deg) {
  double nx = g_.x, ny = g_.y;
  if (deg != 0) {
    const double r = deg * kEngineDegToRad;
    const double c = std::cos(r), s = std::sin(r);
    // View y grows downwards, so du is flipped to make positive degrees turn counter-clockwise.
    // Turning (10, 0) about (0, 0) by 90 degrees gives dx 10 and du 0 and ends at about (0, -10),
    // above the centre.
    const double dx = g_.x - cx, du = cy - g_.y;  // upward positive
    nx = cx + c * dx - s * du;
    ny = cy - (c * du + s * dx);
  }
  // Moving first lets RotateBy turn the children about the new centre rather than the old one.
  MoveTo(nx, ny);
  RotateBy(deg);
}

void SceneObject::Scale(double sx, double sy) {
  g_.width *= sx;
  g_.height *= sy;
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].flags & LINK_SCALE) children_[i].child->Scale(sx, sy);
}

void SceneObject::Resize(double w, double h) {
  // The negated test also catches NaN, which fails the comparison and becomes 0.
  if (!(w >= 0)) w = 0;
  if (!(h >= 0)) h = 0;
  const bool sized = g_.width != 0 && g_.height != 0;
  for (size_t i = 0; i < children_.size(); ++i) {
    if (!(children_[i].flags & LINK_SCALE)) continue;
    // The ratio needs the old size, so g_ is written after the loop. Going from 100x50 to 200x25
    // scales a 30x20 child by 2 and 0.5 to 60x10. With an old side of 0 there is no ratio, and
    // children take the new size itself.
    if (sized) children_[i].child->Scale(w / g_.width, h / g_.height);
    else children_[i].child->Resize(w, h);
  }
  g_.width = w;
  g_.height = h;
}

void SceneObject::SetClipRect(int left, int top, int right, int bottom) {
  g_.clip = {left, top, right, bottom};
  AddFlags(OBJ_CLIP);
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].flags & LINK_CLIP) children_[i].child->SetClipRect(left, top, right, bottom);
}

void SceneObject::SetVisible(bool visible) {
  if (visible) ClearFlags(OBJ_INVISIBLE);
  else AddFlags(OBJ_INVISIBLE);
  Update();
}

void SceneObject::SetGeometry(const ObjectGeometry* g) {
  if (g != nullptr) g_ = *g;
}

void SceneObject::SetOwner(SceneObject* owner) {
  owner_ = owner;
  if (owner != nullptr && owner != this) owner->OnOwnerSet(this);
}

ChildLink* SceneObject::FindLink(SceneObject* child) {
  for (ChildLink& link : children_)
    if (link.child == child) return &link;
  return nullptr;
}

int SceneObject::AddChild(SceneObject* child, uint32_t linkFlags) {
  if (child == nullptr || child == this) return 0;
  // An ancestor linked below its own descendant would make every propagation
  // (moves, updates, hides, the destructor) run round the loop for ever.
  for (const SceneObject* up = parent_; up != nullptr; up = up->parent_)
    if (up == child) return 0;
  // Matched by the object itself, not only by id: unregistered objects all
  // have id 0 and must still be linkable side by side.
  if (ChildLink* link = FindLink(child)) {
    link->flags = linkFlags;
    return 0;
  }
  // A different object whose id is already linked here is not added; the existing link takes the
  // new flags.
  if (IsRegistered() && child->GetId() != 0 && HasChild(child->GetId())) {
    SetChildLink(child->GetId(), linkFlags);
    return 0;
  }
  // Takes the child out of its old parent's list before it joins this one, so the old parent stops
  // propagating to it.
  child->SetParent(this);
  // SetLayer can change the layer and leave OBJ_TOPMOST set, so both are tested before the child
  // is raised.
  if ((g_.flags & OBJ_TOPMOST) && g_.layer == LAYER_TOPMOST) child->SetTopMost();
  children_.push_back({child, linkFlags});
  return static_cast<int>(children_.size());
}

uint32_t SceneObject::GetChildLink(int id) {
  for (const ChildLink& link : children_)
    if (link.child->GetId() == id) return link.flags;
  return 0;
}

void SceneObject::SetChildLink(int id, uint32_t linkFlags) {
  for (ChildLink& link : children_)
    if (link.child->GetId() == id) {
      link.flags = linkFlags;
      return;
    }
}

void SceneObject::RemoveChild(int id) {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].child->GetId() == id) {
      // Copied out first, because erase shifts the links and children_[i] would then be another
      // child or none.
      SceneObject* child = children_[i].child;
      children_.erase(children_.begin() + static_cast<ptrdiff_t>(i));
      child->ClearParent();
      return;
    }
  }
}

bool SceneObject::UnlinkChild(SceneObject* child) {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].child == child) {
      children_.erase(children_.begin() + static_cast<ptrdiff_t>(i));
      child->ClearParent();
      return true;
    }
  }
  return false;
}

int SceneObject::HasChild(int id) {
  for (const ChildLink& link : children_)
    if (link.child->GetId() == id) return 1;
  return 0;
}

int SceneObject::HasDescendant(int id) {
  if (GetId() == id) return 1;
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].child->HasDescendant(id)) return 1;
  return 0;
}

void SceneObject::RemoveAllChildren() {
  std::vector<ChildLink> links;
  // children_ is already empty when ClearParent runs, so an override that edits the list cannot
  // disturb the loop.
  links.swap(children_);
  for (const ChildLink& link : links) link.child->ClearParent();
}

void SceneObject::SetParent(SceneObject* parent) {
  // The old parent forgets this very object (ids of unregistered objects are 0).
  if (parent_ != nullptr && !parent_->UnlinkChild(this)) parent_->RemoveChild(id_);
  // Sets just the upward half of the link; AddChild adds the entry to the parent's children_.
  parent_ = parent;
}

void SceneObject::BroadcastEvent(const EventRecord* rec) {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].flags & LINK_BROADCAST) children_[i].child->OnEvent(rec);
}

void SceneObject::SetName(const char* name) {
  if (name == nullptr || *name == 0) return;
  name_ = name;
}

void SceneObject::EnableInput(bool on) {
  if (on) g_.flags |= OBJ_INPUT;
  else g_.flags &= ~static_cast<uint32_t>(OBJ_INPUT);
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].flags & LINK_INPUT) children_[i].child->EnableInput(on);
}

void SceneObject::SetDraggable(bool on) {
  // The drag is to come back to this object as EVENT_DRAG_MOVE, which OnEvent turns into a move.
  // The target is the id at this moment; before registration that is 0, which SendEvent and
  // PostEvent refuse.
  if (on) Subscribe(EVENT_DRAG, GetId(), EVENT_DRAG_MOVE, 0, 0);
  else Unsubscribe(EVENT_DRAG);
}

void SceneObject::SetFocusable(bool on) {
  if (on) g_.flags |= OBJ_FOCUSABLE;
  else g_.flags &= ~static_cast<uint32_t>(OBJ_FOCUSABLE);
}

void SceneObject::SetLayer(uint32_t layer) { g_.layer = layer > LAYER_MAX ? LAYER_MAX : layer; }

// Reaches the whole subtree, whatever the link flags say.
void SceneObject::SetTopMost() {
  g_.layer = LAYER_TOPMOST;
  g_.flags |= OBJ_TOPMOST;
  for (size_t i = 0; i < children_.size(); ++i) children_[i].child->SetTopMost();
}

void SceneObject::Update() {
  if (IsRegistered()) objectModule_->OnMessage(kMsgUpdateObject, reinterpret_cast<std::intptr_t>(this), 0);
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].flags & LINK_UPDATE) children_[i].child->Update();
}

int SceneObject::OnEvent(const EventRecord* rec) {
  if (rec == nullptr) return 1;
  switch (rec->code) {
    case EVENT_DRAG:
    case EVENT_DRAG_MOVE:
      if (rec->param2 != 0) {
        const auto* mouse = reinterpret_cast<const MouseState*>(rec->param2);
        MoveBy(static_cast<double>(mouse->dx), static_cast<double>(mouse->dy));
        Update();
      }
      break;
    case EVENT_SHOW:
      Show();
      Update();
      break;
    case EVENT_HIDE:
      Hide();
      Update();
      break;
    // The event hands over ownership of param1: the sender must not use or free the block
    // afterwards, nor deliver the event twice.
    case EVENT_RELEASE_DATA:
    case EVENT_RELEASE_DATA2:
      // Blocks handed over for release come from std::malloc.
      std::free(reinterpret_cast<void*>(rec->param1));
      break;
    default:
      break;
  }
  return 1;
}

ObjectGeometry* SceneObject::GetGeometry(ObjectGeometry* out) {
  if (out != nullptr) *out = g_;
  return out;
}

int SceneObject::HitTest(int px, int py) {
  // The clip rectangle does not turn with the object, so it is tested with the point as given,
  // before any un-rotation.
  if ((g_.flags & OBJ_CLIP) && !g_.clip.Contains(px, py)) return 0;
  // Un-rotates the point about the centre pixel, the one the object is drawn about.
  const auto unrotate = [&](double* u, double* v) {
    const ViewPoint p = RotatePoint(px, py, FloorToPixel(g_.x), FloorToPixel(g_.y), g_.angle, false);
    *u = p.x;
    *v = p.y;
  };
  const ViewRect bounds = GetObjectBounds(g_);
  if (g_.flags & OBJ_PIXEL_HIT) {
    ImageRef* image = GetImageRef();
    if (image == nullptr) return 0;
    if (g_.angle == 0 && !bounds.Contains(px, py)) return 0;
    double u, v;
    unrotate(&u, &v);
    // Converts to image pixels counted from the top left corner. With width 10 and x 50, u 45
    // gives 0.5, pixel 0, and u 54 gives 9.5, pixel 9.
    const int lx = static_cast<int>((g_.width + 1) * 0.5 + (u - g_.x));
    const int ly = static_cast<int>((g_.height + 1) * 0.5 + (v - g_.y));
    return image->HitTestPixel(lx, ly);
  }
  if (g_.angle == 0) return bounds.Contains(px, py) ? 1 : 0;
  double u, v;
  unrotate(&u, &v);
  const double lx = (g_.width + 1) * 0.5 + (u - g_.x);
  const double ly = (g_.height + 1) * 0.5 + (v - g_.y);
  return (lx >= 0 && lx < g_.width && ly >= 0 && ly <= g_.height) ? 1 : 0;
}

int SceneObject::ContainsFocus() {
  if (g_.flags & OBJ_FOCUSED) return 1;
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].child->ContainsFocus()) return 1;
  return 0;
}

ViewRect* SceneObject::GetClipRect(ViewRect* out) {
  if (out != nullptr) *out = g_.clip;
  return out;
}

int SceneObject::SendEvent(const EventRecord* rec) {
  if (!IsRegistered() || rec == nullptr || rec->target == 0 || rec->code == 0) return 0;
  return objectModule_->OnMessage(kMsgSendEvent, reinterpret_cast<std::intptr_t>(rec), 0);
}

// 1 means the event was handed to the module, not that a target exists or has handled it.
int SceneObject::PostEvent(const EventRecord* rec) {
  if (!IsRegistered() || rec == nullptr || rec->target == 0 || rec->code == 0) return 0;
  objectModule_->OnMessage(kMsgPostEvent, reinterpret_cast<std::intptr_t>(rec), 0);
  return 1;
}

// A repeat with the same code, target and emitted code is dropped, so the first record's
// parameters stay in force.
void SceneObject::AddSubscription(int code, const EventRecord* rec) {
  if (rec == nullptr) return;
  for (const Subscription& s : subscriptions_)
    if (s.code == code && s.record.target == rec->target && s.record.code == rec->code) return;
  subscriptions_.push_back({code, *rec});
  // Input codes also switch input on and report the change through Update. Linked children get the
  // same record, so their events name the same target; AddChild does not copy it to children
  // linked later.
  if (IsInputEvent(code)) {
    EnableInput(true);
    Update();
    for (size_t i = 0; i < children_.size(); ++i)
      if (children_[i].flags & LINK_SUBSCRIPTIONS) children_[i].child->AddSubscription(code, rec);
  }
}

void SceneObject::Subscribe(int code, int target, int emittedCode, std::intptr_t param1, std::intptr_t param2) {
  EventRecord rec;
  MakeEventRecord(&rec, target, emittedCode, param1, param2);
  AddSubscription(code, &rec);
}

void SceneObject::SubscribeSelf(int code) { Subscribe(code, GetId(), code, 0, 0); }

// Removes each subscription for the code, whatever its target, and leaves OBJ_INPUT and the
// children's copies alone.
void SceneObject::Unsubscribe(int code) {
  std::erase_if(subscriptions_, [code](const Subscription& s) { return s.code == code; });
}

// The pointer goes into subscriptions_ and holds until that list next changes.
const EventRecord* SceneObject::FindSubscription(int code) const {
  for (const Subscription& s : subscriptions_)
    if (s.code == code) return &s.record;
  return nullptr;
}

// Lets a caller walk the matches in a loop. With codes 5, 7, 5 and *index 0, asking for 5 returns
// position 0 and sets 1, then position 2 and sets 3, then null with *index left at 3. A negative
// *index starts at 0.
const EventRecord* SceneObject::NextSubscription(int code, int* index) const {
  if (index == nullptr) return nullptr;
  for (size_t i = *index < 0 ? 0 : static_cast<size_t>(*index); i < subscriptions_.size(); ++i) {
    if (subscriptions_[i].code == code) {
      *index = static_cast<int>(i) + 1;
      return &subscriptions_[i].record;
    }
  }
  return nullptr;
}
