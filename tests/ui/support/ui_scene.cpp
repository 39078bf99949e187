/*
 * Runs the engine without a window so that a test can step it by hand. The constructor sets up the
 * home directory, core, modules and root in turn; RunFor then moves the clock, and Input and Fire
 * turn mouse state into events. What reaches the root is logged by the Recorder, where Count and
 * Last look it up.
 */
#include "ui/support/ui_scene.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/object_module.h"
#include "engine/paint_module.h"
#include "engine/resource_module.h"
#include "ui/ui_events.h"

namespace ui_test {

std::string CommonPackPath() { return std::string(ZORP_BINARY_DIR) + "/app/skins/common.obr"; }

// The doubles behind param1 are copied into the log, because the test reads it later, when the
// sender's values may have changed. Events that carry no doubles, or a zero param1, leave the
// values at 0.
int Recorder::OnEvent(const EventRecord* rec) {
  Seen s{rec->code, rec->param1, rec->param2, {}};
  if (rec->code == EVENT_SCROLL && rec->param1 != 0) {
    const auto* v = reinterpret_cast<const double*>(rec->param1);
    for (int i = 0; i < 3; ++i) s.values[i] = v[i];
  }
  if (rec->code == EVENT_SLIDER_POS && rec->param1 != 0) s.values[0] = *reinterpret_cast<const double*>(rec->param1);
  seen.push_back(s);
  return GameObject::OnEvent(rec);
}

int Recorder::Count(int code) const {
  int n = 0;
  for (const Seen& s : seen) n += s.code == code;
  return n;
}

const Recorder::Seen* Recorder::Last(int code) const {
  for (auto it = seen.rbegin(); it != seen.rend(); ++it)
    if (it->code == code) return &*it;
  return nullptr;
}

UiScene::UiScene(int width, int height) {
  // The process id and test name keep scenes of different test processes from sharing a directory.
  home_ = std::filesystem::temp_directory_path() /
          ("ui_" + std::to_string(::getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::create_directories(home_);
  setenv("ZORP_HOME", home_.c_str(), 1);
  core_.Init(nullptr);
  auto* resources = new ResourceModule;
  core_.LoadModule(resources, true, false);
  EXPECT_GT(resources->LoadPack(CommonPackPath().c_str()), 0) << "the skin pack " << CommonPackPath();
  paint_ = new GdiPaintModule(&screen_);
  core_.LoadModule(paint_, true, true);
  paint_->SetSize(width, height);
  objects_ = new ObjectModule;
  core_.LoadModule(objects_, true, false);
  objects_->SetViewSize(width, height);
  root_ = new Recorder;
  objects_->AddObject(root_, nullptr);
}

UiScene::~UiScene() {
  core_.UnloadAllModules();
  std::error_code ec;
  std::filesystem::remove_all(home_, ec);
}

// Time moves in whole frames, so ms is rounded up to a multiple of 5: RunFor(12) runs three frames
// and moves the clock 15 ms.
void UiScene::RunFor(int64_t ms) {
  for (int64_t t = 0; t < ms; t += 5) {
    clock_.ms += 5;
    core_.Run();
  }
}

ImageInfo UiScene::Picture(const char* name, int frame) {
  ImageInfo info;
  root_->GetImageInfo(&info, name, frame);
  return info;
}

// The event is built in input_ with param2 pointing at mouse_, so the next Input or Fire
// overwrites both.
const EventRecord* UiScene::Input(int target, int code, int x, int y, int dx, int dy, unsigned key) {
  mouse_ = MouseState{};
  mouse_.x = x;
  mouse_.y = y;
  mouse_.dx = dx;
  mouse_.dy = dy;
  mouse_.keyDown = key;
  return MakeEventRecord(&input_, target, code, 0, reinterpret_cast<std::intptr_t>(&mouse_));
}

void UiScene::Fire(SceneObject* on, int code, int x, int y, int dx, int dy) {
  Input(0, code, x, y, dx, dy);
  int index = 0;
  while (const EventRecord* sub = on->NextSubscription(code, &index)) {
    EventRecord e;
    // A subscription's own param2 wins; 0 there means the event gets the mouse state that Input
    // has just stored.
    MakeEventRecord(&e, sub->target, sub->code, sub->param1, sub->param2 != 0 ? sub->param2 : input_.param2);
    objects_->DispatchEvent(&e);
  }
}

}  // namespace ui_test
