// CQuitAskBox: another player asks to leave the running bout with a typed
// reason; this player agrees or refuses, and the box refuses by itself when
// its countdown (no label) ends.
#pragma once

#include <string>

#include "frame/sys_msg_box.h"

class CQuitAskBox : public CSysMsgBox {
 public:
  static constexpr const char* kNoticeTemplate = "系统通知框模板";
  static constexpr const char* kAgreeImage = "同意";
  static constexpr const char* kRejectImage = "拒绝";
  static constexpr int kMinNameChars = 12;

  virtual void SetupRequest(const char* userName, const char* reason, const char* face, const EventRecord* ok,
                            const EventRecord* cancel, int seconds);
  void CreateCloseButton() override {}
  void StartCountdown(int seconds) override;
  int MeasureText(CanvasObject* canvas, const char* text, int fs) override;
  void DrawText(CanvasObject* canvas, const char* text) override;
  const char* GetTemplateName() override { return kNoticeTemplate; }
  std::string GetBoxTitle() override { return {}; }
  void CreateFace(const char* face) override;
  const std::string& GetReason() const { return reason_; }

 protected:
  // The request's own title line: bold, two rules under it.
  void DrawRequestHead(CanvasObject* canvas, const char* text);
  int nameLength_ = 0;
  std::string reason_;
};
