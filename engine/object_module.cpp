/*
 * Owns the scene's objects and turns their changes into packets for the paint module. Run drains
 * the messages, runs the timed actions and then renders, so what a message or an action changes
 * can be painted in the same pass. A registered object has one ObjectEntry, found by id or by
 * pointer, whose snapshot is the geometry last accounted for; UpdateObject compares it with the
 * current geometry to mark dirty rectangles and to place the entry in the draw list again. Events,
 * draw items, groups and actions live in pools that Init makes and Release drops.
 */
#include "engine/object_module.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "engine/engine_log.h"
#include "engine/game_core.h"
#include "engine/canvas_object.h"
#include "engine/image_ref.h"
#include "engine/scene_object.h"
#include "engine/sprite_object.h"
#include "platform/window.h"

namespace {

// The input module takes its records back with this message.
constexpr int kMsgFreeInputEvent = 1043;

// Every Init of any object module takes the next value.
std::atomic<std::intptr_t> g_poolGeneration{0};

// An empty overlap comes back as the zero rectangle, so two misses compare equal.
ViewRect Intersect(const ViewRect& a, const ViewRect& b) {
  ViewRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
  if (r.Empty()) return ViewRect{};
  return r;
}

ViewRect Union(const ViewRect& a, const ViewRect& b) {
  return ViewRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom)};
}

ObjectGeometry CurrentGeometry(SceneObject* obj) {
  ObjectGeometry g;
  obj->GetGeometry(&g);
  return g;
}

}  // namespace

// The object lock with its held-count, for one scope.
class ObjectModule::ObjectLock {
 public:
  // The lock is taken again while held: AddObject holds it around AddDirtyRect and InsertDrawItem,
  // which lock for themselves. LockObjects therefore has to allow nesting on one thread.
  explicit ObjectLock(ObjectModule* m) : m_(m) { m_->LockObjects(); }
  ~ObjectLock() { m_->UnlockObjects(); }
  ObjectLock(const ObjectLock&) = delete;
  ObjectLock& operator=(const ObjectLock&) = delete;

 private:
  ObjectModule* m_;
};

ObjectModule::ObjectModule() { font_.Create(); }

ObjectModule::~ObjectModule() {
  // A module deleted without Release still owns its objects.
  if (registryHead_ != nullptr) {
    // With the action list empty, CancelObjectActions inside RemoveObject has no record to look
    // at, so no owner is read while the objects are being deleted.
    actionHead_ = actionTail_ = nullptr;
    openGroup_ = nullptr;
    liveGroups_ = nullptr;
    RemoveAll();
  }
  font_.Destroy();
}

bool ObjectModule::Init() {
  eventPool_ = std::make_unique<BlockPool>(static_cast<uint32_t>(sizeof(EventRecord)), kPoolBlocks);
  itemPool_ = std::make_unique<BlockPool>(static_cast<uint32_t>(sizeof(DrawItem)), kPoolBlocks);
  groupPool_ = std::make_unique<BlockPool>(static_cast<uint32_t>(sizeof(ActionGroup)), kPoolBlocks);
  actionPool_ = std::make_unique<BlockPool>(static_cast<uint32_t>(sizeof(ActionRecord)), kPoolBlocks);
  // Posted events carry this number. One posted under generation 1 and delivered after a Release
  // and a new Init, when the generation is 2, is dropped by OnMessage instead of being read from a
  // pool that is gone.
  poolGeneration_ = ++g_poolGeneration;
  return true;
}

bool ObjectModule::Release() {
  for (auto* pool : {eventPool_.get(), itemPool_.get(), groupPool_.get(), actionPool_.get()})
    if (pool != nullptr) pool->Reset();
  eventPool_.reset();
  itemPool_.reset();
  groupPool_.reset();
  actionPool_.reset();
  poolGeneration_ = 0;
  // The records went with their pools.
  actionHead_ = actionTail_ = nullptr;
  openGroup_ = nullptr;
  liveGroups_ = nullptr;
  RemoveAll();
  return true;
}

void ObjectModule::RemoveAll() {
  // No destructor may reach for an object that is already gone.
  for (ObjectEntry* e = registryHead_; e != nullptr; e = e->next) e->object->RemoveAllChildren();
  while (registryHead_ != nullptr) {
    ObjectEntry* head = registryHead_;
    RemoveObject(head->object->GetId());
    if (registryHead_ == head) {  // an id the map does not know: take it out by hand
      registryHead_ = head->next;
      if (registryHead_ != nullptr) registryHead_->prev = nullptr;
      else registryTail_ = nullptr;
      --objectCount_;
      DestroyEntry(head);
    }
  }
  idMap_.clear();
  entries_.clear();
}

int ObjectModule::Run() {
  DrainMessages();
  RunActions();
  Render();
  return 1;
}

int ObjectModule::OnMessage(int message, std::intptr_t param1, std::intptr_t param2) {
  switch (message) {
    case MSG_REMOVE_OBJECT: {
      // Only a registered object: a removal posted twice, or for an object
      // already gone, must neither read it nor take another's id with it.
      if (ObjectEntry* entry = FindEntry(reinterpret_cast<SceneObject*>(param1)))
        RemoveObject(entry->object->GetId());
      return 0;
    }
    case MSG_DELIVER_POSTED_EVENT: {
      auto* rec = reinterpret_cast<EventRecord*>(param1);
      if (rec == nullptr || param2 != poolGeneration_ || eventPool_ == nullptr) return 1;
      // The block is given back before the handler runs, so a handler that releases the module
      // does not leave this code freeing into a pool that is gone.
      const EventRecord copy = *rec;
      eventPool_->Free(rec);
      DispatchEvent(&copy);
      return 1;
    }
    case MSG_SEND_EVENT:
      return DispatchEvent(reinterpret_cast<const EventRecord*>(param1));
    case MSG_POST_EVENT:
      PostEvent(reinterpret_cast<const EventRecord*>(param1));
      return 1;
    case MSG_DELIVER_AND_FREE: {
      auto* rec = reinterpret_cast<EventRecord*>(param1);
      if (rec == nullptr) return 0;
      DispatchEvent(rec);
      // A nonzero param2 is the sender's own release function; 0 means the record was made with
      // new, as the music module's events are.
      if (param2 != 0) reinterpret_cast<EventReleaseFn>(param2)(0, rec, 0);
      else delete rec;
      return 0;
    }
    case MSG_INPUT_EVENT:
      if (param1 == 0) return 0;
      DispatchEvent(reinterpret_cast<const EventRecord*>(param1));
      PostMessage(MODULE_INPUT, kMsgFreeInputEvent, param1, 0);
      return 0;
    case MSG_UPDATE_OBJECT:
      UpdateObject(reinterpret_cast<SceneObject*>(param1));
      return 0;
    case MSG_ADD_ACTION:
      AddAction(reinterpret_cast<ActionRecord*>(param1));
      return 0;
    case MSG_BEGIN_GROUP:
      BeginGroup(reinterpret_cast<ActionGroup*>(param1));
      return 0;
    case MSG_NEXT_GROUP:
      NextGroup(reinterpret_cast<ActionGroup*>(param1));
      return 0;
    case MSG_END_GROUP:
      EndGroup();
      return 0;
    case MSG_CANCEL_ACTION:
      CancelAction(static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(param1))));
      return 0;
    case MSG_CANCEL_GROUP:
      CancelGroup(reinterpret_cast<ActionGroup*>(param1));
      return 0;
    case MSG_CANCEL_OBJECT_ACTIONS:
      CancelObjectActions(static_cast<int>(param1));
      return 0;
    case MSG_REDRAW_ALL:
      RedrawAll();
      return 0;
    default:
      return 0;
  }
}

// ---- Registry --------------------------------------------------------------

ViewRect ObjectModule::GetScreenRect(const ObjectGeometry& g) {
  const ViewRect bounds = GetObjectBounds(g);
  // A clip rectangle that misses the object gives the zero rectangle, which IsDrawable refuses and
  // AddDirtyRect drops.
  if (g.flags & OBJ_CLIP) return Intersect(bounds, g.clip);
  return bounds;
}

// The pointer is used as a key and not followed, so it may belong to an object that is already
// deleted.
ObjectEntry* ObjectModule::FindEntry(const SceneObject* obj) const {
  if (obj == nullptr) return nullptr;
  auto it = entries_.find(obj);
  return it == entries_.end() ? nullptr : it->second;
}

// Objects outside the view are kept out of the draw list, which is why a change of camera or view
// size has to rebuild it.
bool ObjectModule::IsDrawable(const ObjectGeometry& g) const {
  if (!g.shown || (g.flags & OBJ_INVISIBLE)) return false;
  return !Intersect(GetScreenRect(g), view_).Empty();
}

int ObjectModule::AddObject(SceneObject* obj, SceneObject* creator) {
  if (obj == nullptr || obj->IsRegistered()) return 0;
  auto* entry = new ObjectEntry();
  const int id = static_cast<int>(++idCounter_);
  obj->Attach(GetCore(), id);
  // Later objects start above earlier ones of the same layer: id 1 gets z -9999, id 2 gets -9998.
  // The value is set before the snapshot is taken, so that the snapshot holds it.
  obj->SetZ(id - 10000.0);
  entry->object = obj;
  obj->GetGeometry(&entry->snapshot);
  entry->prev = registryTail_;
  if (registryTail_ != nullptr) registryTail_->next = entry;
  else registryHead_ = entry;
  registryTail_ = entry;
  ++objectCount_;
  idMap_[id] = entry;
  entries_[obj] = entry;
  if (IsDrawable(entry->snapshot)) {
    ObjectLock lock(this);
    AddDirtyRect(GetScreenRect(entry->snapshot));
    InsertDrawItem(entry);
  }
  if (creator != nullptr && creator->GetOwner() != nullptr) obj->SetOwner(creator->GetOwner());
  return obj->OnCreate();
}

SceneObject* ObjectModule::CreateObject(SceneObject* creator) {
  auto* obj = new SceneObject();
  AddObject(obj, creator);
  return obj;
}

SpriteObject* ObjectModule::CreateSprite(const ImageInfo* image, SceneObject* creator) {
  auto* sprite = new SpriteObject();
  sprite->SetImage(image, true);
  AddObject(sprite, creator);
  return sprite;
}

CanvasObject* ObjectModule::CreateCanvas(int w, int h, uint32_t key, SceneObject* creator) {
  auto* canvas = new CanvasObject();
  canvas->Create(w, h, key, &font_);
  AddObject(canvas, creator);
  return canvas;
}

void ObjectModule::RemoveObject(int id) {
  // Done while the object still exists, because matching the actions reads their owner's id.
  CancelObjectActions(id);
  auto it = idMap_.find(id);
  if (it == idMap_.end()) return;
  ObjectEntry* entry = it->second;
  // The id leaves the map before the destructor runs, so a nested removal of the same id returns
  // without touching the entry.
  idMap_.erase(it);
  if (entry->prev != nullptr) entry->prev->next = entry->next;
  else registryHead_ = entry->next;
  if (entry->next != nullptr) entry->next->prev = entry->prev;
  else registryTail_ = entry->prev;
  --objectCount_;
  DestroyEntry(entry);
}

void ObjectModule::DestroyEntry(ObjectEntry* entry) {
  SceneObject* obj = entry->object;
  entries_.erase(obj);
  {
    ObjectLock lock(this);
    const ObjectGeometry g = CurrentGeometry(obj);
    if (g.shown && !(g.flags & OBJ_INVISIBLE) && obj->IsVisible()) AddDirtyRect(GetScreenRect(g));
    RemoveDrawItem(entry);
  }
  // The destructor removes the children linked for removal through this module.
  delete obj;
  delete entry;
}

void ObjectModule::UpdateObject(SceneObject* obj) {
  ObjectEntry* entry = FindEntry(obj);
  if (entry == nullptr) return;
  ObjectLock lock(this);
  const ObjectGeometry g = CurrentGeometry(obj);
  const ViewRect now = GetScreenRect(g);
  const ViewRect before = GetScreenRect(entry->snapshot);
  // The old area is redrawn whenever it is not the new one: a changed clip
  // rectangle moves the screen rectangle without moving the object.
  if (!IsSameGeometry(&g, &entry->snapshot) || !(before == now)) AddDirtyRect(before);
  // The new area is marked even when the geometry is unchanged, since the picture itself may
  // differ.
  AddDirtyRect(now);
  entry->snapshot = g;
  if (IsDrawable(g)) {
    // Taken out and inserted again, because a new layer or z may change its place in the order.
    if (entry->inDrawList) RemoveDrawItem(entry);
    InsertDrawItem(entry);
  } else if (entry->inDrawList) {
    RemoveDrawItem(entry);
  }
}

SceneObject* ObjectModule::GetObject(int id) {
  auto it = idMap_.find(id);
  return it == idMap_.end() ? nullptr : it->second->object;
}

int ObjectModule::FindFocusable(int id) {
  // The object itself is tried first, then its parents; an unknown id and a chain without a
  // focusable object both give 0.
  for (SceneObject* obj = GetObject(id); obj != nullptr; obj = obj->GetParent())
    if (obj->IsFocusable()) return obj->GetId();
  return 0;
}

SceneObject* ObjectModule::FindObjectByName(const char* name) {
  if (name == nullptr) return nullptr;
  for (ObjectEntry* e = registryHead_; e != nullptr; e = e->next) {
    const char* own = e->object->GetName();
    if (own != nullptr && std::strcmp(own, name) == 0) return e->object;
  }
  return nullptr;
}

double ObjectModule::GetMaxZ(uint32_t layer) {
  // The result starts at 0: a layer that is empty or holds only negative z values, such as the one
  // AddObject gives id 1, reports 0.
  double z = 0.0;
  for (ObjectEntry* e = registryHead_; e != nullptr; e = e->next)
    if (e->object->GetLayer() == layer) z = std::max(z, e->object->GetZ());
  return z;
}

// ---- Draw list -------------------------------------------------------------

void ObjectModule::InsertDrawItem(ObjectEntry* entry) {
  // Keeps the list ascending by layer, then z, then id, so that what is drawn later lies on top.
  // With entries (layer 1, z 5, id 3) and (1, 5, 9), a new (1, 5, 7) goes between them. The entry
  // must not be listed already, since nothing here looks for it.
  ObjectLock lock(this);
  entry->inDrawList = 1;
  // The new entry's own fields, not what a derived class may answer.
  ObjectGeometry own;
  entry->object->SceneObject::GetGeometry(&own);
  const int id = entry->object->SceneObject::GetId();
  auto it = drawList_.begin();
  for (; it != drawList_.end(); ++it) {
    SceneObject* e = (*it)->object;
    const ObjectGeometry g = CurrentGeometry(e);
    if (own.layer < g.layer) break;
    if (own.layer == g.layer && own.z < g.z) break;
    if (own.layer == g.layer && own.z == g.z && id < e->GetId()) break;
  }
  drawList_.insert(it, entry);
}

void ObjectModule::RemoveDrawItem(ObjectEntry* entry) {
  ObjectLock lock(this);
  entry->inDrawList = 0;
  drawList_.remove(entry);
}

void ObjectModule::RebuildDrawList() {
  ObjectLock lock(this);
  // The flags are cleared first because entries now outside the view are not inserted again.
  for (ObjectEntry* e : drawList_) e->inDrawList = 0;
  drawList_.clear();
  for (auto& [id, entry] : idMap_) {
    entry->object->GetGeometry(&entry->snapshot);
    if (!IsDrawable(entry->snapshot)) continue;
    InsertDrawItem(entry);
    AddDirtyRect(GetScreenRect(entry->snapshot));
  }
}

std::vector<SceneObject*> ObjectModule::GetDrawList() const {
  std::vector<SceneObject*> out;
  out.reserve(drawList_.size());
  for (ObjectEntry* e : drawList_) out.push_back(e->object);
  return out;
}

int ObjectModule::GetDrawIndex(int id) {
  int index = 0;
  for (ObjectEntry* e : drawList_) {
    if (e->object->GetId() == id) return index;
    ++index;
  }
  return -1;
}

int ObjectModule::IsDrawListSorted() {
  const ObjectEntry* prev = nullptr;
  for (const ObjectEntry* e : drawList_) {
    if (prev != nullptr) {
      // Neighbours are compared by snapshot, not by current geometry, so a change not yet passed
      // to UpdateObject does not count.
      if (e->snapshot.layer < prev->snapshot.layer) return 0;
      if (e->snapshot.layer == prev->snapshot.layer && e->snapshot.z < prev->snapshot.z) return 0;
    }
    prev = e;
  }
  return 1;
}

// ---- View and dirty rectangles --------------------------------------------

void ObjectModule::SetViewSize(int w, int h) {
  // The camera point is the middle of the view, with the spare pixel of an odd size on the left
  // and top: with the camera at 0, a width of 5 spans -3 to 2 and a width of 4 spans -2 to 2.
  view_.left = cameraX_ - (w + 1) / 2;
  view_.top = cameraY_ - (h + 1) / 2;
  view_.right = view_.left + w;
  view_.bottom = view_.top + h;
  RebuildDrawList();
}

void ObjectModule::SetCamera(int x, int y) {
  const int dx = x - cameraX_, dy = y - cameraY_;
  view_.left += dx;
  view_.right += dx;
  view_.top += dy;
  view_.bottom += dy;
  cameraX_ = x;
  cameraY_ = y;
  RebuildDrawList();
}

void ObjectModule::AddDirtyRect(const ViewRect& r) {
  const ViewRect R = Intersect(r, view_);
  if (R.Empty()) return;
  ObjectLock lock(this);
  for (ViewRect& L : dirty_) {
    const ViewRect u = Union(R, L);
    if (u == R) {  // R holds L
      L = R;
      return;
    }
    if (u == L) return;  // L holds R
    // Rectangles that share both side edges, or both top and bottom, are joined even across a gap:
    // {0, 0, 10, 10} and {20, 0, 30, 10}, an object moved sideways, become {0, 0, 30, 10}.
    if ((R.left == L.left && R.right == L.right) || (R.top == L.top && R.bottom == L.bottom)) {
      L = u;
      return;
    }
  }
  // A full list collapses into one box around everything: more pixels are repainted, but the list
  // stays short.
  if (dirty_.size() >= kMaxDirtyRects) {
    ViewRect all = R;
    for (const ViewRect& L : dirty_) all = Union(all, L);
    dirty_.assign(1, all);
    return;
  }
  dirty_.push_back(R);
}

void ObjectModule::SetFullRedraw(int on) { fullRedraw_ = on; }

void ObjectModule::RedrawAll() {
  AddDirtyRect(view_);
  Render();
}

void ObjectModule::Render() {
  if (dirty_.empty()) return;
  GameCore* core = GetCore();
  // While the window is minimized the dirty rectangles are kept, so the changes are painted after
  // it comes back.
  if (core != nullptr && core->GetWindow() != nullptr && core->GetWindow()->IsMinimized()) return;
  // Items come from the pool that the paint module gives them back to.
  if (itemPool_ == nullptr) return;
  auto* packet = new RenderPacket();
  {
    ObjectLock lock(this);
    packet->cameraX = cameraX_;
    packet->cameraY = cameraY_;
    packet->itemPool = itemPool_.get();
    const int vw = view_.right - view_.left, vh = view_.bottom - view_.top;
    // A full redraw still needs a dirty rectangle to get this far; it then sends the whole view
    // and does not test the listed objects against the rectangles.
    if (fullRedraw_) {
      packet->rects = new ViewRect[1]{ViewRect{0, 0, vw, vh}};
      packet->rectCount = 1;
    } else {
      packet->rects = new ViewRect[dirty_.size()];
      packet->rectCount = static_cast<int32_t>(dirty_.size());
      for (size_t i = 0; i < dirty_.size(); ++i) {
        const ViewRect& d = dirty_[i];
        // The dirty rectangles are in world coordinates and the packet's are relative to the view:
        // with view_.left at -400, a left edge of -390 becomes 10.
        packet->rects[i] = {d.left - view_.left, d.top - view_.top, d.right - view_.left, d.bottom - view_.top};
      }
    }
    DrawItem* last = nullptr;
    for (ObjectEntry* e : drawList_) {
      ImageRef* image = e->object->GetImageRef();
      if (image == nullptr) continue;
      const ObjectGeometry g = CurrentGeometry(e->object);
      if (!fullRedraw_) {
        bool hits = false;
        for (const ViewRect& d : dirty_)
          if (RectHitsObject(&d, &g)) {
            hits = true;
            break;
          }
        if (!hits) continue;
      }
      auto* item = new (itemPool_->Alloc(static_cast<uint32_t>(sizeof(DrawItem)))) DrawItem();
      item->geometry = g;
      // Relative to the view, as the pixel the object is drawn at: x - left
      // in doubles may round up to the next integer (15.999999999999998 + 1
      // is 17) and the drawing would leave the rectangles marked for it.
      item->geometry.x = static_cast<double>(int64_t{FloorToPixel(g.x)} - view_.left);
      item->geometry.y = static_cast<double>(int64_t{FloorToPixel(g.y)} - view_.top);
      // The clip rectangle lives where x and y do: it moves with them.
      item->geometry.clip.left -= view_.left;
      item->geometry.clip.right -= view_.left;
      item->geometry.clip.top -= view_.top;
      item->geometry.clip.bottom -= view_.top;
      item->image = image;
      // Appending at the tail keeps the draw list's back-to-front order in the packet.
      if (last != nullptr) last->next = item;
      else packet->first = item;
      last = item;
    }
    // Cleared under the same lock that copied them, so a rectangle added by another thread is
    // either in this packet or kept for the next.
    dirty_.clear();
  }
  if (core != nullptr && core->GetModule(MODULE_PAINT) != nullptr) {
    SendMessage(MODULE_PAINT, MSG_PRESENT, reinterpret_cast<std::intptr_t>(packet), 0);
    return;
  }
  // Nobody to paint: the packet would have no owner.
  for (DrawItem* item = packet->first; item != nullptr;) {
    DrawItem* next = item->next;
    itemPool_->Free(item);
    item = next;
  }
  delete[] packet->rects;
  delete packet;
}

// ---- Hit test and events ---------------------------------------------------

void ObjectModule::SetHitTestFloor(double z) { hitTestFloor_ = z; }

SceneObject* ObjectModule::HitTest(int x, int y) { return HitTestView(x + view_.left, y + view_.top); }

SceneObject* ObjectModule::HitTestView(int px, int py) {
  ObjectLock lock(this);
  uint32_t bestLayer = 0;
  // The floor matters only for layer 0: there an object needs a z above it, while an object in a
  // higher layer beats it with any z.
  double bestZ = hitTestFloor_;
  SceneObject* result = nullptr;
  for (ObjectEntry* e : drawList_) {
    SceneObject* obj = e->object;
    // A hidden object stays in the draw list until its next update; it must
    // not take the pointer meanwhile.
    if (!obj->IsShown() || !obj->IsVisible() || !obj->IsInputEnabled() || obj->IsMouseTransparent() ||
        !obj->HitTest(px, py))
      continue;
    const uint32_t layer = obj->GetLayer();
    const double z = obj->GetZ();
    if (layer > bestLayer || (layer == bestLayer && z > bestZ)) {
      bestLayer = layer;
      bestZ = z;
      result = obj;
    }
  }
  return result;
}

int ObjectModule::DispatchEvent(const EventRecord* rec) {
  if (rec == nullptr) return 0;
  SceneObject* target = GetObject(rec->target);
  return target != nullptr ? target->OnEvent(rec) : 0;
}

int ObjectModule::PostEvent(const EventRecord* rec) {
  if (rec == nullptr || eventPool_ == nullptr || GetCore() == nullptr) return 0;
  auto* block = new (eventPool_->Alloc(static_cast<uint32_t>(sizeof(EventRecord)))) EventRecord(*rec);
  PostMessage(MODULE_OBJECT, MSG_DELIVER_POSTED_EVENT, reinterpret_cast<std::intptr_t>(block), poolGeneration_);
  return 1;
}

// ---- Timed actions ---------------------------------------------------------

ActionRecord* ObjectModule::NewAction() {
  // The record is not linked yet and takes effect when it reaches AddAction. Without Init there is
  // no pool and the result is null.
  if (actionPool_ == nullptr) return nullptr;
  auto* a = new (actionPool_->Alloc(static_cast<uint32_t>(sizeof(ActionRecord)))) ActionRecord();
  a->handle = ++handleCounter_;
  return a;
}

ActionGroup* ObjectModule::NewGroup() {
  if (groupPool_ == nullptr) return nullptr;
  auto* g = new (groupPool_->Alloc(static_cast<uint32_t>(sizeof(ActionGroup)))) ActionGroup();
  // Actions and groups draw on one counter, so a new group's handle does not match an action's.
  g->handle = ++handleCounter_;
  return g;
}

int ObjectModule::GetEventCount() const {
  int n = 0;
  for (const ActionRecord* a = actionHead_; a != nullptr; a = a->next)
    if (!a->cancelled) ++n;
  return n;
}

bool ObjectModule::IsGroupReady(const ActionGroup* group) const {
  // A waiting group holds back everything nested in it, so the parents are checked as well.
  for (const ActionGroup* g = group; g != nullptr; g = g->parent)
    if (g->predecessor != nullptr) return false;
  return true;
}

bool ObjectModule::IsLiveGroup(const ActionGroup* group) const {
  // Only addresses are compared; the group asked about may already be back in its pool.
  for (const ActionGroup* g = liveGroups_; g != nullptr; g = g->liveNext)
    if (g == group) return true;
  return false;
}

void ObjectModule::ReportGroupError(const char* text) {
  WriteErrorLog("%s", text);
  PostMessage(MODULE_ERROR, ERROR_MODULE_CRASHED, reinterpret_cast<std::intptr_t>(text), 0);
}

void ObjectModule::FreeGroup(ActionGroup* group) {
  if (group->livePrev != nullptr) group->livePrev->liveNext = group->liveNext;
  else if (liveGroups_ == group) liveGroups_ = group->liveNext;
  if (group->liveNext != nullptr) group->liveNext->livePrev = group->livePrev;
  if (openGroup_ == group) openGroup_ = nullptr;
  if (groupPool_ != nullptr) groupPool_->Free(group);
}

void ObjectModule::UnlinkChildGroup(ActionGroup* parent, ActionGroup* child, ActionGroup* replacement) {
  // Only the current first group of a chain is in the parent's child list; later ones hang on its
  // successor links. For those the search finds nothing and the list stays as it is.
  if (parent == nullptr) return;
  for (ActionGroup** link = &parent->firstChild; *link != nullptr; link = &(*link)->nextSibling) {
    if (*link != child) continue;
    if (replacement != nullptr) {
      replacement->nextSibling = child->nextSibling;
      *link = replacement;
    } else {
      *link = child->nextSibling;
    }
    child->nextSibling = nullptr;
    return;
  }
}

void ObjectModule::AddAction(ActionRecord* action) {
  if (action == nullptr) return;
  action->next = nullptr;
  if (actionTail_ != nullptr) actionTail_->next = action;
  else actionHead_ = action;
  actionTail_ = action;
  // The action joins whichever group is open at this moment, so the order of the begin, add, next
  // and end messages decides the tree.
  action->group = openGroup_;
  if (openGroup_ != nullptr) {
    ++openGroup_->pending;
    if (!IsGroupReady(openGroup_)) action->waiting = 1;
  }
}

void ObjectModule::BeginGroup(ActionGroup* group) {
  if (group == nullptr) return;
  group->liveNext = liveGroups_;
  group->livePrev = nullptr;
  if (liveGroups_ != nullptr) liveGroups_->livePrev = group;
  liveGroups_ = group;
  group->parent = openGroup_;
  group->predecessor = nullptr;
  group->pending = 0;
  if (ActionGroup* c = openGroup_) {
    // The new chain counts as one item of the outer group, however many groups NextGroup adds to
    // it.
    ++c->pending;
    ActionGroup** link = &c->firstChild;
    while (*link != nullptr) link = &(*link)->nextSibling;
    *link = group;
  }
  openGroup_ = group;
}

void ObjectModule::NextGroup(ActionGroup* group) {
  if (openGroup_ == nullptr) {
    ReportGroupError("can't NextGroup without BeginGroup!");
    // An unlinked group could never run; its block goes back.
    if (group != nullptr && groupPool_ != nullptr) groupPool_->Free(group);
    return;
  }
  if (group == nullptr) return;
  ActionGroup* c = openGroup_;
  group->liveNext = liveGroups_;
  group->livePrev = nullptr;
  if (liveGroups_ != nullptr) liveGroups_->livePrev = group;
  liveGroups_ = group;
  // A group with work left gets the new one as its successor, which waits for it. The parent's
  // count stays as it is, since the chain is already counted there.
  if (c->pending > 0) {
    c->successor = group;
    group->predecessor = c;
    group->parent = c->parent;
  } else {
    // The empty group gives its place, links and handle to the new one.
    if (c->predecessor != nullptr) c->predecessor->successor = group;
    group->handle = c->handle;
    group->parent = c->parent;
    group->predecessor = c->predecessor;
    group->successor = c->successor;
    group->firstChild = c->firstChild;
    group->nextSibling = nullptr;
    UnlinkChildGroup(c->parent, c, group);
    FreeGroup(c);
  }
  group->pending = 0;
  openGroup_ = group;
}

void ObjectModule::EndGroup() {
  if (openGroup_ == nullptr) {
    ReportGroupError("can't EndGroup without BeginGroup!");
    return;
  }
  ActionGroup* c = openGroup_;
  ActionGroup* parent = c->parent;
  // With work left the group only stops being open; FinishAction completes it when its count
  // reaches 0.
  if (c->pending > 0) {
    openGroup_ = parent;
    return;
  }
  // An empty group has no action whose end could complete it, so it is taken out here. Behind an
  // unfinished predecessor it just drops off the chain, and that predecessor then reports the
  // chain's end to the parent. Otherwise the chain ends here and the parent's count falls.
  if (c->predecessor != nullptr) {
    c->predecessor->successor = nullptr;
  } else if (parent != nullptr) {
    --parent->pending;
    UnlinkChildGroup(parent, c, nullptr);
  }
  FreeGroup(c);
  openGroup_ = parent;
}

void ObjectModule::CancelAction(uint64_t handle) {
  for (ActionRecord* a = actionHead_; a != nullptr; a = a->next)
    if (a->handle == handle) {
      // Only marked: a callback may cancel while RunActions is in the middle of its walk, and that
      // walk does the unlinking and freeing.
      a->cancelled = 1;
      return;
    }
}

void ObjectModule::MarkGroupCancelled(ActionGroup* group) {
  for (ActionGroup* child = group->firstChild; child != nullptr; child = child->nextSibling)
    MarkGroupCancelled(child);
  // Later groups of the chain are cancelled too, and through the recursion their children.
  if (group->successor != nullptr) MarkGroupCancelled(group->successor);
  for (ActionRecord* a = actionHead_; a != nullptr; a = a->next)
    if (a->group == group) a->cancelled = 1;
}

void ObjectModule::CancelGroup(ActionGroup* group) {
  // A group that already finished went back to its pool.
  if (group == nullptr || !IsLiveGroup(group)) return;
  MarkGroupCancelled(group);
}

void ObjectModule::CancelObjectActions(int id) {
  // The cancelled flag is tested before the owner is touched: a cancelled record can outlive its
  // object until RunActions removes it.
  for (ActionRecord* a = actionHead_; a != nullptr; a = a->next)
    if (!a->cancelled && a->owner != nullptr && a->owner->GetId() == id) a->cancelled = 1;
}

void ObjectModule::RunActions() {
  const uint32_t now = GetLastRunTime();
  ActionRecord* prev = nullptr;
  for (ActionRecord* a = actionHead_; a != nullptr;) {
    bool finished = false, completed = false;
    // Waiting is tested before cancelled. Finishing a cancelled action of a waiting group could
    // complete the group while its predecessor still points to it as successor, so such a record
    // stays until the group is released.
    if (a->waiting) {
      prev = a;
      a = a->next;
      continue;
    }
    if (a->cancelled) {
      finished = true;
    } else {
      // The first run comes at once with elapsed 0, and the interval counts from there: with an
      // interval of 100 and a first run at 1000, the next comes at 1100 or later. The unsigned
      // subtraction also carries over a wrap of the clock, as 5 - 4294967291 is 10.
      if (!a->started) {
        a->started = 1;
        a->startTime = now;
      } else if (now - a->lastRun < a->interval) {
        prev = a;
        a = a->next;
        continue;
      }
      a->lastRun = now;
      const int done = a->callback != nullptr ? a->callback(a->owner, a->data, GetCore(), now - a->startTime) : 1;
      finished = completed = done != 0;
    }
    if (!finished) {
      prev = a;
      a = a->next;
      continue;
    }
    // Read after the callback, which may have appended actions behind this one.
    ActionRecord* after = a->next;
    if (prev != nullptr) prev->next = after;
    else actionHead_ = after;
    // The tail is put right before FinishAction, because the handler of the done event may append
    // again.
    if (actionTail_ == a) actionTail_ = prev;
    FinishAction(a, completed);
    // Finishing may append actions behind prev; the walk takes them up.
    a = prev != nullptr ? prev->next : actionHead_;
  }
}

void ObjectModule::FinishAction(ActionRecord* action, bool completed) {
  // A cancelled action sends no event but still counts down its group. The event is delivered
  // before the count falls, so its handler runs before a following group is released.
  if (completed && action->done.code != 0) {
    const EventRecord done = action->done;
    DispatchEvent(&done);
  }
  if (ActionGroup* g = action->group) {
    --g->pending;
    // An open group that ran empty is ended by EndGroup or NextGroup.
    if (g->pending <= 0 && g != openGroup_) CompleteGroup(g);
  }
  if (actionPool_ != nullptr) actionPool_->Free(action);
}

void ObjectModule::UnwaitTree(ActionGroup* group) {
  for (ActionRecord* a = actionHead_; a != nullptr; a = a->next)
    if (a->group == group) a->waiting = 0;
  // Only the first group of each child chain is visited; its successors still wait for their own
  // predecessor.
  for (ActionGroup* child = group->firstChild; child != nullptr; child = child->nextSibling) UnwaitTree(child);
}

void ObjectModule::ReleaseGroup(ActionGroup* group) {
  if (group == nullptr) return;
  // Actions that join it later must not wait for a group that is gone.
  group->predecessor = nullptr;
  UnwaitTree(group);
}

void ObjectModule::CompleteGroup(ActionGroup* group) {
  ActionGroup* successor = group->successor;
  ActionGroup* parent = group->parent;
  ReleaseGroup(successor);
  // The rest of the chain takes the finished group's place among the parent's
  // children, so that cancelling the parent still reaches it.
  UnlinkChildGroup(parent, group, successor);
  FreeGroup(group);
  // A parent P holding the chain A, B counts it as 1. When A ends, B takes its place and the count
  // stays 1; when B ends it falls to 0 and P completes in turn, unless P is still open.
  if (parent != nullptr && successor == nullptr) {
    --parent->pending;
    if (parent->pending <= 0 && parent != openGroup_) CompleteGroup(parent);
  }
}
