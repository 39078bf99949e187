// A headless engine for the controls' tests: resource, paint (into a
// picture), object and input modules on a clock the test drives, the skin's
// common pack loaded, and a root object that creates the controls and
// records the events sent to it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_core.h"
#include "engine/game_object.h"
#include "engine/image_record.h"
#include "engine/input_module_events.h"
#include "engine/painter.h"
#include "engine/support/manual_core_clock.h"

class ObjectModule;
class GdiPaintModule;

namespace ui_test {

// The skin pack the build draws beside the program.
std::string CommonPackPath();

// A root that records every event it receives (param1's three doubles too
// when the event is a scroll report).
class Recorder : public GameObject {
 public:
  struct Seen {
    int code;
    std::intptr_t param1, param2;
    double values[3];
  };
  int OnEvent(const EventRecord* rec) override;
  int Count(int code) const;
  const Seen* Last(int code) const;
  std::vector<Seen> seen;
};

class UiScene {
 public:
  UiScene(int width = 320, int height = 240);
  ~UiScene();

  // Registers obj under the root.
  template <class T>
  T* Add(T* obj) {
    root_->AddObject(obj);
    return obj;
  }
  Recorder* Root() const { return root_; }
  ObjectModule* Objects() const { return objects_; }
  GameCore& Core() { return core_; }
  // Frames of 5 ms, as the engine timer gives them.
  void RunFor(int64_t ms);
  uint32_t Now() const { return static_cast<uint32_t>(clock_.ms); }
  ImageInfo Picture(const char* name, int frame = 0);
  // The composed view.
  std::vector<uint32_t> Shown() { return screen_.Picture(); }

  // An input event as the input module hands it over, with its mouse state.
  const EventRecord* Input(int target, int code, int x, int y, int dx = 0, int dy = 0, unsigned key = 0);
  // What the input module does with an input code on an object: every
  // subscription of the object for it becomes an event, delivered now.
  void Fire(SceneObject* on, int code, int x, int y, int dx = 0, int dy = 0);

 private:
  std::filesystem::path home_;
  ManualCoreClock clock_;
  GameCore core_{&clock_};
  HeadlessPresenter screen_;
  ObjectModule* objects_ = nullptr;
  GdiPaintModule* paint_ = nullptr;
  Recorder* root_ = nullptr;
  MouseState mouse_;
  EventRecord input_;
};

}  // namespace ui_test
