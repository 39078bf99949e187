// CursorObject: the object named "object_cursor" that keeps the program's
// cursors by id and answers the cursor events: ids 0 (arrow) and 1 (hand)
// stand in for the desktop's arrow and hand when they are registered.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/game_object.h"

inline constexpr int EVENT_CURSOR_HAND = 19840357;
inline constexpr int EVENT_CURSOR_ARROW = 19840358;

class CursorObject : public GameObject {
 public:
  static constexpr const char* kName = "object_cursor";
  static constexpr int kArrowId = 0;
  static constexpr int kHandId = 1;

  CursorObject();
  // The map is emptied; the desktop's handles stay with the desktop, the
  // drawn ones are freed.
  ~CursorObject() override;

  int GetObjectType() override { return OBJECT_PLAIN; }

  // Each addition refuses an id already in the map and stores nothing when
  // the cursor cannot be had; the handle or 0.
  virtual std::intptr_t AddFromFile(const char* path, int id);
  // The program carries no cursor resources here: always 0.
  virtual std::intptr_t AddFromResource(int resource, int id);
  // A cursor drawn by the program (0xAARRGGBB pixels, hot spot); the object
  // owns it and frees it with itself.
  virtual std::intptr_t AddFromPixels(const uint32_t* pixels, int width, int height, int hotX, int hotY, int id);
  // A desktop cursor by its number (32512 arrow, 32649 hand, ...).
  virtual std::intptr_t AddSystem(int number, int id);
  virtual std::intptr_t Find(int id);
  // Shows the current cursor, when there is one.
  virtual void Apply();
  virtual void UseHandle(std::intptr_t handle);
  // 0 when the id or the cursor is not there.
  virtual int Use(int id);
  virtual int UseSystem(int number);
  virtual int UseResource(int resource);

  // Hand, arrow and apply; 1 for those, 0 for every other event.
  int OnEvent(const EventRecord* rec) override;

  std::intptr_t GetCurrent() const { return current_; }
  size_t GetCount() const { return cursors_.size(); }

 private:
  std::intptr_t Store(int id, std::intptr_t handle);

  std::map<int32_t, std::intptr_t> cursors_;
  std::vector<std::intptr_t> owned_;
  std::intptr_t current_ = 0;
};
