/*
 * Keeps cursor handles under integer ids and remembers one current cursor to show. Handles enter
 * the map through Store; Use and UseSystem pick one, record it in current_ and show it through
 * Apply. A failed pick leaves current_ as it was, so the last good cursor stays. OnEvent drives
 * this from the cursor events, preferring a registered id over the desktop's own cursor.
 */
#include "engine/cursor_object.h"

#include "engine/input_module_events.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/window.h"

namespace {

constexpr int kSystemArrow = 32512;
constexpr int kSystemHand = 32649;

}  // namespace

CursorObject::CursorObject() { SetName(kName); }

CursorObject::~CursorObject() {
  cursors_.clear();
  for (std::intptr_t h : owned_) platform::DestroyCursor(h);
}

std::intptr_t CursorObject::Store(int id, std::intptr_t handle) {
  // A zero handle never enters the map, so a failed load leaves the id free for another attempt.
  if (handle != 0) cursors_[id] = handle;
  return handle;
}

std::intptr_t CursorObject::AddFromFile(const char* path, int id) {
  if (path == nullptr || cursors_.count(id)) return 0;
  return Store(id, platform::LoadCursorFromFile(platform::ToNativePath(platform::GbkToUtf8(path)).c_str()));
}

std::intptr_t CursorObject::AddFromResource(int resource, int id) {
  (void)resource, (void)id;
  return 0;
}

std::intptr_t CursorObject::AddFromPixels(const uint32_t* pixels, int width, int height, int hotX, int hotY, int id) {
  // The id is checked before the cursor is created, so a refused duplicate makes no handle that
  // would need freeing.
  if (pixels == nullptr || width <= 0 || height <= 0 || cursors_.count(id)) return 0;
  const std::intptr_t h = platform::CreateCursorFromPixels(pixels, width, height, hotX, hotY);
  if (h != 0) owned_.push_back(h);
  return Store(id, h);
}

std::intptr_t CursorObject::AddSystem(int number, int id) {
  if (cursors_.count(id)) return 0;
  return Store(id, platform::GetNumberedSystemCursor(number));
}

std::intptr_t CursorObject::Find(int id) {
  auto it = cursors_.find(id);
  return it == cursors_.end() ? 0 : it->second;
}

void CursorObject::Apply() {
  if (current_ != 0) platform::SetCursor(current_);
}

void CursorObject::UseHandle(std::intptr_t handle) {
  if (handle == 0) return;
  current_ = handle;
  Apply();
}

int CursorObject::Use(int id) {
  const std::intptr_t h = Find(id);
  if (h == 0) return 0;
  current_ = h;
  Apply();
  return 1;
}

int CursorObject::UseSystem(int number) {
  const std::intptr_t h = platform::GetNumberedSystemCursor(number);
  if (h == 0) return 0;
  current_ = h;
  Apply();
  return 1;
}

int CursorObject::UseResource(int resource) {
  (void)resource;
  return 0;
}

int CursorObject::OnEvent(const EventRecord* rec) {
  if (rec == nullptr) return 0;
  switch (rec->code) {
    case EVENT_CURSOR_HAND:
      // Use gives 0 when the id is not registered, and the desktop's hand steps in. The event
      // counts as handled even if neither can be had.
      if (!Use(kHandId)) UseSystem(kSystemHand);
      return 1;
    case EVENT_CURSOR_ARROW:
      if (!Use(kArrowId)) UseSystem(kSystemArrow);
      return 1;
    case EVENT_CURSOR_APPLY:
      Apply();
      return 1;
    default:
      return 0;
  }
}
