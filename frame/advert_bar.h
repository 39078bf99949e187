// CAdvertBar ("AdvertBar"): the side bar's top bar in a normal room. Two
// tabs: the advert page in the web view, and the score table of the players
// at the table hand by hand (newest hand first, at most 30); the advert
// comes back by itself a while after each switch to the score table, at
// most a set number of times. The web view is made with the first address
// to show (the advert page once the game data are in, or a ranking page);
// until then the advert tab shows the bar's own empty face.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/ui_object.h"

class CanvasObject;
class CAdvertHtmlCtrl;
class CButtonObject;
class CHtmlPicture;
class CSkinScrollBar;

class CAdvertBar : public CUIObject {
 public:
  static constexpr const char* kName = "AdvertBar";
  static constexpr const char* kAdvertTabImage = "btnAdvertTab";
  static constexpr const char* kDepositTabImage = "btnDepositTab";
  static constexpr const char* kScoreTabImage = "btnScoreTab";
  static constexpr const char* kTitleImage = "bitHistoryTitle";
  static constexpr const char* kColumnLine = "jf_line";
  static constexpr int kShowAdvert = 19840402, kShowScore = 19840403, kReshow = 19840404, kTableClick = 19840405;
  static constexpr int kNameColumn = 110, kMaxHands = 30;
  static constexpr uint32_t kKey = 0xFF00FF;

  CAdvertBar();
  ~CAdvertBar() override;

  int OnCreate() override;
  int OnEvent(const EventRecord* rec) override;

  // The bar's size; lays it out again.
  void SetBarSize(int width, int height);
  int BarWidth() const { return width_; }
  int BarHeight() const { return height_; }

  virtual void LoadAdvertPage();
  virtual void Layout();
  virtual void ClickItemByText(const std::string& text);
  virtual void RefreshPage();
  virtual void Navigate(const std::string& url);
  virtual void CreateScoreHistory();
  virtual void RebuildScoreHistory();
  virtual void ScrollScoreHistory(int position);
  virtual void ScrollScoreBack();
  virtual void ScrollScoreForward();
  virtual void ShowAdvertTab();
  virtual void ShowScoreTab();
  virtual void OnReshowTimer();
  virtual bool IsAdvertShown();
  virtual void HideWebView();
  virtual void ShowWebView();

  // The second tab's picture for the room's kind (known with the game data).
  void UpdateScoreTab();
  // The score table's columns for n hands played (the total and the hands).
  static int ScoreColumns(int hands);
  // The advert address of the settings, empty when none is set (a host of
  // the reserved .invalid domain counts as none: it never resolves).
  static std::string ConfiguredAdvertUrl();

  CButtonObject* GetAdvertTab() const { return advertTab_; }
  CButtonObject* GetScoreTab() const { return scoreTab_; }
  CanvasObject* GetScoreTable() const { return table_; }
  CSkinScrollBar* GetScrollBar() const { return scroll_; }
  CAdvertHtmlCtrl* GetWebView() const { return web_.get(); }
  // Where the page shows in the scene; null without a web view.
  CHtmlPicture* GetPage();
  bool IsScoreActive() const { return scoreActive_; }
  int ReshowsLeft() const { return reshowsLeft_; }
  int ReshowPeriod() const { return reshowPeriod_; }
  int TableOffset() const { return tableOffset_; }

 protected:
  // Draws the grid: the game's table leaves the header row without lines.
  virtual void DrawGrid(int width, int height, int columns, int header, int row, int rows);
  // The header texts' weight (the game's are bold).
  virtual int HeaderWeight() { return 400; }
  // The advert tab's left edge from the bar's (the game's touches the second).
  virtual int AdvertTabInset() { return 0; }
  // Where the table is drawn and scrolled.
  void PlaceTable();
  int ViewLeft();
  int ViewTop();

  CButtonObject* advertTab_ = nullptr;
  CButtonObject* scoreTab_ = nullptr;
  CanvasObject* body_ = nullptr;
  CanvasObject* table_ = nullptr;
  CSkinScrollBar* scroll_ = nullptr;
  int width_ = 100, height_ = 100;

 private:
  std::unique_ptr<CAdvertHtmlCtrl> web_;
  int reshowPeriod_ = 10;
  int reshowsLeft_ = 3;
  bool scoreActive_ = false;
  int tableWidth_ = 0;
  int tableOffset_ = 0;
  uint64_t reshowTimer_ = 0;
  void ArmReshow();
  // The web view, made on the first address to show; false when it cannot be.
  bool MakeWebView();
  // The page's picture over the web view's rectangle.
  void CreatePage();
  void ShowPage(bool show);
  int pageId_ = 0;
};
