// CMatchListItem: one row of the match's ranking list: the rank, the name
// and the score (or "出局" for a player knocked out) on a band of
// "MatchListBlock" whose frame tells the row's kind (5 the leader, 1-2
// promoted rows, 3-4 the others) or the highlight.
#pragma once

#include <cstdint>
#include <string>

#include "session/game_records.h"
#include "ui/rich_item_object.h"

class CanvasObject;

// Events between the rows, the menu and the list.
enum ListCommandId : int {
  kListRowLeft = 1051,
  kListRowRight = 1052,
  kListCopyName = 1053,
  kListCloseMenu = 1054,
  kListDetails = 1055,
  kListCallPlayer = 1056,
  kListRowEnter = 1057,
  kListRowLeave = 1058,
};

class CMatchListItem : public CRichItemObject {
 public:
  static constexpr const char* kBlockImage = "MatchListBlock";
  static constexpr uint32_t kKey = 0xFF00FF;
  static constexpr uint32_t kText = 0x415928, kHighlightText = 0x407382;  // COLORREF

  virtual void Create(int listId, int width, int height, const RankingEntry& entry, int kind);
  virtual void Draw();
  virtual void SetHighlight(bool on);
  virtual std::string GetName() const { return entry_.Name(); }
  virtual int32_t GetUserId() const { return entry_.UserId(); }
  int OnEvent(const EventRecord* rec) override;

  int Kind() const { return kind_; }
  bool IsHighlighted() const { return highlight_; }
  // The band's frame for a kind.
  static int BlockFrame(int kind, bool highlight) { return highlight ? 0 : kind == 5 ? 1 : kind; }

 private:
  CanvasObject* canvas_ = nullptr;
  RankingEntry entry_;
  int kind_ = 3;
  bool highlight_ = false;
};
