// CCheckBoxObject: a two-frame image (unchecked, checked) that toggles on a
// press and posts its checked or unchecked event.
#pragma once

#include "engine/image_record.h"
#include "ui/ui_object.h"

class CCheckBoxObject : public CUIObject {
 public:
  enum Frame { kFrameUnchecked = 0, kFrameChecked = 1 };

  CCheckBoxObject() = default;
  ~CCheckBoxObject() override = default;

  int GetObjectType() override { return OBJECT_CHECK_BOX; }
  int OnEvent(const EventRecord* rec) override;

  // Needs the box registered; returns the checked state.
  virtual int Create(const ImageInfo* image, int checked);
  virtual int IsChecked() { return checked_; }
  // Posts the matching event even when the state did not change.
  virtual void SetCheck(int checked);
  virtual void SetCheckedEvent(const EventRecord* e);
  virtual void SetUncheckedEvent(const EventRecord* e);
  virtual void Toggle();

 private:
  void ShowFrame(int frame);
  // Posted only with a target and a code.
  void PostIfSet(const EventRecord& e);

  int checked_ = 0;
  EventRecord checkedEvent_;
  EventRecord uncheckedEvent_;
};
