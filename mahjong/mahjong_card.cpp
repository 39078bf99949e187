/*
 * Builds a tile from a body sprite, a shadow canvas and a frame canvas, and redraws it from its
 * fields on each Refresh. Refresh first restores the neutral look, then sets the picture, asks the
 * geometry functions for a point that suits the scaled size, and finally shows or hides the parts.
 * The unscaled picture size is kept between refreshes as the base for scaling. Writing fields
 * changes nothing on screen until the next Refresh.
 */
#include "mahjong/mahjong_card.h"

#include "engine/canvas_object.h"
#include "engine/image_record.h"
#include "engine/sprite_object.h"

namespace {

constexpr uint32_t kKey = 0xFF00FF;
constexpr double kThrownDepth = 3000, kThrowBackDepth = 2999;
constexpr int kThrowFrame = 28;  // the frame behind a thrown tile is this much larger

ImageInfo Picture(GameObject* any, const char* name, int frame) {
  ImageInfo info;
  any->GetImageInfo(&info, name, frame);
  return info;
}

CanvasObject* PictureCanvas(GameObject* any, const char* name) {
  const ImageInfo info = Picture(any, name, 0);
  // A picture without a size still gives a canvas, 1 by 1 and left blank, so callers need only
  // check for null.
  CanvasObject* c = any->CreateCanvas(info.width > 0 ? info.width : 1, info.height > 0 ? info.height : 1, kKey);
  if (c && info.record) c->DrawImage(&info, 0, 0, info.width, info.height, 0, 1.0);
  return c;
}

}  // namespace

int CMahjongCard::OnCreate() {
  const ImageInfo large = Picture(this, "1366_largecard", 0);
  body_ = CreateSprite(&large);
  if (!body_) return 0;
  imageWidth_ = static_cast<int>(body_->GetWidth());
  imageHeight_ = static_cast<int>(body_->GetHeight());
  SetBody(body_, kBodyLink);
  shadow_ = PictureCanvas(this, "shadow");
  if (shadow_) {
    shadow_->SetZ(body_->GetZ() - 1);
    body_->AddChild(shadow_, kBodyLink);
  }
  throwBack_ = PictureCanvas(this, "throw_cardbk");
  if (throwBack_) throwBack_->SetZ(kThrowBackDepth);
  return 1;
}

int CMahjongCard::OnEvent(const EventRecord* rec) {
  if (rec && rec->code == kRefreshEvent) {
    // The event brings no geometry here, so this overload asks the geometry source, or uses a
    // default one when none is set.
    Refresh();
    return 1;
  }
  return CUIObject::OnEvent(rec);
}

void CMahjongCard::Reset() {
  // The assignment goes through the base part only: the sprites, the geometry source and the
  // stored picture size survive.
  static_cast<CardFields&>(*this) = CardFields{};
  Depth = 0;
}

void CMahjongCard::SetLargeCardImage(const TableGeometry& g) {
  if (!body_) return;
  const ImageInfo info = Picture(this, LargeCardStrip(g).c_str(), kLargeJokerFrame);
  body_->SetImage(&info, true);
  imageWidth_ = static_cast<int>(body_->GetWidth());
  imageHeight_ = static_cast<int>(body_->GetHeight());
}

// Needs body_, which Refresh checks before calling. An empty picture name keeps the present
// picture and its stored size, and the scaling below still runs.
bool CMahjongCard::SetCardImage(const TableGeometry& g) {
  const CardImage img = ChooseCardImage(*this, g);
  if (!img.name.empty()) {
    const ImageInfo info = Picture(this, img.name.c_str(), img.frame);
    body_->SetImage(&info, true);
    imageWidth_ = static_cast<int>(body_->GetWidth());
    imageHeight_ = static_cast<int>(body_->GetHeight());
  }
  const bool ownHand = State == kCardHand && Position == 3 && !MeldKind && FaceUp;
  if (ownHand && Disabled) SetAlpha(0.6);
  // For a tile that is both disabled and a joker this later call wins, leaving 0.7.
  if (ownHand && JokerMark) SetAlpha(0.7);
  if (shadow_) {
    // The shadow follows the picture's own width, not the scaled body's.
    const ImageInfo shade = Picture(this, "shadow", 0);
    const int sw = imageWidth_ + 4;
    shadow_->ResizeBuffer(sw, 20);
    shadow_->Clear();
    if (shade.record) shadow_->DrawImage(&shade, 0, 0, sw, 20, 0, 1.0);
    shadow_->Resize(sw, 20);
  }
  if (ownHand && JokerMark) body_->SetColorKey(kJokerKey);
  // Beside an unfolded side bar a narrow view draws the tiles smaller. A
  // kept picture is scaled from its own size again, never from the size
  // the last refresh left, so refreshing never shrinks a tile further.
  Scale = CardScale(g);
  // The divisions drop fractions: a 62 by 90 picture becomes 46 by 67 at 0.75, and 51 by 75 at a
  // scale that is neither 0.75 nor 1.0.
  const int w = imageWidth_, h = imageHeight_;
  if (Scale == 0.75) body_->Resize(3 * w / 4, 3 * h / 4);
  else if (Scale == 1.0) body_->Resize(w, h);
  else body_->Resize(5 * w / 6, 5 * h / 6);
  body_->AddFlags(0x4000);
  body_->Update();
  return true;
}

void CMahjongCard::Refresh(const TableGeometry& g) {
  if (!body_) return;
  Margins = MarginsFor(g.viewHeight);
  // SetCardImage sets the dimming and the joker key but never takes them back, so both are undone
  // first; otherwise a tile that lost its mark would keep the look.
  SetAlpha(1.0);
  body_->SetColorKey(kKey);
  bool placed = true;
  CardPoint at;
  double depth = Depth;
  switch (State) {
    case kCardWall:
      // The picture comes before the place in each state, because the position is calculated from
      // the body's size after scaling.
      SetCardImage(g);
      at = CalcWallPos(*this, g, static_cast<int>(body_->GetWidth()), static_cast<int>(body_->GetHeight()));
      depth = Depth;
      break;
    case kCardHand:
      if (!Shown) {
        placed = false;
        break;
      }
      SetCardImage(g);
      at = CalcHandPos(*this, g, static_cast<int>(body_->GetWidth()), static_cast<int>(body_->GetHeight()));
      depth = Depth;
      break;
    case kCardDiscard:
      SetCardImage(g);
      at = CalcDiscardPos(*this, g, static_cast<int>(body_->GetWidth()), static_cast<int>(body_->GetHeight()));
      depth = Depth;
      break;
    case kCardThrown:
      if (!Shown) {
        placed = false;
        break;
      }
      SetCardImage(g);
      at = CalcThrownPos(Position, g, static_cast<int>(body_->GetWidth()), static_cast<int>(body_->GetHeight()));
      depth = kThrownDepth;
      break;
    case kCardOpened:
      SetCardImage(g);
      at = CalcOpenTilePos(*this, g, static_cast<int>(body_->GetWidth()), static_cast<int>(body_->GetHeight()));
      depth = Depth;
      break;
    default: placed = false; break;
  }
  // The frame is not attached to the body as the shadow is, so it is placed and hidden by hand,
  // ahead of the early return for tiles without a place. A 90 by 130 tile gets a 118 by 158 frame
  // at the same point.
  if (throwBack_) {
    if (placed && State == kCardThrown) {
      throwBack_->Resize(body_->GetWidth() + kThrowFrame, body_->GetHeight() + kThrowFrame);
      throwBack_->MoveTo(at.x, at.y);
      throwBack_->Show();
    } else {
      throwBack_->Hide();
    }
    throwBack_->Update();
  }
  if (!placed) {
    Hide();
    Update();
    return;
  }
  MoveTo(at.x, at.y);
  SetZ(depth);
  if (shadow_) {
    const ImageInfo shade = Picture(this, "shadow", 0);
    // Uses the scaled body height, so the shadow stays at the tile's lower edge at any scale. With
    // y 200, a body 120 high and a shadow picture 20 high it lands at 200 + 60 - 10 + 3 = 253.
    shadow_->MoveTo(at.x, at.y + body_->GetHeight() / 2 - shade.height / 2.0 + 3);
  }
  Show();
  Update();
}
