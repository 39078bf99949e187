// CMahjongFrame: the mahjong level of the "GameFrame" scene root. It keeps
// the frame's behaviour with the mahjong skin's geometry (narrow view margins,
// inset table corners, spaced title buttons, the auto-play banner above the
// table's middle on the clock's line), folds the side bar on work areas up to
// 1023 pixels, narrows the score tab, slides request boxes in flush with the
// bottom edge, and shows the detail card with the recharge and clear-score
// buttons that open the pay and props shop pages.
#pragma once

#include <string>

#include "frame/game_frame_object.h"

class CButtonObject;

class CMahjongFrame : public CGameFrameObject {
 public:
  static constexpr int kScoreTabHeight = 25;
  // The side bar folds on a work area this narrow or narrower.
  static constexpr int kFoldWidth = 1023;
  static constexpr int kViewSideMargin = 1, kTableCornerInset = 13;
  // The auto-play banner sits this far above the table area's centre.
  static constexpr int kAutoPlayRaise = 35;
  static constexpr const char* kClearScoreImage = "btn_clearzero";
  static constexpr const char* kRechargeImage = "btn_recharge";

  int OnEvent(const EventRecord* rec) override;
  void InitLayoutMetrics() override;
  void DrawTopFrame() override;
  void DrawLeftFrame() override;
  void PlaceAutoPlayBanner() override;
  void SlideInExitRequest(CSysMsgBox* box) override;
  void ShowPlayerDetails(const UserRecord& user) override;
  void ShowStatisticsAt(int userId, int x, int y) override;
  void ShowStatisticsBesideUserList(int userId, int pinned) override;
  CButtonObject* GetClearScoreButton() const { return clearScoreButton_; }
  CButtonObject* GetRechargeButton() const { return rechargeButton_; }

  // Slides a request box in from below the bottom-right corner of the view,
  // ending flush with the bottom edge, 4 px from the right one.
  virtual void SlideInBox(SceneObject* box);
  virtual void OpenPayPage();
  virtual void OpenShopPage();

  // Where a box of that size ends (its centre).
  static void SlideInTarget(int viewWidth, int viewHeight, int boxWidth, int boxHeight, int* x, int* y);
  // The addresses: the pay site's root, the shop site's "/props".
  static std::string PayPageUrl(const std::string& paySite);
  static std::string ShopPageUrl(const std::string& shopSite);

 protected:
  // How a page is opened (the application's opener unless replaced).
  virtual void OpenPage(const std::string& url);
  int GetViewSideMargin() override { return kViewSideMargin; }
  int GetFoldWidth() override { return kFoldWidth; }
  int GetTableCornerInset() override { return kTableCornerInset; }

 private:
  // Makes the card's own buttons on the first detail card.
  void BuildDetailButtons();
  void SetClearScoreShown(bool shown);

  CButtonObject* clearScoreButton_ = nullptr;
  CButtonObject* rechargeButton_ = nullptr;
};
