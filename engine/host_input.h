// What the engine host window hands to the input module: its mouse, key,
// character, focus and cursor messages in client coordinates. The input
// module implements this beside Module; the host finds it through the core.
#pragma once

#include <cstdint>

class HostInput {
 public:
  virtual ~HostInput() = default;
  virtual void OnMouseMove(int x, int y, uint32_t flags) = 0;
  // delta is the signed wheel delta (120 a notch); x, y client coordinates.
  virtual void OnMouseWheel(int x, int y, int delta, uint32_t flags) = 0;
  virtual void OnLButtonDown(int x, int y, uint32_t flags) = 0;
  virtual void OnLButtonUp(int x, int y, uint32_t flags) = 0;
  virtual void OnLButtonDblClk(int x, int y, uint32_t flags) = 0;
  virtual void OnRButtonDown(int x, int y, uint32_t flags) = 0;
  virtual void OnRButtonUp(int x, int y, uint32_t flags) = 0;
  virtual void OnMButtonDown(int x, int y, uint32_t flags) = 0;
  virtual void OnMButtonUp(int x, int y, uint32_t flags) = 0;
  virtual void OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) = 0;
  virtual void OnKeyUp(uint32_t vk, uint32_t repeat, uint32_t flags) = 0;
  // One GBK byte per call; the module pairs lead and trail bytes.
  virtual void OnChar(uint32_t ch, uint32_t repeat, uint32_t flags) = 0;
  virtual void OnKillFocus() = 0;
  virtual void UpdateCursor() = 0;
};
