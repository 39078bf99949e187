// The object module in a core: ids and z of new objects, the draw order, the
// dirty-rectangle merge, one render packet per run, hit tests with layers
// and the floor, sent and posted events, removal, and the timed actions with
// their groups, completions and cancels; last, a core with the resource,
// object and paint modules composing a moved object headless.
#include "engine/object_module.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/canvas_object.h"
#include "engine/engine_log.h"
#include "engine/game_core.h"
#include "engine/image_ref.h"
#include "engine/paint_module.h"
#include "engine/pps_codec.h"
#include "engine/resource_module.h"
#include "engine/scene_object.h"
#include "engine/sprite_object.h"
#include "engine/support/manual_core_clock.h"
#include "engine/support/test_home.h"

namespace {

// Where events arrive, in order, as "target:code" pairs.
struct EventLog {
  std::vector<std::pair<int, int>> events;
  std::vector<uint32_t> times;
  std::vector<int> deleted;
};

// A scene object that logs the events it gets and its own deletion, and
// optionally gives an image so that it is drawn.
class Probe : public SceneObject {
 public:
  Probe(EventLog* log, bool drawn) : log_(log), drawn_(drawn) {}
  ~Probe() override {
    if (log_ != nullptr) log_->deleted.push_back(GetId());
  }
  int OnEvent(const EventRecord* rec) override {
    if (log_ != nullptr) log_->events.emplace_back(rec->target, rec->code);
    SceneObject::OnEvent(rec);
    return 7;
  }
  ImageRef* GetImageRef() override { return drawn_ ? &image : nullptr; }
  ImageRef image;

 private:
  EventLog* log_;
  bool drawn_;
};

// Takes the place of the paint module: keeps what each packet held, then
// frees it as the paint module does.
class PacketSink : public Module {
 public:
  struct Packet {
    std::vector<ViewRect> rects;
    std::vector<ImageRef*> images;
    std::vector<ObjectGeometry> geometry;
  };
  bool Init() override { return true; }
  bool Release() override { return true; }
  int Run() override { return 1; }
  int GetModuleID() override { return MODULE_PAINT; }
  const char* GetModuleName() override { return "PaintModule"; }
  int OnMessage(int message, std::intptr_t p1, std::intptr_t) override {
    if (message != MSG_PRESENT) return 0;
    auto* packet = reinterpret_cast<RenderPacket*>(p1);
    Packet seen;
    seen.rects.assign(packet->rects, packet->rects + packet->rectCount);
    for (DrawItem* item = packet->first; item != nullptr;) {
      seen.images.push_back(item->image);
      seen.geometry.push_back(item->geometry);
      DrawItem* next = item->next;
      packet->itemPool->Free(item);
      item = next;
    }
    delete[] packet->rects;
    delete packet;
    packets.push_back(seen);
    return 0;
  }
  std::vector<Packet> packets;
};

class ObjectModuleTest : public testing::Test {
 protected:
  void SetUp() override {
    core_.Init(nullptr);
    objects_ = new ObjectModule;
    ASSERT_EQ(core_.LoadModule(objects_, true, false), ORBILON_RETURN_SUCCESS);
    // A view of 100 x 100 whose coordinates are the window's.
    objects_->SetCamera(50, 50);
    objects_->SetViewSize(100, 100);
  }
  void TearDown() override { core_.UnloadAllModules(); }

  PacketSink* LoadSink() {
    auto* sink = new PacketSink;
    core_.LoadModule(sink, true, false);
    return sink;
  }
  // A shown object of w x h centred at (x, y), registered.
  Probe* Add(double x, double y, double w, double h, bool drawn = true, uint32_t layer = 0) {
    auto* p = new Probe(&log_, drawn);
    p->MoveTo(x, y);
    p->SetSize(w, h);
    p->SetLayer(layer);
    p->Show();
    objects_->AddObject(p, nullptr);
    return p;
  }
  // One engine frame `ms` after the last one.
  void Frame(int64_t ms = 20) {
    clock_.ms += ms;
    core_.Run();
  }

  TestHome home_{"objmod_"};
  ManualCoreClock clock_;
  GameCore core_{&clock_};
  ObjectModule* objects_ = nullptr;
  EventLog log_;
};

ViewRect R(int l, int t, int r, int b) { return ViewRect{l, t, r, b}; }

TEST_F(ObjectModuleTest, DirtyRectanglesMergeByContainmentAndSharedEdges) {
  struct Case {
    const char* name;
    std::vector<ViewRect> added;
    std::vector<ViewRect> expected;
  };
  const Case cases[] = {
      {"same left and right, far apart", {R(0, 0, 10, 10), R(0, 100 - 10, 10, 100)}, {R(0, 0, 10, 100)}},
      {"overlapping, no shared edges", {R(0, 0, 10, 10), R(5, 5, 20, 20)}, {R(0, 0, 10, 10), R(5, 5, 20, 20)}},
      {"same top and bottom", {R(0, 0, 10, 10), R(50, 0, 60, 10)}, {R(0, 0, 60, 10)}},
      {"new one holds a listed one", {R(10, 10, 20, 20), R(0, 0, 50, 50)}, {R(0, 0, 50, 50)}},
      {"listed one holds the new one", {R(0, 0, 50, 50), R(10, 10, 20, 20)}, {R(0, 0, 50, 50)}},
      {"half outside the view is clipped", {R(-5, 90, 10, 130)}, {R(0, 90, 10, 100)}},
      {"wholly outside the view", {R(200, 200, 210, 210), R(0, 0, 0, 0)}, {}},
      {"a grown rectangle is not compared again", {R(0, 0, 10, 10), R(0, 20, 5, 30), R(0, 40, 10, 50)},
       {R(0, 0, 10, 50), R(0, 20, 5, 30)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    objects_->SetViewSize(100, 100);  // a rebuild of the empty scene marks nothing
    PacketSink* sink = LoadSink();
    objects_->Render();  // empties the list
    for (const ViewRect& r : c.added) objects_->AddDirtyRect(r);
    EXPECT_EQ(objects_->GetDirtyRects(), c.expected);
    objects_->Render();
    core_.UnloadModule(MODULE_PAINT);
    (void)sink;
  }
  // A list that would pass its limit becomes the one rectangle around it all.
  // (Squares with edges all different: none of them merge.)
  objects_->SetViewSize(200, 200);
  LoadSink();
  objects_->Render();
  for (int i = 0; i < static_cast<int>(ObjectModule::kMaxDirtyRects); ++i) {
    const int top = (i * 37) % 128;
    objects_->AddDirtyRect(R(i, top, i + 2, top + 2));
  }
  ASSERT_EQ(objects_->GetDirtyRects().size(), ObjectModule::kMaxDirtyRects);
  objects_->AddDirtyRect(R(140, 140, 142, 142));
  EXPECT_EQ(objects_->GetDirtyRects(), (std::vector<ViewRect>{R(0, 0, 142, 142)}));
  objects_->Render();
  core_.UnloadModule(MODULE_PAINT);
  // In a taller view the two merge to (0,0,10,110).
  objects_->SetViewSize(200, 200);
  objects_->AddDirtyRect(R(0, 0, 10, 10));
  objects_->AddDirtyRect(R(0, 100, 10, 110));
  ASSERT_EQ(objects_->GetDirtyRects().size(), 1u);
  const ViewRect v = objects_->GetViewRect();
  EXPECT_EQ(v, R(-50, -50, 150, 150));
  EXPECT_EQ(objects_->GetDirtyRects()[0], R(0, 0, 10, 110));
}

TEST_F(ObjectModuleTest, NewObjectsTakeIdsAndZAboveEarlierOnes) {
  auto* owner = new Probe(&log_, false);
  Probe* first = Add(50, 50, 10, 10);
  EXPECT_EQ(first->GetId(), 1);
  EXPECT_DOUBLE_EQ(first->GetZ(), -9999.0);
  EXPECT_EQ(objects_->GetObject(1), first);
  EXPECT_EQ(objects_->AddObject(first, nullptr), 0);  // not twice
  EXPECT_EQ(objects_->GetObjectCount(), 1);

  // A hidden object is registered but neither listed for drawing nor marked.
  objects_->Render();
  auto* hidden = new Probe(&log_, true);
  hidden->MoveTo(20, 20);
  hidden->SetSize(10, 10);
  objects_->AddObject(hidden, nullptr);
  EXPECT_EQ(hidden->GetId(), 2);
  EXPECT_EQ(objects_->GetDrawIndex(2), -1);
  EXPECT_TRUE(objects_->GetDirtyRects().empty());

  // The creator's owner becomes the new object's owner.
  first->SetOwner(owner);
  SceneObject* made = objects_->CreateObject(first);
  EXPECT_EQ(made->GetOwner(), owner);
  EXPECT_EQ(made->GetId(), 3);

  // The 10001st object is the first with a positive z.
  for (int id = 4; id <= 10001; ++id) objects_->CreateObject(nullptr);
  EXPECT_DOUBLE_EQ(objects_->GetObject(10001)->GetZ(), 1.0);
  EXPECT_DOUBLE_EQ(objects_->GetObject(10000)->GetZ(), 0.0);
  EXPECT_EQ(objects_->GetObjectCount(), 10001);
  delete owner;
}

TEST_F(ObjectModuleTest, DrawListRunsByLayerThenZThenId) {
  Probe* a = Add(10, 10, 4, 4);           // id 1, z -9999
  Probe* b = Add(20, 20, 4, 4, true, 2);  // id 2, layer 2
  Probe* c = Add(30, 30, 4, 4);           // id 3
  Probe* d = Add(40, 40, 4, 4);           // id 4
  Probe* e = Add(50, 50, 4, 4, true, 1);  // id 5, layer 1
  c->SetZ(5);
  c->Update();
  a->SetZ(5);  // same z as c: the lower id first
  a->Update();
  d->SetZ(-20000);
  d->Update();
  EXPECT_EQ(objects_->GetDrawList(), (std::vector<SceneObject*>{d, a, c, e, b}));
  EXPECT_EQ(objects_->GetDrawIndex(a->GetId()), 1);
  EXPECT_EQ(objects_->IsDrawListSorted(), 1);
  EXPECT_DOUBLE_EQ(objects_->GetMaxZ(0), 5.0);
  EXPECT_DOUBLE_EQ(objects_->GetMaxZ(2), 0.0);  // at least 0
  // A change of z without an update leaves the list as it was, now unsorted.
  b->SetLayer(0);
  b->SetZ(1);
  objects_->UpdateObject(b);
  EXPECT_EQ(objects_->GetDrawList(), (std::vector<SceneObject*>{d, b, a, c, e}));
  d->SetZ(100);
  EXPECT_EQ(objects_->IsDrawListSorted(), 1);  // the snapshots still run in order
  d->Update();
  EXPECT_EQ(objects_->GetDrawList(), (std::vector<SceneObject*>{b, a, c, d, e}));
  // Hidden and moved out of view: out of the list until shown in view again.
  e->Hide();
  e->Update();
  d->MoveTo(500, 500);
  d->Update();
  EXPECT_EQ(objects_->GetDrawList(), (std::vector<SceneObject*>{b, a, c}));
  d->MoveTo(60, 60);
  d->Update();
  EXPECT_EQ(objects_->GetDrawList(), (std::vector<SceneObject*>{b, a, c, d}));
}

TEST_F(ObjectModuleTest, OneRenderPacketPerRunWithTheObjectsTheRectanglesMeet) {
  PacketSink* sink = LoadSink();
  Probe* left = Add(15, 15, 10, 10);                  // (10,10,20,20)
  Probe* right = Add(85, 15, 10, 10);                 // (80,10,90,20)
  Probe* plain = Add(15, 15, 30, 30, false);          // no image: never drawn
  Probe* over = Add(16, 16, 4, 4, true, 1);           // above left
  (void)plain;
  objects_->Render();
  ASSERT_EQ(sink->packets.size(), 1u);
  sink->packets.clear();

  left->MoveTo(15, 45);  // (10,40,20,50): same left and right as before
  left->Update();
  Frame();
  ASSERT_EQ(sink->packets.size(), 1u);
  EXPECT_EQ(sink->packets[0].rects, (std::vector<ViewRect>{R(10, 10, 20, 50)}));
  // Drawn in draw order: left, then the object of layer 1; right meets nothing.
  EXPECT_EQ(sink->packets[0].images, (std::vector<ImageRef*>{&left->image, &over->image}));
  Frame();  // nothing changed: no packet
  EXPECT_EQ(sink->packets.size(), 1u);

  // Coordinates in the packet are relative to the view's left and top.
  objects_->SetCamera(60, 60);  // view (10,10,110,110)
  objects_->Render();           // what the rebuild marked
  sink->packets.clear();
  right->MoveBy(1, 0);  // (80,10,90,20) to (81,10,91,20): one merged rectangle
  right->Update();
  objects_->Render();
  ASSERT_EQ(sink->packets.size(), 1u);
  EXPECT_EQ(sink->packets[0].rects, (std::vector<ViewRect>{R(70, 0, 81, 10)}));
  ASSERT_EQ(sink->packets[0].images, (std::vector<ImageRef*>{&right->image}));
  EXPECT_DOUBLE_EQ(sink->packets[0].geometry[0].x, 86 - 10);
  EXPECT_DOUBLE_EQ(sink->packets[0].geometry[0].y, 15 - 10);

  // Full redraw: the whole view and every drawn object of the list.
  sink->packets.clear();
  objects_->SetFullRedraw(1);
  objects_->AddDirtyRect(R(50, 50, 51, 51));
  objects_->Render();
  ASSERT_EQ(sink->packets.size(), 1u);
  EXPECT_EQ(sink->packets[0].rects, (std::vector<ViewRect>{R(0, 0, 100, 100)}));
  EXPECT_EQ(sink->packets[0].images.size(), 3u);
}

TEST_F(ObjectModuleTest, RedrawAllOfAnEmptySceneAndNoPainterLoaded) {
  // Without a paint module the packet is dropped, not leaked; the list empties.
  objects_->AddDirtyRect(R(0, 0, 5, 5));
  objects_->Render();
  EXPECT_TRUE(objects_->GetDirtyRects().empty());

  PacketSink* sink = LoadSink();
  objects_->RedrawAll();
  ASSERT_EQ(sink->packets.size(), 1u);
  EXPECT_EQ(sink->packets[0].rects, (std::vector<ViewRect>{R(0, 0, 100, 100)}));
  EXPECT_TRUE(sink->packets[0].images.empty());
  core_.SendMessage(MODULE_OBJECT, MSG_REDRAW_ALL, 0, 0);
  EXPECT_EQ(sink->packets.size(), 2u);
}

TEST_F(ObjectModuleTest, ChangedClipRectangleRedrawsTheAreaItLeft) {
  LoadSink();
  Probe* p = Add(50, 50, 20, 20);  // (40,40,60,60)
  p->SetClipRect(40, 40, 60, 60);
  p->Update();
  objects_->Render();
  p->SetClipRect(40, 40, 50, 50);
  p->Update();
  EXPECT_EQ(objects_->GetDirtyRects(), (std::vector<ViewRect>{R(40, 40, 60, 60)}));
}

TEST_F(ObjectModuleTest, HitTestTakesTheHighestLayerThenZAboveTheFloor) {
  Probe* low = Add(50, 50, 20, 20);
  Probe* twin = Add(50, 50, 20, 20);
  Probe* top = Add(50, 50, 4, 4, true, 1);
  Probe* glass = Add(80, 80, 10, 10, true, 3);
  for (Probe* p : {low, twin, top, glass}) p->EnableInput(true);
  twin->SetZ(low->GetZ());
  twin->Update();
  EXPECT_EQ(objects_->HitTest(45, 45), low);  // same layer and z: first in the list
  EXPECT_EQ(objects_->HitTest(50, 50), top);  // layer 1 over any z of layer 0
  top->SetZ(-1e9);
  top->Update();
  EXPECT_EQ(objects_->HitTest(50, 50), top);
  glass->AddFlags(OBJ_MOUSE_TRANSPARENT);
  EXPECT_EQ(objects_->HitTest(80, 80), nullptr);
  // Layer 0 must lie strictly above the floor.
  low->SetZ(ObjectModule::kDefaultHitTestFloor);
  twin->SetZ(ObjectModule::kDefaultHitTestFloor - 1);
  low->Update();
  twin->Update();
  EXPECT_EQ(objects_->HitTest(45, 45), nullptr);
  objects_->SetHitTestFloor(-1e12);
  EXPECT_EQ(objects_->HitTest(45, 45), low);
  low->EnableInput(false);
  EXPECT_EQ(objects_->HitTest(45, 45), twin);
  // Points come in window coordinates and move by the view's left and top.
  objects_->SetCamera(60, 50);  // view (10,0,110,100)
  EXPECT_EQ(objects_->HitTest(35, 45), twin);
  EXPECT_EQ(objects_->HitTest(55, 45), nullptr);
}

TEST_F(ObjectModuleTest, FindsByNameFocusAndId) {
  Probe* a = Add(10, 10, 2, 2);
  Probe* b = Add(20, 20, 2, 2);
  Probe* c = Add(30, 30, 2, 2);
  b->SetName("Panel");
  c->SetName("Panel");
  EXPECT_EQ(objects_->FindObjectByName("Panel"), b);
  EXPECT_EQ(objects_->FindObjectByName("panel"), nullptr);
  a->AddChild(b, LINK_MOVE);
  b->AddChild(c, LINK_MOVE);
  a->SetFocusable(true);
  EXPECT_EQ(objects_->FindFocusable(c->GetId()), a->GetId());
  EXPECT_EQ(objects_->FindFocusable(99), 0);
  EXPECT_EQ(objects_->GetObject(99), nullptr);
}

TEST_F(ObjectModuleTest, SpritesAndCanvasesAreMadeRegistered) {
  ImageInfo info;
  info.width = 12;
  info.height = 7;
  SpriteObject* sprite = objects_->CreateSprite(&info, nullptr);
  EXPECT_EQ(objects_->GetObject(1), sprite);
  EXPECT_DOUBLE_EQ(sprite->GetWidth(), 12);
  EXPECT_DOUBLE_EQ(sprite->GetHeight(), 7);
  CanvasObject* canvas = objects_->CreateCanvas(8, 4, CanvasObject::kDefaultKey, sprite);
  EXPECT_EQ(objects_->GetObject(2), canvas);
  EXPECT_EQ(canvas->GetRenderer(), &objects_->GetFontRender());
  EXPECT_DOUBLE_EQ(canvas->GetZ(), 2 - 10000.0);
}

TEST_F(ObjectModuleTest, SentAndPostedEventsReachOnEventInOrder) {
  Probe* a = Add(10, 10, 2, 2);
  Probe* b = Add(20, 20, 2, 2);
  EventRecord rec;
  EXPECT_EQ(a->SendEvent(MakeEventRecord(&rec, b->GetId(), 80000001, 0, 0)), 7);
  EXPECT_EQ(a->SendEvent(MakeEventRecord(&rec, 99, 80000001, 0, 0)), 0);  // no such object
  ASSERT_EQ(log_.events.size(), 1u);

  log_.events.clear();
  a->PostEvent(MakeEventRecord(&rec, b->GetId(), 80000002, 0, 0));
  a->PostEvent(MakeEventRecord(&rec, a->GetId(), 80000003, 0, 0));  // the record may be reused
  core_.PostMessage(MODULE_OBJECT, MSG_POST_EVENT, reinterpret_cast<std::intptr_t>(MakeEventRecord(&rec, 99, 5, 0, 0)), 0);
  EXPECT_TRUE(log_.events.empty());  // not before the module's next run
  clock_.ms += 20;
  core_.Run();
  clock_.ms += 20;
  core_.Run();  // the copy that MSG_POST_EVENT posted for an unknown id is dropped
  EXPECT_EQ(log_.events, (std::vector<std::pair<int, int>>{{2, 80000002}, {1, 80000003}}));

  // Delivered, then released by the given function or deleted.
  static int released = 0;
  log_.events.clear();
  auto* heap = new EventRecord;
  MakeEventRecord(heap, a->GetId(), 80000004, 0, 0);
  EventReleaseFn fn = [](std::intptr_t, EventRecord* r, std::intptr_t) {
    ++released;
    delete r;
  };
  objects_->OnMessage(MSG_DELIVER_AND_FREE, reinterpret_cast<std::intptr_t>(heap), reinterpret_cast<std::intptr_t>(fn));
  auto* heap2 = new EventRecord;
  MakeEventRecord(heap2, b->GetId(), 80000005, 0, 0);
  objects_->OnMessage(MSG_DELIVER_AND_FREE, reinterpret_cast<std::intptr_t>(heap2), 0);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(log_.events, (std::vector<std::pair<int, int>>{{1, 80000004}, {2, 80000005}}));

  // Input events go back to the input module for release.
  EventRecord input;
  MakeEventRecord(&input, a->GetId(), 19840325, 0, 0);
  objects_->OnMessage(MSG_INPUT_EVENT, reinterpret_cast<std::intptr_t>(&input), 0);
  ASSERT_FALSE(core_.GetPostedList().empty());
  const ModuleMessage& back = core_.GetPostedList().back();
  EXPECT_EQ(back.target, MODULE_INPUT);
  EXPECT_EQ(back.message, 1043);
  EXPECT_EQ(back.param1, reinterpret_cast<std::intptr_t>(&input));
}

TEST_F(ObjectModuleTest, RemovalDeletesMarksAndCascadesToRemovableChildren) {
  LoadSink();
  Probe* parent = Add(50, 50, 10, 10);
  Probe* removable = Add(20, 20, 10, 10);
  Probe* kept = Add(80, 80, 10, 10);
  parent->AddChild(removable, LINK_REMOVE_WITH_PARENT);
  parent->AddChild(kept, LINK_MOVE);
  objects_->Render();
  objects_->RemoveObject(parent->GetId());
  EXPECT_EQ(log_.deleted, (std::vector<int>{1, 2}));
  EXPECT_EQ(objects_->GetObjectCount(), 1);
  EXPECT_EQ(objects_->GetObject(3), kept);
  EXPECT_EQ(kept->GetParent(), nullptr);
  EXPECT_EQ(objects_->GetDirtyRects(), (std::vector<ViewRect>{R(45, 45, 55, 55), R(15, 15, 25, 25)}));
  // Unknown ids and stale pointers remove nothing.
  objects_->RemoveObject(42);
  Probe stranger(nullptr, false);
  objects_->OnMessage(MSG_REMOVE_OBJECT, reinterpret_cast<std::intptr_t>(&stranger), 0);
  EXPECT_EQ(objects_->GetObjectCount(), 1);
  // A removal posted twice: the second finds the object gone and never
  // touches it (the sanitizer build catches a read of the freed object).
  Probe* twice = Add(60, 60, 2, 2);
  core_.PostMessage(MODULE_OBJECT, MSG_REMOVE_OBJECT, reinterpret_cast<std::intptr_t>(twice), 0);
  core_.PostMessage(MODULE_OBJECT, MSG_REMOVE_OBJECT, reinterpret_cast<std::intptr_t>(twice), 0);
  Frame();
  EXPECT_EQ(objects_->GetObjectCount(), 1);
  EXPECT_EQ(log_.deleted.back(), 4) << "deleted once";
  // Unloading deletes whatever is left, without cascades between objects.
  Probe* child = Add(30, 30, 2, 2);
  kept->AddChild(child, LINK_REMOVE_WITH_PARENT);
  core_.UnloadModule(MODULE_OBJECT);
  EXPECT_EQ(log_.deleted, (std::vector<int>{1, 2, 4, 3, 5}));
}

// ---- Timed actions ----------------------------------------------------------

// A wait of data[0..3] ms, logging the time of every run.
struct WaitData {
  uint32_t ms;
  std::vector<uint32_t>* runs;
};

int WaitCallback(SceneObject*, void* data, GameCore* core, uint32_t elapsed) {
  WaitData w;
  std::memcpy(&w, data, sizeof w);
  if (w.runs != nullptr) w.runs->push_back(core->GetTime());
  return elapsed >= w.ms ? 1 : 0;
}

class ObjectActionsTest : public ObjectModuleTest {
 protected:
  // Posts a wait as the makers do; its handle.
  uint64_t PostWait(uint32_t ms, int doneCode, SceneObject* owner = nullptr, std::vector<uint32_t>* runs = nullptr) {
    ActionRecord* a = objects_->NewAction();
    WaitData w{ms, runs};
    std::memcpy(a->data, &w, sizeof w);
    a->interval = ms;
    a->owner = owner;
    a->callback = &WaitCallback;
    MakeEventRecord(&a->done, target_->GetId(), doneCode, 0, 0);
    core_.PostMessage(MODULE_OBJECT, MSG_ADD_ACTION, reinterpret_cast<std::intptr_t>(a), 0);
    return a->handle;
  }
  ActionGroup* Begin() {
    ActionGroup* g = objects_->NewGroup();
    core_.PostMessage(MODULE_OBJECT, MSG_BEGIN_GROUP, reinterpret_cast<std::intptr_t>(g), 0);
    return g;
  }
  ActionGroup* Next() {
    ActionGroup* g = objects_->NewGroup();
    core_.PostMessage(MODULE_OBJECT, MSG_NEXT_GROUP, reinterpret_cast<std::intptr_t>(g), 0);
    return g;
  }
  void End() { core_.PostMessage(MODULE_OBJECT, MSG_END_GROUP, 0, 0); }
  // Runs frames every 5 ms until `until` ms, noting when each event arrived.
  void RunUntil(int64_t until) {
    while (clock_.ms < until) {
      const size_t before = log_.events.size();
      Frame(5);
      for (size_t i = before; i < log_.events.size(); ++i) log_.times.push_back(static_cast<uint32_t>(clock_.ms));
    }
  }
  std::vector<int> Codes() const {
    std::vector<int> out;
    for (const auto& e : log_.events) out.push_back(e.second);
    return out;
  }
  void SetUp() override {
    ObjectModuleTest::SetUp();
    target_ = Add(10, 10, 2, 2, false);
  }
  Probe* target_ = nullptr;
};

TEST_F(ObjectActionsTest, HandlesCountFromOneAcrossActionsAndGroups) {
  ObjectModule fresh;
  EXPECT_EQ(fresh.NewAction(), nullptr);  // no pool before Init
  ActionRecord* a = objects_->NewAction();
  ActionGroup* g = objects_->NewGroup();
  EXPECT_EQ(a->handle, 1u);
  EXPECT_EQ(g->handle, 2u);
  EXPECT_EQ(a->callback, nullptr);
  EXPECT_EQ(a->group, nullptr);
}

TEST_F(ObjectActionsTest, GroupsRunInParallelAndTheNextGroupAfterTheLastCompletion) {
  std::vector<uint32_t> thirdRuns;
  Begin();
  PostWait(100, 801);
  PostWait(300, 803);
  Next();
  PostWait(0, 804, nullptr, &thirdRuns);
  End();
  RunUntil(600);
  EXPECT_EQ(Codes(), (std::vector<int>{801, 803, 804}));
  ASSERT_EQ(log_.times.size(), 3u);
  EXPECT_GE(log_.times[0], 100u);
  EXPECT_LT(log_.times[0], 300u);
  EXPECT_GE(log_.times[1], 300u);
  // The second group's action first ran in the frame that delivered 803.
  ASSERT_EQ(thirdRuns.size(), 1u);
  EXPECT_EQ(thirdRuns[0], log_.times[1]);
  EXPECT_EQ(objects_->GetEventCount(), 0);
  EXPECT_EQ(objects_->GetOpenGroup(), nullptr);
}

TEST_F(ObjectActionsTest, NestedGroupsCountAsOneItemOfTheirParent) {
  Begin();               // outer
  Begin();               // inner A
  PostWait(50, 811);
  Next();                // A2 after A
  PostWait(50, 812);
  End();
  Begin();               // inner B, parallel to the chain A, A2
  PostWait(200, 813);
  End();
  Next();                // after the whole outer group
  PostWait(0, 814);
  End();
  RunUntil(500);
  EXPECT_EQ(Codes(), (std::vector<int>{811, 812, 813, 814}));
  ASSERT_EQ(log_.times.size(), 4u);
  EXPECT_LT(log_.times[1], log_.times[2]);  // A2 ended before B
  EXPECT_EQ(log_.times[3], log_.times[2]);  // the follower started as B ended
}

TEST_F(ObjectActionsTest, EmptyGroupsAndUnmatchedEndsChangeNothing) {
  ActionGroup* outer = Begin();
  Begin();
  End();  // empty: freed, the outer count as it was
  Frame();
  EXPECT_EQ(outer->pending, 0);
  EXPECT_EQ(objects_->GetOpenGroup(), outer);
  End();
  Frame();
  EXPECT_EQ(objects_->GetOpenGroup(), nullptr);
  End();   // nothing open: reported, nothing changes
  Next();
  Frame();
  EXPECT_EQ(objects_->GetOpenGroup(), nullptr);
  EXPECT_EQ(core_.GetPostedCount(), 0u) << "reports are not kept on the posted list";
  const std::string errors = ReadFileBytes(ErrorLogPath(platform::Now()));
  EXPECT_NE(errors.find("can't EndGroup without BeginGroup!"), std::string::npos) << errors;
  EXPECT_NE(errors.find("can't NextGroup without BeginGroup!"), std::string::npos) << errors;
  PostWait(0, 821);
  RunUntil(clock_.ms + 20);
  EXPECT_EQ(Codes(), (std::vector<int>{821}));
}

TEST_F(ObjectActionsTest, ActionsJoiningAGroupAfterItsPredecessorFinishedStillRun) {
  Begin();
  PostWait(0, 831);
  Next();
  RunUntil(50);  // the first group is done; the second is still open
  EXPECT_EQ(Codes(), (std::vector<int>{831}));
  PostWait(0, 832);
  PostWait(0, 833);
  End();
  RunUntil(100);
  EXPECT_EQ(Codes(), (std::vector<int>{831, 832, 833}));
  // A group whose actions all finished while it was open ends cleanly.
  Begin();
  PostWait(0, 834);
  RunUntil(150);
  End();
  Begin();
  PostWait(0, 835);
  End();
  RunUntil(200);
  EXPECT_EQ(Codes(), (std::vector<int>{831, 832, 833, 834, 835}));
  EXPECT_EQ(objects_->GetOpenGroup(), nullptr);
}

TEST_F(ObjectActionsTest, CancelByHandleGroupAndObjectDropsCompletions) {
  Probe* mover = Add(40, 40, 2, 2, false);
  const uint64_t byHandle = PostWait(100, 841);
  PostWait(100, 842, mover);
  ActionGroup* g = Begin();
  PostWait(100, 843);
  Begin();
  PostWait(100, 844);
  End();
  Next();
  PostWait(0, 845);
  End();
  PostWait(100, 846);  // outside the group: runs on
  Frame();
  EXPECT_EQ(objects_->GetEventCount(), 6);
  core_.PostMessage(MODULE_OBJECT, MSG_CANCEL_ACTION, static_cast<std::intptr_t>(byHandle), 0);
  core_.PostMessage(MODULE_OBJECT, MSG_CANCEL_GROUP, reinterpret_cast<std::intptr_t>(g), 0);
  core_.PostMessage(MODULE_OBJECT, MSG_CANCEL_OBJECT_ACTIONS, mover->GetId(), 0);
  RunUntil(400);
  EXPECT_EQ(Codes(), (std::vector<int>{846}));
  EXPECT_EQ(objects_->GetEventCount(), 0);
  // The group is gone: cancelling it again touches nothing.
  PostWait(0, 847);
  objects_->CancelGroup(g);
  RunUntil(450);
  EXPECT_EQ(Codes(), (std::vector<int>{846, 847}));
}

TEST_F(ObjectActionsTest, RemovingAnObjectCancelsItsActions) {
  Probe* doomed = Add(40, 40, 2, 2, false);
  PostWait(50, 851, doomed);
  PostWait(50, 852, target_);
  Frame();
  objects_->RemoveObject(doomed->GetId());
  RunUntil(200);
  EXPECT_EQ(Codes(), (std::vector<int>{852}));
}

// ---- With the paint module --------------------------------------------------

TEST(ObjectModuleWithPainter, AMovedObjectGivesOnePacketWithItsOldAndNewRectangles) {
  TestHome home("objmod_paint_");
  {
    ManualCoreClock clock;
    HeadlessPresenter screen;
    GameCore core(&clock);
    core.Init(nullptr);
    auto* resources = new ResourceModule;
    auto* objects = new ObjectModule;
    auto* paint = new GdiPaintModule(&screen);
    ASSERT_EQ(core.LoadModule(resources, true, true), ORBILON_RETURN_SUCCESS);
    ASSERT_EQ(core.LoadModule(objects, true, false), ORBILON_RETURN_SUCCESS);
    ASSERT_EQ(core.LoadModule(paint, true, true), ORBILON_RETURN_SUCCESS);
    paint->SetSize(64, 48);
    objects->SetCamera(32, 24);
    objects->SetViewSize(64, 48);

    // A 10 x 10 opaque red picture.
    std::vector<uint32_t> px(100, 0xFFFF0000u);
    ImageRecord record;
    record.width = 10;
    record.height = 10;
    record.pixels = reinterpret_cast<uint8_t*>(px.data());
    record.byteCount = 400;
    record.frameCount = 1;
    record.framesPerRow = 1;
    uint32_t size = 0;
    uint8_t* pps = EncodePpsImage(&record, nullptr, 1, &size);
    ASSERT_NE(pps, nullptr);
    ResourceKey key;
    resources->AddMemory(&key, "red.pps", pps, size);
    ImageInfo info;
    paint->GetImageInfo(&info, "red", 0);
    ASSERT_NE(info.record, nullptr);

    auto* sprite = new Probe(nullptr, true);
    sprite->image.SetImageInfo(&info);
    sprite->MoveTo(15, 15);
    sprite->SetSize(10, 10);
    sprite->Show();
    objects->AddObject(sprite, nullptr);
    objects->RedrawAll();
    const size_t first = screen.Invalidated().size();
    ASSERT_GE(first, 1u);
    EXPECT_EQ(screen.Picture()[15 * 64 + 15], 0xFFFF0000u);

    sprite->MoveTo(45, 35);
    sprite->Update();
    clock.ms += 20;
    core.Run();
    const std::vector<BlitRect> shown(screen.Invalidated().begin() + static_cast<ptrdiff_t>(first),
                                      screen.Invalidated().end());
    EXPECT_EQ(shown, (std::vector<BlitRect>{{10, 10, 20, 20}, {40, 30, 50, 40}}));
    const std::vector<uint32_t> picture = screen.Picture();
    EXPECT_EQ(picture[35 * 64 + 45], 0xFFFF0000u);
    EXPECT_NE(picture[15 * 64 + 15], 0xFFFF0000u);  // the old place shows the background
    EXPECT_EQ(picture[15 * 64 + 15], picture[0]);

    clock.ms += 20;
    core.Run();  // nothing changed: nothing presented
    EXPECT_EQ(screen.Invalidated().size(), first + 2);
    core.UnloadAllModules();
  }
}

}  // namespace
