// SpriteObject: a scene object that shows one frame of a picture held by the
// paint module's cache. It holds an image reference and nothing else.
#pragma once

#include <cstdint>

#include "engine/image_ref.h"
#include "engine/scene_object.h"

class SpriteObject : public SceneObject {
 public:
  SpriteObject() = default;
  ~SpriteObject() override = default;

  int GetObjectType() override { return OBJECT_SPRITE; }
  ImageRef* GetImageRef() override { return &image_; }

  // Takes a copy of the descriptor; with resize the object takes its size.
  virtual void SetImage(const ImageInfo* info, bool resize);
  // 0xFF00FF blends, any other key selects matte drawing.
  virtual void SetColorKey(uint32_t key);

  // Frame operations; none of them updates the object, the caller does.
  ImageInfo* GetImageInfo(ImageInfo* out) const { return image_.GetImageInfo(out); }
  int GetFrameCount() const { return image_.GetFrameCount(); }
  int GetFrame() const { return image_.GetFrame(); }
  uint32_t GetTotalDuration() const { return image_.GetTotalDuration(); }
  uint32_t GetFrameDuration(int frame) const;
  // The time from frame a to frame b going forward (wrapping past the end).
  uint32_t GetDurationBetween(int a, int b) const;
  // Returns the new frame's duration.
  uint32_t SetFrame(int n);
  void AdvanceByTime(uint32_t elapsed, int startFrame) { image_.AdvanceByTime(elapsed, startFrame); }
  uint32_t NextFrame() { return image_.NextFrame(); }

 private:
  ImageRef image_;
};
