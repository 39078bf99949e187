// The own row under the mouse: a tile rises while the pointer rests on it,
// the right button drags a tile to another place in the row, and a click on
// the bare table ends auto-play.
#include <cmath>

#include "engine/input_module_events.h"
#include "engine/sprite_object.h"
#include "mahjong/mahjong_card.h"
#include "mahjong/mahjong_view.h"

namespace {

constexpr char kHoverSound[] = "SndDe.wav";
// A dragged tile rides over every other tile of the table.
constexpr double kDragLift = 2900;
constexpr double kLookerHoverAlpha = 0.8;

const MouseState* MouseOf(const EventRecord* rec) { return reinterpret_cast<const MouseState*>(rec->param2); }

}  // namespace

void CMahjongView::SubscribeTileMouse(CMahjongCard* card, int index) {
  SpriteObject* body = card ? card->Body() : nullptr;
  if (!body) return;
  const int view = GetId();
  body->Subscribe(EVENT_MOUSE_ENTER, view, kTileEnterEvent, index, 0);
  body->Subscribe(EVENT_MOUSE_LEAVE, view, kTileLeaveEvent, index, 0);
  body->Subscribe(EVENT_RBUTTON_DOWN, view, kTileDragBeginEvent, index, 0);
  body->Subscribe(EVENT_RDRAG, view, kTileDragEvent, index, 0);
  body->Subscribe(EVENT_RBUTTON_UP, view, kTileDropEvent, index, 0);
}

bool CMahjongView::OnHandMouse(const EventRecord* rec) {
  if (rec->code == kTableClickEvent) {
    // Only a press on the felt itself: a tile, a button or a board under
    // the pointer has its own meaning for the click.
    const MouseState* m = MouseOf(rec);
    const TableGeometry g = Geometry();
    if (flow_ && flow_->AutoPlayOn() && m && m->hovered == 0 && m->x >= g.left && m->x < g.right &&
        m->y >= g.top && m->y < g.bottom)
      ToggleAutoPlay();
    return true;
  }
  if (rec->code != kTileEnterEvent && rec->code != kTileLeaveEvent && rec->code != kTileDragBeginEvent &&
      rec->code != kTileDragEvent && rec->code != kTileDropEvent)
    return false;
  // Only the own row's tiles, never its melds.
  const int index = static_cast<int>(rec->param1);
  if (index < 0 || index >= TileSpriteCount()) return false;
  const CTileTable::Card& c = table_.Pool()[static_cast<size_t>(index)];
  if (c.Position != 3 || c.State != kCardHand || c.MeldKind != 0 || !c.Shown) return false;
  const MouseState* m = MouseOf(rec);
  switch (rec->code) {
    case kTileEnterEvent: OnTileHover(index, m); break;
    case kTileLeaveEvent: OnTileLeave(index, m); break;
    case kTileDragBeginEvent: OnTileDragBegin(index); break;
    case kTileDragEvent:
      if (m) OnTileDrag(index, m->x, m->y);
      break;
    default: OnTileDrop(index); break;
  }
  return true;
}

void CMahjongView::OnTileHover(int index, const MouseState* mouse) {
  (void)mouse;
  OwnTileCursor(true);
  CMahjongCard* sprite = TileSprite(index);
  if (IsLookingOn()) {
    if (sprite) {
      sprite->SetAlpha(kLookerHoverAlpha);
      sprite->Update();
    }
    PlayTableSound(kHoverSound);
    return;
  }
  CTileTable::Card& c = table_.Pool()[static_cast<size_t>(index)];
  if (c.Hovered) return;
  // One raised tile at a time; a tile that left the row under a resting
  // pointer (thrown, melded) keeps no mark either.
  for (CTileTable::Card& other : table_.Pool()) other.Hovered = 0;
  c.Hovered = 1;
  SyncSprites();
  PlayTableSound(kHoverSound);
}

void CMahjongView::OnTileLeave(int index, const MouseState* mouse) {
  OwnTileCursor(false);
  if (IsLookingOn()) {
    if (CMahjongCard* sprite = TileSprite(index)) {
      sprite->SetAlpha(1.0);
      sprite->Update();
    }
    return;
  }
  // The tile rose from under a resting pointer: the pointer never left it.
  if (mouse && mouse->dx == 0 && mouse->dy == 0) return;
  CTileTable::Card& c = table_.Pool()[static_cast<size_t>(index)];
  if (!c.Hovered) return;
  c.Hovered = 0;
  SyncSprites();
  PlayTableSound(kHoverSound);
}

PageRect CMahjongView::GetHandRect() { return OwnHandRect(Geometry()); }

int CMahjongView::HitTestHand(int dragged, int x, int y) {
  const TableGeometry g = Geometry();
  // Every own tile has the picture size of the dragged one (the metric's
  // width before a picture is loaded).
  int w = g.V(OwnTileWidth), h = g.V(OwnHandDepth);
  if (const CTileTable::Card* d = table_.HandCard(3, dragged)) {
    const CMahjongCard* sprite = TileSprite(static_cast<int>(d - table_.Pool().data()));
    if (sprite && sprite->Body() && sprite->Body()->GetWidth() > 0) {
      w = static_cast<int>(sprite->Body()->GetWidth());
      h = static_cast<int>(sprite->Body()->GetHeight());
    }
  }
  OwnRowEdges row{};
  for (int slot = 0; slot < kOwnRowSlots; ++slot) {
    const CTileTable::Card* c = table_.HandCard(3, slot);
    if (!c || !c->Shown || !c->InHand) continue;
    // Where the tile stands in the row, not where a drag has carried it.
    CardFields place = *c;
    place.Hovered = 0, place.Selected = 0;
    row[static_cast<size_t>(slot)] = {true, CalcHandPos(place, g, w, h).x - w / 2};
  }
  return HitTestOwnRow(row, dragged, x, y - GetHandRect().top, w, g.V(OwnHandDepth));
}

void CMahjongView::MoveHandTile(int from, int to) {
  table_.MoveHandTile(from, to);
  SyncSprites();
}

namespace {

// The guards every drag step shares: a player's own tile in play, not dimmed,
// with no claim waiting.
bool MayDrag(const CTileTable::Card& c, const ClaimFlow* flow, bool lookingOn) {
  return !lookingOn && flow && flow->PendingClaim() == 0 && !c.Disabled && c.InHand;
}

}  // namespace

void CMahjongView::OnTileDragBegin(int index) {
  const CTileTable::Card& c = table_.Pool()[static_cast<size_t>(index)];
  CMahjongCard* sprite = TileSprite(index);
  if (!sprite || !MayDrag(c, flow_.get(), IsLookingOn())) return;
  dragging_ = index;
  sprite->SetZ(sprite->Depth + kDragLift);
  sprite->Update();
}

void CMahjongView::OnTileDrag(int index, int x, int y) {
  const CTileTable::Card& c = table_.Pool()[static_cast<size_t>(index)];
  CMahjongCard* sprite = TileSprite(index);
  if (index != dragging_ || !sprite || !MayDrag(c, flow_.get(), IsLookingOn())) return;
  const PageRect r = GetHandRect();
  if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) {
    // Out of the row the tile is let go where it was last.
    OnTileDrop(index);
    return;
  }
  sprite->MoveTo(x, r.bottom - Geometry().V(OwnHandDepth) / 2 - 10);
  sprite->Update();
}

void CMahjongView::OnTileDrop(int index) {
  const CTileTable::Card& c = table_.Pool()[static_cast<size_t>(index)];
  CMahjongCard* sprite = TileSprite(index);
  const bool dragged = index == dragging_;
  dragging_ = -1;
  if (!dragged || !sprite || !MayDrag(c, flow_.get(), IsLookingOn())) {
    SyncSprites();
    return;
  }
  const double w = sprite->GetWidth(), h = sprite->GetHeight();
  const int left = static_cast<int>(std::lround(sprite->GetX() - w / 2));
  const int top = static_cast<int>(std::lround(sprite->GetY() - h / 2));
  const int from = c.SlotIndex;
  MoveHandTile(from, HitTestHand(from, left, top));
  PlayTableSound(kHoverSound);
}
