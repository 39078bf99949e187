// CPeerRequestBox: what the two boxes of another player's request share (to
// leave the bout, to see this player's tiles): the notice template without a
// title or close button, the asker's face on its round back, the request's
// bold head line with two rules under it, and a width that grows with the
// asker's name.
#pragma once

#include <string>

#include "frame/sys_msg_box.h"

class CPeerRequestBox : public CSysMsgBox {
 public:
  static constexpr const char* kNoticeTemplate = "系统通知框模板";
  static constexpr const char* kAgreeImage = "同意";
  static constexpr const char* kRejectImage = "拒绝";
  static constexpr int kMinNameChars = 12;

  void CreateCloseButton() override {}
  const char* GetTemplateName() override { return kNoticeTemplate; }
  std::string GetBoxTitle() override { return {}; }
  void CreateFace(const char* face) override;

 protected:
  // The head line of the request ("<c=255>name<c=0> ..." from format): the
  // name cut to its record's field and kept from opening colour tags.
  std::string RequestText(const char* format, const char* userName);
  // The text area's width: the name's bytes decide it beyond 12 characters.
  int RequestWidth(int fs) const;
  void DrawRequestHead(CanvasObject* canvas, const char* text);
  int nameLength_ = 0;
};
