#include "frame/box_depth.h"

#include "engine/game_object.h"
#include "session/frame_events.h"

double NextBoxDepth(GameObject* any) {
  int n = any->GetGlobalInt(METRIC_BOX_COUNTER);
  if (n < 1) n = 1;  // unset (-1) or without a core: the counter's start
  ++n;
  any->SetGlobalInt(METRIC_BOX_COUNTER, n);
  return kBoxBaseDepth + kBoxDepthStep * n;
}
