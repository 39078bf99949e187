// CSafeBoxDlg ("SafeBoxDlg", title "保险箱"): the safe box's balance with
// its banner, the take and save buttons and "关闭". Its buttons' steps go to
// the owner (the input bar), which runs them through SafeBoxFlow.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "frame/skin_panel.h"

class CButtonObject;
class CanvasObject;

class CSafeBoxDlg : public CSkinPanel {
 public:
  static constexpr const char* kName = "SafeBoxDlg";
  static constexpr const char* kTitle = "保险箱";
  static constexpr const char* kTemplate = "系统信息框模板";
  static constexpr const char* kBanner = "保险箱广告";
  static constexpr const char* kFrameLines = "保险箱框线";
  static constexpr const char* kBigButton = "保险箱按钮";
  static constexpr const char* kButton = "系统通知框_按钮";
  static constexpr int kWidth = 366, kHeight = 235;
  static constexpr int kTake = 80000002, kSave = 80000003, kClose = 80000004, kRefresh = 80000005;
  // The banner's click, re-sent to the dialog: the hall opens the payment page.
  static constexpr int kBannerClick = 19840330;
  static constexpr int kPayPageFlag = 1;
  static constexpr uint32_t kLineColour = 0x96AFA5;  // COLORREF
  static constexpr int kButtonGap = 24;

  virtual void Create(int32_t balance);
  // Ignored when negative.
  void SetBalance(int32_t balance);
  int32_t GetBalance() const { return balance_; }
  // The room allows the safe box: the take and save buttons work.
  void SetTransfersEnabled(bool on);
  virtual void DrawContent();
  int OnEvent(const EventRecord* rec) override;

  // What the buttons ask for; kTake, kSave or kRefresh.
  std::function<void(int code)> onStep;

  CButtonObject* GetTakeButton() const { return take_; }
  CButtonObject* GetSaveButton() const { return save_; }
  CanvasObject* GetBanner() const { return banner_; }

 protected:
  // Asks the hall to open a page (the application's way by default).
  virtual void OpenByHall(const std::string& url, int flag);

 private:
  CButtonObject* MakeButton(const char* image, const char* text, int code);
  void PlaceButtons();
  void MakeBanner();
  void OpenPayPage();

  int32_t balance_ = 0;
  CButtonObject* take_ = nullptr;
  CButtonObject* save_ = nullptr;
  CButtonObject* close_ = nullptr;
  CanvasObject* banner_ = nullptr;
};
