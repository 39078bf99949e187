// CDigitNumber: an image-font number that can pad single digits with a
// leading zero (the table's clock) and switch its digit picture.
#pragma once

#include "ui/image_number_object.h"

class CDigitNumber : public CImageNumberObject {
 public:
  void Redraw() override;
  virtual void SetDigitImage(const char* name);
  virtual void SetZeroPad(int on) { zeroPad_ = on; }
  // The text the number shows now.
  const std::string& GetShown() const { return shown_; }

 private:
  int zeroPad_ = 0;
  std::string shown_;
};
