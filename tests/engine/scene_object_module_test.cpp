// Scene objects registered with the real ObjectModule: creating through an
// object, bringing to the front of a layer, events, and removal of a tree.
#include <gtest/gtest.h>

#include "engine/game_core.h"
#include "engine/object_module.h"
#include "engine/scene_object.h"
#include "engine/support/manual_core_clock.h"

namespace {

// Runs a real core and ObjectModule on a hand-driven clock, with one root object to create others
// through. clock_ is declared before core_ because the core holds its address and must be
// destroyed first.
class SceneWithModule : public testing::Test {
 protected:
  void SetUp() override {
    module_ = new ObjectModule;
    ASSERT_EQ(core_.LoadModule(module_, true, false), ORBILON_RETURN_SUCCESS);
    root_ = module_->CreateObject(nullptr);
    ASSERT_NE(root_, nullptr);
  }
  // One engine frame 20 ms after the last.
  void Frame() {
    // Time stands still between calls, so nothing posted is delivered until a test asks for a
    // frame.
    clock_.ms += 20;
    core_.Run();
  }
  ManualCoreClock clock_;
  GameCore core_{&clock_};
  ObjectModule* module_ = nullptr;
  SceneObject* root_ = nullptr;
};

}  // namespace

TEST_F(SceneWithModule, RegistrationThroughAnObject) {
  EXPECT_TRUE(root_->IsRegistered());
  auto* child = new SceneObject;
  root_->AddObject(child);
  EXPECT_TRUE(child->IsRegistered());
  EXPECT_EQ(module_->GetObject(child->GetId()), child);
  // The starting z grows with the id: id 12 gives -9988 and id 13 gives -9987. Later objects thus
  // begin above earlier ones, and below any object placed at z 0.
  EXPECT_EQ(child->GetZ(), child->GetId() - 10000.0);
  SceneObject loose, other;
  EXPECT_EQ(loose.AddObject(&other), 0);  // an unregistered object registers nothing
  EXPECT_FALSE(other.IsRegistered());
}

TEST_F(SceneWithModule, BringToFrontOfItsLayer) {
  SceneObject* a = module_->CreateObject(root_);
  SceneObject* b = module_->CreateObject(root_);
  SceneObject* other = module_->CreateObject(root_);
  other->SetLayer(5);
  other->SetZ(500);
  // Each change of z or layer is followed by Update() before BringToFront() is asked to compare
  // the objects.
  other->Update();
  a->SetZ(40);
  a->Update();
  b->SetZ(7);
  b->Update();
  EXPECT_EQ(b->BringToFront(), 1);
  // The highest z among the others in b's layer is 40, so b gets 40 + 1. The 500 of the object in
  // layer 5 would have given 501.
  EXPECT_EQ(b->GetZ(), 41);  // layer 5 does not count
}

TEST_F(SceneWithModule, EventsAndRemovalOfATree) {
  SceneObject* parent = module_->CreateObject(root_);
  SceneObject* child = module_->CreateObject(root_);
  SceneObject* grandchild = module_->CreateObject(root_);
  SceneObject* survivor = module_->CreateObject(root_);
  // Both this link and the grandchild's carry removal with the parent, so removing parent takes
  // two generations along. LINK_MOVE does not, which spares survivor.
  parent->AddChild(child, LINK_FOLLOW_ALL);
  child->AddChild(grandchild, LINK_REMOVE_WITH_PARENT);
  parent->AddChild(survivor, LINK_MOVE);

  EventRecord rec;
  EXPECT_EQ(root_->SendEvent(MakeEventRecord(&rec, child->GetId(), EVENT_SHOW, 0, 0)), 1);
  EXPECT_EQ(child->IsShown(), 1);
  EXPECT_EQ(root_->PostEvent(MakeEventRecord(&rec, child->GetId(), EVENT_HIDE, 0, 0)), 1);
  EXPECT_EQ(child->IsShown(), 1);  // delivered at the module's next run
  // By the end of the second frame the posted hide must have arrived.
  Frame();
  Frame();
  EXPECT_EQ(child->IsShown(), 0);

  // The ids are read now because the objects are deleted by RemoveObject() and must not be touched
  // afterwards.
  const int childId = child->GetId(), grandId = grandchild->GetId();
  const int count = module_->GetObjectCount();
  module_->RemoveObject(parent->GetId());
  EXPECT_EQ(module_->GetObject(childId), nullptr);
  EXPECT_EQ(module_->GetObject(grandId), nullptr);
  // Three objects go: parent, child and grandchild. The survivor stays registered with its parent
  // pointer cleared, so it does not point at freed memory.
  EXPECT_EQ(module_->GetObjectCount(), count - 3);
  EXPECT_EQ(survivor->GetParent(), nullptr);
}
