// CMahjongCard: one tile of the table scene, a control wrapping its body (a
// sprite), a drop shadow under it and the frame drawn behind the enlarged
// thrown tile. The table view writes the fields and calls Refresh; the tile
// alone decides its picture, size, place and depth (card_geometry).
#pragma once

#include <functional>

#include "mahjong/card_geometry.h"
#include "ui/ui_object.h"

class CanvasObject;
class SpriteObject;

class CMahjongCard : public CUIObject, public CardFields {
 public:
  static constexpr uint32_t kBodyLink = 0x1BC0EB;
  static constexpr uint32_t kJokerKey = 0x120AF5;
  static constexpr int kRefreshEvent = 80000111;

  CMahjongCard() = default;

  int OnCreate() override;
  int OnEvent(const EventRecord* rec) override;

  // Recomputes picture, size, place and depth from the fields against the
  // table's geometry and shows or hides the tile.
  virtual void Refresh(const TableGeometry& g);
  void Refresh() { Refresh(geometry_ ? geometry_() : TableGeometry{}); }
  virtual void Reset();
  virtual void SetLargeCardImage(const TableGeometry& g);

  // Where the table's geometry comes from (the table view).
  void SetGeometrySource(std::function<TableGeometry()> source) { geometry_ = std::move(source); }

  double Scale = 1.0;
  CardMargins Margins;
  SpriteObject* Body() const { return body_; }
  CanvasObject* Shadow() const { return shadow_; }
  CanvasObject* ThrowBackground() const { return throwBack_; }

 private:
  bool SetCardImage(const TableGeometry& g);
  SpriteObject* body_ = nullptr;
  CanvasObject* shadow_ = nullptr;
  CanvasObject* throwBack_ = nullptr;
  int imageWidth_ = 0, imageHeight_ = 0;  // the picture's size before any scaling
  std::function<TableGeometry()> geometry_;
};
