/*
 * Turns Escape in the multi-line edit box into an event carrying the key, once a target has been
 * set, and leaves the other keys to the base class.
 */
#include "frame/long_text_input.h"

#include "engine/input_module_events.h"
#include "platform/window.h"

namespace {

constexpr unsigned kEscape = platform::vk::kEscape;

}  // namespace

int CLongTextInput::OnKey(unsigned key, uint32_t flags) {
  if (key != kEscape || keyTarget_ == 0 || keyCode_ == 0) return CRichEditObject::OnKey(key, flags);
  MouseState state;
  state.keyDown = key;
  state.keyFlags = flags;
  EventRecord e;
  MakeEventRecord(&e, keyTarget_, keyCode_, 0, reinterpret_cast<std::intptr_t>(&state));
  SendEvent(&e);
  return 1;
}
