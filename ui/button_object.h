// CButtonObject: an image button. Its body is a sprite of a four-frame
// picture (normal, hover, pressed or checked, disabled); it plays a sound on
// leave, enter and press, sends its click event on release over the image
// (or on the press), can carry a text layer, and clicks on Enter when it is
// focusable and has the focus.
#pragma once

#include <cstdint>
#include <string>

#include "engine/image_record.h"
#include "ui/ui_object.h"

class CanvasObject;
class SceneObject;
class SpriteObject;

// ButtonFlag word.
enum ButtonFlag : uint32_t {
  BUTTON_CHECKED = 0x1,
  BUTTON_FIRE_ON_PRESS = 0x2,
  BUTTON_FOCUSABLE = 0x4,
};

class CButtonObject : public CUIObject {
 public:
  // Frames of the picture.
  enum Frame { kFrameNormal = 0, kFrameHover = 1, kFramePressed = 2, kFrameDisabled = 3 };
  // Sound slots; the fourth is kept for callers and never played here.
  enum Sound { kSoundLeave = 0, kSoundEnter = 1, kSoundPress = 2, kSoundSpare = 3, kSoundCount = 4 };

  CButtonObject() = default;
  ~CButtonObject() override = default;

  int GetObjectType() override { return OBJECT_IMAGE_BUTTON; }
  int OnEvent(const EventRecord* rec) override;

  // Needs the button registered. image flags go onto the sprite (such as
  // OBJ_PIXEL_HIT); flags are ButtonFlag bits.
  virtual void Create(const ImageInfo* image, const EventRecord* click, int flags, int imageFlags);
  virtual void SetClickEvent(const EventRecord* e);
  virtual void SetImage(const ImageInfo* image, int resize);
  // A canvas over the image, made on first use.
  virtual CanvasObject* GetTextLayer();
  // Indices outside 0..3 are ignored.
  virtual void SetSound(int index, const char* name);
  virtual void OnMouseEnter();
  virtual void OnMouseLeave();
  virtual void OnMouseDown();
  virtual void OnClick();
  virtual void ShowPressed() { SetFrame(kFramePressed); }
  virtual void ShowNormal() { SetFrame(kFrameNormal); }
  virtual int HitTestImage(int x, int y);
  virtual void SetFrame(int n);
  virtual int GetFrame();
  virtual void FireClick();
  // Draws a centred label on the text layer (over what it shows already).
  virtual void SetText(const char* text, uint32_t colour, int size);
  virtual void SetFireOnPress() { flags_ |= BUTTON_FIRE_ON_PRESS; }
  virtual void ClearFireOnPress() { flags_ &= ~uint32_t{BUTTON_FIRE_ON_PRESS}; }
  virtual void SetCheck(int on);
  virtual int IsChecked() { return (flags_ & BUTTON_CHECKED) != 0 ? 1 : 0; }
  virtual int UsesHandCursor() { return handCursor_; }
  virtual void SetUseHandCursor(int on) { handCursor_ = on; }
  virtual void ShowHandCursor() { RequestCursor(true); }
  virtual void ShowArrowCursor() { RequestCursor(false); }

  SpriteObject* GetImage() const { return image_; }
  const EventRecord& GetClickEvent() const { return click_; }
  const std::string& GetSound(int index) const { return sounds_[index < 0 || index >= kSoundCount ? 0 : index]; }

 private:
  void PlaySlot(int index);

  CanvasObject* textLayer_ = nullptr;
  SpriteObject* image_ = nullptr;
  EventRecord click_;
  std::string sounds_[kSoundCount];
  uint32_t flags_ = 0;
  int handCursor_ = 0;
};

// A button added to `owner`'s scene on `picture`, sending `code` to the object
// `target` when clicked (flags and image flags as for Create); null when the
// scene would not take it.
CButtonObject* AddPictureButton(SceneObject* owner, const ImageInfo& picture, int target, int code, int flags = 0,
                                int imageFlags = 0);
