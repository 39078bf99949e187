// CMahjongFrame: the mahjong level of the "GameFrame" scene root. It keeps
// the frame's behaviour, narrows the score tab, slides request boxes in flush
// with the bottom edge, and opens the pay and props shop pages (from the
// detail card's recharge and clear-score buttons).
#pragma once

#include <string>

#include "frame/game_frame_object.h"

class CButtonObject;

class CMahjongFrame : public CGameFrameObject {
 public:
  static constexpr int kScoreTabHeight = 25;
  // The side bar folds on a work area this narrow or narrower.
  static constexpr int kFoldWidth = 1023;

  int OnEvent(const EventRecord* rec) override;
  void InitLayoutMetrics() override;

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

  CButtonObject* clearScoreButton_ = nullptr;
};
