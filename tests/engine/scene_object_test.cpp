// Scene objects: geometry that children follow by their link flags, show and
// hide rules, rotation with the engine's pi, subscriptions, events, hit tests
// and the destructor cascade, against a recording stand-in for ObjectModule.
#include "engine/scene_object.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "engine/game_core.h"
#include "engine/image_ref.h"
#include "engine/input_module_events.h"

namespace {

// Registers objects, delivers sent and posted events and deletes removed
// objects, as ObjectModule does for the messages scene objects hand it.
class RecordingObjects : public Module {
 public:
  bool Init() override { return true; }
  bool Release() override { return true; }
  int Run() override { return 1; }
  int GetModuleID() override { return MODULE_OBJECT; }
  const char* GetModuleName() override { return "ObjectModule"; }
  // Messages are matched by number and p1 carries a pointer, to the object for 1015 and 1021 and
  // to the event record for 1017 and 1018. Any other message is answered with 0.
  int OnMessage(int message, std::intptr_t p1, std::intptr_t) override {
    switch (message) {
      case 1015: {  // remove
        auto* obj = reinterpret_cast<SceneObject*>(p1);
        // Unregistering and recording come before the delete. The destructor sends this same
        // message again for children linked for removal, so the calls nest, and a parent's id ends
        // up ahead of its child's in removed.
        objects.erase(obj->GetId());
        removed.push_back(obj->GetId());
        delete obj;
        return 0;
      }
      case 1017: {  // send
        const auto* rec = reinterpret_cast<const EventRecord*>(p1);
        auto it = objects.find(rec->target);
        // The receiver's own result is passed back to the sender, and an unknown id gives 0. This
        // is how SendEvent() can return what OnEvent() answered.
        return it == objects.end() ? 0 : it->second->OnEvent(rec);
      }
      case 1018:  // post: a copy, delivered later
        // Posted records are stored here and not delivered, so tests can inspect them and see that
        // the target has received nothing yet.
        posted.push_back(*reinterpret_cast<const EventRecord*>(p1));
        return 1;
      case 1021:
        updates.push_back(reinterpret_cast<SceneObject*>(p1)->GetId());
        return 0;
    }
    return 0;
  }
  void Register(SceneObject* obj) {
    // Ids count up from 1, so 0 stays the mark of an unregistered object. The increment happens
    // here and the next line uses the new value.
    obj->Attach(GetCore(), ++lastId);
    objects[lastId] = obj;
  }
  std::map<int, SceneObject*> objects;
  std::vector<int> removed, updates;
  std::vector<EventRecord> posted;
  int lastId = 0;
};

// Counts the events an object receives.
class Probe : public SceneObject {
 public:
  int OnEvent(const EventRecord* rec) override {
    codes.push_back(rec->code);
    // Adding 6 makes the result recognisable: the base class answers 1 for a show event, so the
    // sender must see 7. A fixed return value in between would be noticed.
    return SceneObject::OnEvent(rec) + 6;
  }
  std::vector<int> codes;
};

class SceneObjectTest : public testing::Test {
 protected:
  void SetUp() override {
    objects_ = new RecordingObjects;
    ASSERT_EQ(core_.LoadModule(objects_, true, false), ORBILON_RETURN_SUCCESS);
  }
  template <class T = SceneObject>
  T* Make() {
    auto* o = new T;
    objects_->Register(o);
    return o;
  }
  void TearDown() override {
    // begin() is fetched anew each round because deleting an object can remove its children from
    // the same map, which would break a plain loop over it. The entry is erased before the delete
    // so the map never holds a dead object. This runs before core_ is destroyed, so the
    // destructors can still send messages.
    while (!objects_->objects.empty()) {
      SceneObject* o = objects_->objects.begin()->second;
      objects_->objects.erase(objects_->objects.begin());
      delete o;
    }
  }
  GameCore core_;
  RecordingObjects* objects_ = nullptr;
};

}  // namespace

TEST(SceneObjectBasics, NewObject) {
  SceneObject o;
  // A new object starts far outside any screen, so it can't be seen or hit before it is moved.
  EXPECT_EQ(o.GetX(), -100000.0);
  EXPECT_EQ(o.GetY(), -100000.0);
  EXPECT_EQ(o.GetAlpha(), 1.0);
  EXPECT_EQ(o.IsShown(), 0);
  EXPECT_EQ(o.GetId(), 0);
  EXPECT_FALSE(o.IsRegistered());
  EXPECT_EQ(o.GetObjectType(), 1);
  // Without registration there is no module to reach, so bringing to front, sending and posting
  // all answer 0.
  EXPECT_EQ(o.BringToFront(), 0);
  EventRecord rec;
  MakeEventRecord(&rec, 5, EVENT_SHOW, 0, 0);
  EXPECT_EQ(o.SendEvent(&rec), 0);
  EXPECT_EQ(o.PostEvent(&rec), 0);
  o.SetLayer(static_cast<uint32_t>(-1));
  // The converted -1 is 4294967295 as an unsigned value and is stored as layer 1000000.
  EXPECT_EQ(o.GetLayer(), 1000000u);
  // Neither an empty name nor null changes what is stored: the empty one leaves the name null
  // here, and null leaves "Board" in place below.
  o.SetName("");
  EXPECT_EQ(o.GetName(), nullptr);
  o.SetName("Board");
  o.SetName(nullptr);
  EXPECT_STREQ(o.GetName(), "Board");
  // Pins the combined value of the link flags, so changing a single bit is noticed.
  EXPECT_EQ(LINK_FOLLOW_ALL, 0x1BC0EBu);
}

TEST(SceneObjectBasics, UnregisteredChildrenAreKeptApart) {
  // Before registration every id is 0; links still hold the right objects.
  SceneObject parent, a, b;
  // A new link returns the parent's number of children after adding, here 1 and then 2. Linking
  // the same child again returns 0.
  EXPECT_EQ(parent.AddChild(&a, LINK_MOVE), 1);
  EXPECT_EQ(parent.AddChild(&b, LINK_MOVE), 2);
  EXPECT_EQ(parent.AddChild(&a, LINK_Z), 0);  // already linked: flags replaced
  // All three ids are 0, so a removal by id would find a first. That a is the one left shows the
  // link is matched by pointer.
  b.SetParent(nullptr);
  ASSERT_EQ(parent.Children().size(), 1u);
  EXPECT_EQ(parent.Children()[0].child, &a);
  // The new flags replace LINK_MOVE; they are not combined with it.
  EXPECT_EQ(parent.Children()[0].flags, uint32_t{LINK_Z});
}

TEST(SceneObjectBasics, AnAncestorIsNeverLinkedBelowItsDescendant) {
  // root -> mid -> leaf; linking root or mid under leaf would make a loop that
  // every propagation and the destructor would follow for ever.
  SceneObject root, mid, leaf;
  ASSERT_EQ(root.AddChild(&mid, LINK_FOLLOW_ALL), 1);
  ASSERT_EQ(mid.AddChild(&leaf, LINK_FOLLOW_ALL), 1);
  // A refused link answers 0 and leaves both objects as they were, which the next four checks
  // confirm.
  EXPECT_EQ(leaf.AddChild(&root, LINK_FOLLOW_ALL), 0);
  EXPECT_EQ(leaf.AddChild(&mid, LINK_FOLLOW_ALL), 0);
  EXPECT_TRUE(leaf.Children().empty());
  EXPECT_EQ(root.GetParent(), nullptr);
  EXPECT_EQ(mid.GetParent(), &root);
  root.MoveBy(2, 3);
  root.Hide();
  // The leaf moved by 2 exactly once, passed down through mid. A second path to it would have
  // added the delta again.
  EXPECT_EQ(leaf.GetX(), -100000.0 + 2);
  // A sibling may still move under another branch.
  SceneObject other;
  EXPECT_EQ(root.AddChild(&other, LINK_MOVE), 2);
  // Linking under a new parent takes the child out of the old parent's list, so root is left with
  // mid alone. An object has one parent at a time.
  EXPECT_EQ(leaf.AddChild(&other, LINK_MOVE), 1);
  EXPECT_EQ(other.GetParent(), &leaf);
  EXPECT_EQ(root.Children().size(), 1u);
}

TEST_F(SceneObjectTest, ChildrenFollowByLinkFlags) {
  SceneObject* parent = Make();
  SceneObject* mover = Make();
  SceneObject* still = Make();
  // All three are placed at the origin before they are linked, so the positions checked below are
  // just the passed-on deltas.
  parent->MoveTo(0, 0);
  mover->MoveTo(0, 0);
  still->MoveTo(0, 0);
  parent->AddChild(mover, LINK_MOVE | LINK_Z | LINK_ALPHA | LINK_SIZE);
  parent->AddChild(still, LINK_INPUT);
  parent->MoveBy(3, 4);
  parent->SetAlpha(0.5);
  parent->SetSize(7, 8);
  parent->EnableInput(true);
  EXPECT_EQ(mover->GetX(), 3);
  EXPECT_EQ(mover->GetY(), 4);
  EXPECT_EQ(mover->GetAlpha(), 0.5);
  EXPECT_EQ(mover->GetWidth(), 7);
  EXPECT_FALSE(mover->IsInputEnabled());
  EXPECT_EQ(still->GetX(), 0);
  EXPECT_TRUE(still->IsInputEnabled());

  // z clamps at 999989 while the child takes the unclamped delta.
  parent->SetZ(999988);
  // SetZ() on the parent also shifted mover through LINK_Z, so its z is set back to 0 to make the
  // next delta readable.
  mover->SetZ(0);
  parent->AddZ(5);
  // 999988 + 5 would be 999993 and is cut to 999989, so the parent really rises by 1 while the
  // child rises by the full 5. Their distance changes at the limit.
  EXPECT_EQ(parent->GetZ(), 999989.0);
  EXPECT_EQ(mover->GetZ(), 5);

  // The clip rectangle moves with the object only with both clip flags.
  parent->SetClipRect(0, 0, 10, 10);
  parent->AddFlags(OBJ_CLIP_MOVES);
  parent->MoveBy(1.7, -1.2);
  ViewRect clip;
  // The edges are moved first and then cut toward zero: 0 + 1.7 gives 1, 0 - 1.2 gives -1, 11.7
  // gives 11 and 8.8 gives 8. Cutting the delta first would give 9 for the bottom edge, and
  // rounding down would give -2 for the top.
  EXPECT_EQ(*parent->GetClipRect(&clip), (ViewRect{1, -1, 11, 8}));

  EXPECT_EQ(parent->GetChildLink(mover->GetId()), uint32_t{LINK_MOVE | LINK_Z | LINK_ALPHA | LINK_SIZE});
  EXPECT_TRUE(parent->HasDescendant(still->GetId()));
  // Removing by id undoes both sides of the link, the parent's list and the child's parent
  // pointer.
  parent->RemoveChild(still->GetId());
  EXPECT_EQ(still->GetParent(), nullptr);
  EXPECT_FALSE(parent->HasChild(still->GetId()));
}

TEST_F(SceneObjectTest, ShowAndHide) {
  SceneObject* parent = Make();
  SceneObject* follower = Make();
  SceneObject* hiddenBefore = Make();
  SceneObject* shown = Make();
  parent->AddChild(follower, LINK_HIDE_WITH_PARENT);
  parent->AddChild(hiddenBefore, LINK_HIDE_WITH_PARENT);
  parent->AddChild(shown, LINK_SHOW);
  parent->Show();
  // The follower is shown by its own call, because LINK_HIDE_WITH_PARENT alone does not make a
  // child appear with its parent. hiddenBefore is left hidden on purpose.
  follower->Show();
  EXPECT_EQ(shown->IsShown(), 1);
  EXPECT_EQ(hiddenBefore->IsShown(), 0);
  parent->Hide();
  EXPECT_EQ(follower->IsShown(), 0);
  EXPECT_EQ(shown->IsShown(), 1);  // LINK_SHOW does not hide
  parent->Show();
  // A child reappears if it was the parent's Hide() that hid it. hiddenBefore was already hidden
  // at that moment, so showing the parent must not reveal it.
  EXPECT_EQ(follower->IsShown(), 1);
  EXPECT_EQ(hiddenBefore->IsShown(), 0);
  // Whatever is remembered between Hide() and Show() must not remain in the link flags afterwards.
  EXPECT_EQ(parent->GetChildLink(follower->GetId()), uint32_t{LINK_HIDE_WITH_PARENT});

  // Visible is a separate switch and updates the object.
  objects_->updates.clear();
  parent->SetVisible(false);
  EXPECT_FALSE(parent->IsVisible());
  EXPECT_EQ(parent->IsShown(), 1);
  // Exactly one update, for the parent itself; the linked children are not updated by this switch.
  EXPECT_EQ(objects_->updates, std::vector<int>{parent->GetId()});
}

TEST_F(SceneObjectTest, RotationUsesTheEnginePi) {
  SceneObject* parent = Make();
  SceneObject* child = Make();
  parent->MoveTo(100, 100);
  child->MoveTo(110, 100);
  parent->AddChild(child, LINK_ROTATE);
  parent->RotateBy(90);
  // The child sits 10 to the right of the parent and a turn of 90 takes it 10 up, to (100, 90).
  // The rest in x fits a pi of 3.14159: the cosine of half of it is about 0.00000133, times 10 is
  // 0.0000133. With a more exact pi this check would fail.
  EXPECT_NEAR(child->GetX(), 100.0000133, 1e-7);
  EXPECT_NEAR(child->GetY(), 90.0000000, 1e-7);
  EXPECT_NE(child->GetX(), 100.0);
  // The child is turned as well as carried around the parent's position.
  EXPECT_EQ(child->GetAngle(), 90);
  parent->SetAngle(0);
  EXPECT_EQ(parent->GetAngle(), 0);
}

TEST_F(SceneObjectTest, ResizeAndScale) {
  SceneObject* parent = Make();
  SceneObject* scaled = Make();
  SceneObject* sized = Make();
  parent->SetSize(10, 10);
  scaled->SetSize(4, 5);
  sized->SetSize(4, 5);
  parent->AddChild(scaled, LINK_SCALE);
  parent->AddChild(sized, LINK_SIZE);
  parent->Resize(20, 30);
  // The parent goes from 10 x 10 to 20 x 30, so the factors are 2 and 3 and the child's 4 x 5
  // becomes 8 x 15. Each axis is scaled on its own.
  EXPECT_EQ(scaled->GetWidth(), 8);
  EXPECT_EQ(scaled->GetHeight(), 15);
  EXPECT_EQ(sized->GetWidth(), 4);  // LINK_SIZE does not follow Resize
  parent->Resize(-3, 20);
  // A negative size is stored as 0, which leaves no width to compute the next factor from.
  EXPECT_EQ(parent->GetWidth(), 0);
  parent->Resize(6, 7);  // from a zero width: the child is resized, not scaled
  EXPECT_EQ(scaled->GetWidth(), 6);
  EXPECT_EQ(scaled->GetHeight(), 7);
}

TEST_F(SceneObjectTest, TopMost) {
  SceneObject* parent = Make();
  SceneObject* child = Make();
  SceneObject* late = Make();
  // Linked with no flags at all, which shows that becoming topmost reaches every child whatever
  // its link says. A child added later takes it over at the moment it is linked.
  parent->AddChild(child, 0);
  parent->SetTopMost();
  EXPECT_EQ(child->GetLayer(), LAYER_TOPMOST);
  EXPECT_TRUE(child->GetFlags() & OBJ_TOPMOST);
  parent->AddChild(late, 0);
  EXPECT_EQ(late->GetLayer(), LAYER_TOPMOST);
}

TEST_F(SceneObjectTest, Subscriptions) {
  SceneObject* parent = Make();
  SceneObject* child = Make();
  SceneObject* other = Make();
  parent->AddChild(child, LINK_SUBSCRIPTIONS);
  objects_->updates.clear();
  parent->Subscribe(EVENT_INPUT_FIRST, 42, 80000001, 1, 0);
  // Subscribing to an input code also turns input on, for the object and for the child that
  // receives the subscription. Otherwise the event could never reach them.
  EXPECT_TRUE(parent->IsInputEnabled());
  EXPECT_TRUE(child->IsInputEnabled());
  EXPECT_NE(child->FindSubscription(EVENT_INPUT_FIRST), nullptr);
  const size_t updates = objects_->updates.size();
  parent->Subscribe(EVENT_INPUT_FIRST, 42, 80000001, 2, 3);  // same code, target, emitted code
  EXPECT_EQ(parent->Subscriptions().size(), 1u);
  EXPECT_EQ(objects_->updates.size(), updates);
  // The repeated call changes nothing: param1 stays at the first value, 1, and no further update
  // is sent.
  EXPECT_EQ(parent->FindSubscription(EVENT_INPUT_FIRST)->param1, 1);

  // A non-input code neither turns input on nor reaches the children.
  other->Subscribe(80000005, 1, 80000006, 0, 0);
  EXPECT_FALSE(other->IsInputEnabled());
  parent->Subscribe(80000005, 1, 80000006, 0, 0);
  EXPECT_EQ(child->FindSubscription(80000005), nullptr);

  parent->Subscribe(EVENT_INPUT_FIRST, 43, 80000001, 0, 0);
  // The index is the place to continue from. The list now holds the input code for 42, the code
  // 80000005 and the input code for 43. The index goes from 0 to 1, then past the middle entry to
  // 3, and the last call finds nothing and leaves it at 3.
  int index = 0;
  std::vector<int> targets;
  while (const EventRecord* r = parent->NextSubscription(EVENT_INPUT_FIRST, &index)) targets.push_back(r->target);
  EXPECT_EQ(targets, (std::vector<int>{42, 43}));
  EXPECT_EQ(index, 3);
  parent->Unsubscribe(EVENT_INPUT_FIRST);
  // One call removes the entries for both targets. The child keeps its own copy, so unsubscribing
  // is not passed down as subscribing was.
  EXPECT_EQ(parent->FindSubscription(EVENT_INPUT_FIRST), nullptr);
  EXPECT_NE(child->FindSubscription(EVENT_INPUT_FIRST), nullptr);
}

TEST_F(SceneObjectTest, EventsAndDragging) {
  Probe* target = Make<Probe>();
  SceneObject* sender = Make();
  EventRecord rec;
  EXPECT_EQ(sender->SendEvent(MakeEventRecord(&rec, target->GetId(), EVENT_SHOW, 0, 0)), 7);
  EXPECT_EQ(target->IsShown(), 1);
  // Target 0, an unknown id and, for posting, code 0 are all answered with 0 and reach nobody.
  EXPECT_EQ(sender->SendEvent(MakeEventRecord(&rec, 0, EVENT_SHOW, 0, 0)), 0);
  EXPECT_EQ(sender->SendEvent(MakeEventRecord(&rec, 999, EVENT_SHOW, 0, 0)), 0);
  EXPECT_EQ(sender->PostEvent(MakeEventRecord(&rec, target->GetId(), 0, 0, 0)), 0);
  EXPECT_EQ(sender->PostEvent(MakeEventRecord(&rec, target->GetId(), EVENT_HIDE, 0, 0)), 1);
  rec.code = 1;  // the caller's record may be reused at once
  ASSERT_EQ(objects_->posted.size(), 1u);
  EXPECT_EQ(objects_->posted[0].code, EVENT_HIDE);
  EXPECT_EQ(target->codes, std::vector<int>{EVENT_SHOW});

  // Dragging: the subscription turns EVENT_DRAG into a move by the pointer delta.
  target->MoveTo(10, 10);
  target->SetDraggable(true);
  const EventRecord* sub = target->FindSubscription(EVENT_DRAG);
  ASSERT_NE(sub, nullptr);
  // The record found under EVENT_DRAG describes what is to be emitted: the move event, addressed
  // to the object itself.
  EXPECT_EQ(sub->code, EVENT_DRAG_MOVE);
  EXPECT_EQ(sub->target, target->GetId());
  MouseState mouse;
  mouse.x = 50;
  mouse.y = 60;
  mouse.dx = 3;
  mouse.dy = -2;
  // The second parameter carries the pointer to the mouse state. Its dx and dy are added, 10 + 3 =
  // 13 and 10 - 2 = 8; the pointer position 50, 60 plays no part.
  target->OnEvent(MakeEventRecord(&rec, target->GetId(), EVENT_DRAG_MOVE, 0, reinterpret_cast<std::intptr_t>(&mouse)));
  EXPECT_EQ(target->GetX(), 13);
  EXPECT_EQ(target->GetY(), 8);
  target->SetDraggable(false);
  EXPECT_EQ(target->FindSubscription(EVENT_DRAG), nullptr);

  // Released data is freed by the receiver (the sanitizer checks the leak).
  void* block = std::malloc(32);
  target->OnEvent(MakeEventRecord(&rec, target->GetId(), EVENT_RELEASE_DATA, reinterpret_cast<std::intptr_t>(block), 0));

  // Broadcast reaches only children linked for it.
  Probe* listener = Make<Probe>();
  Probe* deaf = Make<Probe>();
  sender->AddChild(listener, LINK_BROADCAST);
  sender->AddChild(deaf, LINK_MOVE);
  // The target is 0, which SendEvent() would refuse. A broadcast picks its receivers by the link
  // flag instead.
  sender->BroadcastEvent(MakeEventRecord(&rec, 0, 80000009, 0, 0));
  EXPECT_EQ(listener->codes, std::vector<int>{80000009});
  EXPECT_TRUE(deaf->codes.empty());
}

TEST_F(SceneObjectTest, HitTest) {
  SceneObject* o = Make();
  o->SetSize(10, 10);
  o->MoveTo(5, 5);
  EXPECT_EQ(o->HitTest(0, 0), 1);
  // The position is the centre, so a size of 10 at (5, 5) covers 0 to 9. The left and top edges
  // belong to the object, the right and bottom edges at 10 do not.
  EXPECT_EQ(o->HitTest(10, 10), 0);
  EXPECT_EQ(o->HitTest(9, 9), 1);
  o->SetAngle(45);
  EXPECT_EQ(o->HitTest(5, 5), 1);
  // The corner lies about 7.07 from the centre, where the turned square has a side only 5 away.
  // Straight up it now reaches 7.07, to about -2, so (5, -1) is inside.
  EXPECT_EQ(o->HitTest(0, 0), 0);   // a corner turned away
  EXPECT_EQ(o->HitTest(5, -1), 1);  // the turned square reaches further up
  o->SetAngle(0);
  o->SetClipRect(0, 0, 5, 5);
  EXPECT_EQ(o->HitTest(6, 6), 0);
  EXPECT_EQ(o->HitTest(4, 4), 1);
  // The clip is switched off first, so the miss below can only be due to the pixel test.
  o->ClearFlags(OBJ_CLIP);
  o->AddFlags(OBJ_PIXEL_HIT);
  EXPECT_EQ(o->HitTest(4, 4), 0);  // no image: no pixel hit
}

TEST_F(SceneObjectTest, DestructorCascade) {
  SceneObject* root = Make();
  SceneObject* owned = Make();
  SceneObject* grandchild = Make();
  SceneObject* survivor = Make();
  root->AddChild(owned, LINK_FOLLOW_ALL);
  owned->AddChild(grandchild, LINK_REMOVE_WITH_PARENT);
  root->AddChild(survivor, LINK_MOVE);
  const int rootId = root->GetId(), ownedId = owned->GetId(), grandId = grandchild->GetId();
  // The root is taken out of the map by hand and deleted directly, so its own id does not appear
  // in removed. The ids of the others were read beforehand because two of them die with it.
  objects_->objects.erase(rootId);
  delete root;
  EXPECT_EQ(objects_->removed, (std::vector<int>{ownedId, grandId}));
  EXPECT_EQ(survivor->GetParent(), nullptr);
  EXPECT_TRUE(objects_->objects.count(survivor->GetId()));

  // A child that dies first leaves its parent's list.
  SceneObject* parent = Make();
  SceneObject* child = Make();
  parent->AddChild(child, LINK_MOVE);
  objects_->objects.erase(child->GetId());
  // The child's destructor must unlink it, or the parent would later pass moves on to freed
  // memory.
  delete child;
  EXPECT_TRUE(parent->Children().empty());
}

TEST_F(SceneObjectTest, OwnerAndFocus) {
  struct Owner : SceneObject {
    void OnOwnerSet(SceneObject* owned) override { last = owned; }
    SceneObject* last = nullptr;
  };
  Owner* owner = Make<Owner>();
  SceneObject* o = Make();
  o->SetOwner(owner);
  EXPECT_EQ(owner->last, o);
  EXPECT_EQ(o->GetOwner(), owner);
  // Linked without flags: the search for the focus looks at children regardless of what they
  // follow.
  o->AddChild(Make(), 0);
  EXPECT_FALSE(o->ContainsFocus());
  o->Children()[0].child->AddFlags(OBJ_FOCUSED);
  EXPECT_TRUE(o->ContainsFocus());
}

namespace {

// An object drawn from a 4 x 4 image whose left column is transparent.
class Pictured : public SceneObject {
 public:
  // Four bytes a pixel, all 0xFF, so every pixel starts opaque. record.pixels points into px, so
  // the vector must not be resized after construction.
  Pictured() : px(4 * 4 * 4, 0xFF) {
    // The fourth byte of a pixel is its alpha; clearing it at x = 0 in each row makes the left
    // column transparent.
    for (int y = 0; y < 4; ++y) px[(y * 4) * 4 + 3] = 0;
    record.width = 4;
    record.height = 4;
    record.frameCount = 1;
    record.flags = IMAGE_ALPHA;
    record.pixels = px.data();
    record.byteCount = static_cast<uint32_t>(px.size());
    ImageInfo info;
    info.record = &record;
    info.width = 4;
    info.height = 4;
    image.SetImageInfo(&info);
  }
  ImageRef* GetImageRef() override { return &image; }
  std::vector<uint8_t> px;
  ImageRecord record;
  ImageRef image;
};

}  // namespace

TEST_F(SceneObjectTest, PixelHitTest) {
  Pictured* o = Make<Pictured>();
  o->SetSize(4, 4);
  o->MoveTo(10, 10);  // covers 8..11
  o->AddFlags(OBJ_PIXEL_HIT);
  // The left edge is 10 - 4 / 2 = 8, so x = 8 reads column 0 and misses, while x = 9 reads column
  // 1 and hits.
  EXPECT_EQ(o->HitTest(8, 9), 0);   // transparent column
  EXPECT_EQ(o->HitTest(9, 9), 1);
  EXPECT_EQ(o->HitTest(11, 11), 1);
  EXPECT_EQ(o->HitTest(12, 10), 0);  // outside the bounds
  // Turned half round about the truncated centre, the transparent column
  // lands one pixel right of the unturned picture.
  o->SetAngle(180);
  // A half turn about 10 mirrors x to 20 - x. 12 comes from 8, the transparent column, and misses;
  // 11 comes from 9 and 9 comes from 11, both opaque.
  EXPECT_EQ(o->HitTest(12, 10), 0);
  EXPECT_EQ(o->HitTest(11, 10), 1);
  EXPECT_EQ(o->HitTest(9, 10), 1);
}

TEST_F(SceneObjectTest, GeometryBlockAndClipLinks) {
  SceneObject* parent = Make();
  SceneObject* child = Make();
  parent->AddChild(child, LINK_CLIP);
  parent->SetClipRect(1, 2, 3, 4);
  ViewRect r;
  EXPECT_EQ(*child->GetClipRect(&r), (ViewRect{1, 2, 3, 4}));
  // The child gets the clip switched on along with the rectangle; the rectangle alone would have
  // no effect.
  EXPECT_TRUE(child->GetFlags() & OBJ_CLIP);
  ObjectGeometry g;
  parent->SetSize(6, 8);
  parent->MoveTo(10, 20);
  parent->GetGeometry(&g);
  // Changed in the copy, so the child's alpha of 0.25 proves that it came from the block and not
  // through the link to the parent.
  g.alpha = 0.25;
  objects_->updates.clear();
  child->SetGeometry(&g);  // copied whole, no update
  EXPECT_TRUE(objects_->updates.empty());
  EXPECT_EQ(child->GetAlpha(), 0.25);
  // Edges are derived from centre and size: 10 - 6 / 2 = 7 for the left and 20 + 8 / 2 = 24 for
  // the bottom.
  EXPECT_EQ(child->GetLeft(), 7);
  EXPECT_EQ(child->GetBottom(), 24);
  EXPECT_DOUBLE_EQ(child->GetZAbove(), child->GetZ() + 0.0000001);
}
