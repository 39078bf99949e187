// CImageNumberObject: a number drawn with an image font from a ten-frame
// digit picture, with an optional suffix and a timed roll toward a target.
#pragma once

#include <cstdint>
#include <string>

#include "ui/image_font_object.h"

class CImageNumberObject : public CImageFontObject {
 public:
  CImageNumberObject() = default;
  ~CImageNumberObject() override = default;

  // Frame i of the picture draws the digit i; nothing for a missing picture.
  virtual void LoadDigits(const char* imageName, int flags);
  virtual int GetValue() { return value_; }
  virtual void SetValue(int value);
  virtual void SetSuffix(const char* suffix);
  virtual void ClearSuffix();
  virtual void AddValue(int delta);
  virtual void Redraw();
  // The roll's action handle; 0 when no action record was free.
  virtual uint64_t RollTo(int target, int step, int interval, const EventRecord* done);
  virtual void StopRolling() { CancelObjectActions(GetId()); }

  const std::string& GetSuffix() const { return suffix_; }

 private:
  static int RollStep(SceneObject* owner, void* data, GameCore* core, uint32_t elapsed);

  int value_ = 0;
  std::string suffix_;
};
