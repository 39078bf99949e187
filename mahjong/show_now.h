// Shows or hides a table object and updates it at once, so the next present
// draws the change; nothing for a missing object.
#pragma once

#include "engine/scene_object.h"

inline void ShowNow(SceneObject* o, bool show) {
  if (!o) return;
  if (show) {
    o->Show();
  } else {
    o->Hide();
  }
  o->Update();
}
