/*
 * Puts a rich-text node list on screen and turns input into scrolling, selection, caret moves and
 * link clicks. Appended text passes through PrepareAppend, ParseMarkup, AutoScroll and Refresh;
 * Refresh delays and merges requests, and Redraw then paints the nodes inside the scrolled window
 * on text_, a canvas above back_, and places inline objects as child scene objects. Mouse
 * positions are screen coordinates, while nodes and selection anchors use content coordinates,
 * with ToContent as the bridge. Nodes refer to objects by id, and ReleaseNode drops what still
 * points at a node that leaves the list. Create must run first: much of the code returns early
 * while text_ is null.
 */
#include "ui/rich_text_object.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/canvas_object.h"
#include "engine/engine_log.h"
#include "engine/game_core.h"
#include "engine/input_module_events.h"
#include "engine/paint_module.h"
#include "engine/sprite_object.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "ui/link_object.h"
#include "ui/scroll_bar_object.h"
#include "ui/ui_events.h"

namespace {

// Offsets add up along the stack. With the background at z 5, the text is at 5.01, a placed object
// at 5.011, selection and caret at 5.02 and a scroll bar at 5.2, so a new layer has to fit between
// these values.
constexpr double kTextAbove = 0.01;     // text canvas over the background, selection and caret over the text
constexpr double kObjectAbove = 0.001;  // placed inline objects over the text canvas
constexpr double kBarAbove = 0.2;
// LINK_CLIP is absent here because the text canvas and the placed objects get their clip
// rectangles set explicitly, in UpdateClipRects and PlaceObject.
constexpr uint32_t kTextLink = LINK_REMOVE_WITH_PARENT | LINK_ROTATE | LINK_UPDATE | LINK_SIZE | LINK_Z |
                               LINK_MOVE | LINK_SHOW | LINK_HIDE;
constexpr uint32_t kSelectionLink =
    LINK_ROTATE | LINK_UPDATE | LINK_SIZE | LINK_CLIP | LINK_Z | LINK_MOVE | LINK_SHOW | LINK_HIDE;
// Neither LINK_SHOW nor LINK_HIDE is set: the caret's visibility is decided by PlaceCaret and
// HideCaret.
constexpr uint32_t kCaretLink =
    LINK_REMOVE_WITH_PARENT | LINK_ROTATE | LINK_UPDATE | LINK_SIZE | LINK_CLIP | LINK_Z | LINK_MOVE;
// LINK_SHOW is left out because a bar must stay hidden while the content fits; UpdateScrollBars
// shows it on overflow.
constexpr uint32_t kBarLink = LINK_REMOVE_WITH_PARENT | LINK_ROTATE | LINK_UPDATE | LINK_SIZE |
                              LINK_HIDE_WITH_PARENT | LINK_Z | LINK_MOVE;
constexpr uint32_t kPlacedLink = kTextLink;
constexpr int kBarLength = 100;
constexpr int kDefaultBarThickness = 16;
// Core string properties naming the bars' pictures: track, thumb, grip, first and second arrow.
constexpr int kVerticalBarProps[] = {PROP_SCROLL_VERT_BACK, PROP_SCROLL_VERT_BTN, PROP_SCROLL_VERT_PATTERN,
                                     PROP_SCROLL_VERT_UP, PROP_SCROLL_VERT_DOWN};
constexpr int kHorizontalBarProps[] = {PROP_SCROLL_HORZ_BACK, PROP_SCROLL_HORZ_BTN, PROP_SCROLL_HORZ_PATTERN,
                                       PROP_SCROLL_HORZ_LEFT, PROP_SCROLL_HORZ_RIGHT};
// The text canvas's input that the view takes with selection on.
constexpr int kRoutedInputs[] = {EVENT_LBUTTON_DOWN, EVENT_LBUTTON_UP, EVENT_DRAG, EVENT_DOUBLE_CLICK};
// The order matters: ClearNodes keeps the first two faces of the table, and Create adds these
// before its closing Clear.
const char* const kDefaultFaces[] = {"宋体", "黑体", "幼圆"};
constexpr int kWeightBold = 700, kWeightNormal = 400;
constexpr int kLinesPerScroll = 3;
constexpr double kCaretOnAlpha = 0.999;
constexpr unsigned kKeyC = 67;
constexpr char kMaskChar[] = "*";

// OnEvent reads the mouse position through this before it looks at the event code, so a record
// sent to the view must carry either zero or a valid MouseState pointer in param2, whatever its
// code.
const MouseState* MouseOf(const EventRecord* rec) { return reinterpret_cast<const MouseState*>(rec->param2); }

}  // namespace

CRichTextObject::CRichTextObject() = default;

CRichTextObject::~CRichTextObject() {
  // Inline objects and links are scene objects the object module owns and
  // deletes on its own at teardown; only the nodes go with the pool.
}

// ---- Creation and look -----------------------------------------------------------------

void CRichTextObject::Create(int width, int height, uint32_t style, int value) {
  // The full size is remembered apart from the text area. ResizeView subtracts a visible bar from
  // the size it is given, so when a bar comes or goes it has to start again from this size and not
  // from the already narrowed area.
  requestedW_ = width;
  requestedH_ = height;
  SceneObject::SetSize(width, height);
  back_ = CreateCanvas(width, height, kBackKey);
  // text_ stays null as well in this case, which the geometry and drawing methods test for.
  if (back_ == nullptr) return;
  back_->MoveTo(GetX(), GetY());
  SetBody(back_, LINK_FOLLOW_ALL);
  text_ = CreateCanvas(width, height, kTextKey);
  text_->SetZ(back_->GetZ() + kTextAbove);
  text_->MoveTo(back_->GetX(), back_->GetY());
  back_->AddChild(text_, kTextLink);
  value_ = value;
  // Has to follow the creation of the canvases: SetStyle subscribes to the text canvas and hangs
  // the selection, the caret and the bars on them.
  SetStyle(style);
  for (const char* face : kDefaultFaces) AddFace(face);
  // A zero or negative setting leaves the model's own default size in force.
  const int size = GetGlobalInt(PROP_DEFAULT_FONT_SIZE);
  if (size > 0) SetFontSize(size);
  ResizeView(width, height);
  Clear();
}

// Can be called again at run time: subscriptions are removed before they are added, and canvases
// and bars are created only when missing, so a repeated call does not double them. A caret is
// created here only if RTS_SELECT is set along with RTS_CARET.
void CRichTextObject::SetStyle(uint32_t style) {
  SetStyleWord(style);
  SetFocusable(true);
  if (text_ != nullptr) {
    text_->EnableInput(true);
    text_->Unsubscribe(EVENT_MOUSE_MOVE);
    text_->Subscribe(EVENT_MOUSE_MOVE, GetId(), EVENT_MOUSE_MOVE, 0, 0);
  }
  for (int code : {EVENT_FOCUS_OUT, EVENT_WHEEL_UP, EVENT_WHEEL_DOWN}) {
    Unsubscribe(code);
    SubscribeSelf(code);
  }
  if (style & RTS_SELECT) {
    SetInputRouting(true);
    if (selection_ == nullptr && text_ != nullptr) {
      // The 10 by 10 size is just a start; ResizeView gives this canvas the same size and position
      // as the text canvas.
      selection_ = CreateCanvas(10, 10, kTextKey);
      selection_->SetTextColor(kSelectionColour, 1.0);
      selection_->SetZ(text_->GetZ() + kTextAbove);
      selection_->AddFlags(OBJ_INVERT);
      selection_->MoveTo(text_->GetX(), text_->GetY());
      selection_->Hide();
      text_->AddChild(selection_, kSelectionLink);
    }
    if (style & RTS_CARET) CreateCaret();
  }
  if (style & RTS_SCROLL_BARS) {
    CreateScrollBars();
    UpdateScrollBars();
  } else {
    // Looping over the addresses of the two members lets each be reset to null, which ResizeView
    // and UpdateScrollBars test before they touch a bar.
    for (CScrollBarObject** bar : {&vbar_, &hbar_})
      if (*bar != nullptr) {
        RemoveObject(*bar, true);
        *bar = nullptr;
      }
    vbarShown_ = hbarShown_ = false;
  }
  if (!(style & RTS_EXTRA_PART)) RemoveExtraPart();
  else if (GetExtraPart() == nullptr) CreateExtraPart();
}

// The part is held by id and looked up on each use, so no pointer is left behind when the object
// is deleted elsewhere.
SceneObject* CRichTextObject::GetExtraPart() { return extraPartId_ != 0 ? FindObjectById(extraPartId_) : nullptr; }

void CRichTextObject::SetExtraPart(SceneObject* part) {
  // Without this test, setting the current part again would remove the very object that was passed
  // in.
  if (part == GetExtraPart()) return;
  RemoveExtraPart();
  extraPartId_ = part != nullptr ? part->GetId() : 0;
}

void CRichTextObject::RemoveExtraPart() {
  SceneObject* part = GetExtraPart();
  // Cleared before the removal, so that a call to GetExtraPart made during it finds nothing.
  extraPartId_ = 0;
  if (part != nullptr) RemoveObject(part, true);
}

// Forwards the text canvas's mouse events to this view under their own codes, so OnEvent handles
// them like direct input. Everything is unsubscribed first, which makes switching on twice
// harmless. The RTS_SELECT bit is kept in step with the routing, because the mouse handlers test
// the bit and not the subscriptions.
void CRichTextObject::SetInputRouting(bool on) {
  if (text_ == nullptr) return;
  for (int code : kRoutedInputs) text_->Unsubscribe(code);
  Unsubscribe(EVENT_KEY_DOWN);
  if (on) {
    for (int code : kRoutedInputs) text_->Subscribe(code, GetId(), code, 0, 0);
    SubscribeSelf(EVENT_KEY_DOWN);
    SetStyleWord(GetStyle() | RTS_SELECT);
  } else {
    // The release stays routed, so a press before the change still ends.
    text_->Subscribe(EVENT_LBUTTON_UP, GetId(), EVENT_LBUTTON_UP, 0, 0);
    SetStyleWord(GetStyle() & ~RTS_SELECT);
  }
}

// Builds one bar, for the direction RTS_HORIZONTAL names; an existing bar for that direction is
// kept. Its thickness is taken from the track picture: a track 14 pixels wide gives a vertical bar
// of 14 by 100, and with no track picture the thickness is 16. The length of 100 lasts until
// ResizeView stretches the bar along the view.
void CRichTextObject::CreateScrollBars() {
  if (back_ == nullptr) return;
  const bool horizontal = GetStyle() & RTS_HORIZONTAL;
  // A reference to the member pointer, so the assignment below fills vbar_ or hbar_ directly.
  CScrollBarObject*& bar = horizontal ? hbar_ : vbar_;
  if (bar != nullptr) return;
  const int* props = horizontal ? kHorizontalBarProps : kVerticalBarProps;
  ImageInfo pictures[5];
  for (int i = 0; i < 5; ++i) {
    const char* name = GetGlobalString(props[i]);
    // An unset name is skipped, which also avoids a log line for it. A picture that is not found
    // keeps a null record, and its part of the bar is then not created.
    if (name != nullptr && *name != '\0') FindPicture(name, 0, pictures[i]);
  }
  int thickness = horizontal ? pictures[0].height : pictures[0].width;
  if (thickness <= 0) thickness = kDefaultBarThickness;
  bar = new CScrollBarObject;
  AddObject(bar);
  bar->Create(GetId(), horizontal ? kBarLength : thickness, horizontal ? thickness : kBarLength, horizontal ? 0 : 1,
              0);
  back_->AddChild(bar, kBarLink);
  if (pictures[0].record) bar->SetTrackImage(pictures[0]);
  if (pictures[1].record) bar->SetThumbImage(pictures[1]);
  if (pictures[2].record) bar->SetPatternImage(pictures[2]);
  if (horizontal) {
    if (pictures[3].record) bar->CreateLeftButton(pictures[3]);
    if (pictures[4].record) bar->CreateRightButton(pictures[4]);
  } else {
    if (pictures[3].record) bar->CreateUpButton(pictures[3]);
    if (pictures[4].record) bar->CreateDownButton(pictures[4]);
  }
  bar->Hide();
  bar->Update();
}

// Clears to the background colour first, so a missing picture still leaves a plain coloured
// background.
void CRichTextObject::DrawBackground() {
  if (back_ == nullptr) return;
  back_->Clear();
  if (GetStyle() & RTS_BACK_IMAGE) {
    ImageInfo info;
    if (FindPicture(backImage_, 0, info)) back_->DrawImage(&info, 0, 0, 0, 0, 0, 1.0);
  }
  back_->Update();
}

// Colour and picture exclude each other: setting one clears the other's style bit. The word is
// written with SetStyleWord, since SetStyle would also redo subscriptions, bars and the extra
// part.
void CRichTextObject::SetBackgroundColour(uint32_t colour) {
  SetStyleWord((GetStyle() | RTS_BACK_COLOUR) & ~RTS_BACK_IMAGE);
  if (back_) back_->SetBackgroundColor(colour);
  DrawBackground();
}

void CRichTextObject::SetBackgroundImage(const char* name) {
  if (back_) back_->SetBackgroundColor(kTextKey);
  SetStyleWord((GetStyle() | RTS_BACK_IMAGE) & ~RTS_BACK_COLOUR);
  backImage_ = name ? name : "";
  DrawBackground();
}

// ResizeView leaves the background canvas alone, so code that changes the whole view calls both,
// as AutoScroll does. Sizes below 1 are ignored.
void CRichTextObject::ResizeBackground(int width, int height) {
  if (back_ == nullptr || width < 1 || height < 1) return;
  back_->ResizeBuffer(width, height);
  back_->SetSize(width, height);
  DrawBackground();
}

// Draws over what is already on the background. The picture is not remembered and is lost at the
// next DrawBackground, which clears the canvas.
void CRichTextObject::DrawBackImage(const ImageInfo& info, int x, int y, int width, int height) {
  if (back_ == nullptr) return;
  back_->DrawImage(&info, x, y, width, height, 0, 1.0);
  back_->Update();
}

double CRichTextObject::GetObjectZ() { return text_ != nullptr ? text_->GetZ() + kTextAbove : GetZ(); }

// The margins shift the centre of the text area and do not shrink it: a horizontal margin of 8
// moves the text 8 units to the right at the same width.
void CRichTextObject::SetMargins(int x, int y) {
  marginX_ = x;
  marginY_ = y;
  ResizeView(requestedW_, requestedH_);
}

// Applies to nodes made from now on; those already in the list are drawn in the colour stored with
// them.
void CRichTextObject::SetTextColor(uint32_t colour) {
  SetColour(colour);
  SetCaretColour(colour);
}

void CRichTextObject::EnableLinks(bool on) {
  SetStyleWord(on ? GetStyle() | RTS_LINKS : GetStyle() & ~RTS_LINKS);
}

void CRichTextObject::SetMaxLines(int limit) {
  SetLineLimit(limit);
  TrimLines();
}

// Screen rectangle of the text area, built around the canvas's centre. Half sizes are rounded up
// so an odd size is not cut: centre 200 and width 101 give left 149 and right 251, one pixel wider
// than the area.
ViewRect CRichTextObject::GetTextRect() {
  ViewRect r;
  if (text_ == nullptr) return r;
  const int cx = static_cast<int>(text_->GetX()), cy = static_cast<int>(text_->GetY());
  const int hw = (GetAreaWidth() + 1) / 2, hh = (GetAreaHeight() + 1) / 2;
  r.left = cx - hw;
  r.top = cy - hh;
  r.right = cx + hw;
  r.bottom = cy + hh;
  return r;
}

// ---- Geometry ------------------------------------------------------------------------------

void CRichTextObject::Resize(double w, double h) {
  requestedW_ = static_cast<int>(w);
  requestedH_ = static_cast<int>(h);
  ResizeView(requestedW_, requestedH_);
}

// Fits canvases and layout into the given size less a visible bar, and moves the text centre by
// half the bar. A view 300 wide at x 200 with a bar of 16 gets a text area of 284 centred at 192,
// and the bar is centred at 342, so the two meet at 334. Sizes of zero or less are ignored.
void CRichTextObject::ResizeView(int width, int height) {
  if (text_ == nullptr || width <= 0 || height <= 0) return;
  const double cx = GetX() + marginX_, cy = GetY() + marginY_;
  int areaW = width, areaH = height;
  double tx = cx, ty = cy;
  if ((GetStyle() & RTS_SCROLL_BARS) && vbar_ != nullptr && vbarShown_) {
    const int bw = static_cast<int>(vbar_->GetWidth());
    areaW = std::max(1, width - bw);
    tx = cx - bw / 2.0;
    vbar_->Resize(bw, height);
    vbar_->MoveTo(GetX() + width / 2.0 - bw / 2.0, GetY());
  } else if ((GetStyle() & RTS_SCROLL_BARS) && hbar_ != nullptr && hbarShown_) {
    const int bh = static_cast<int>(hbar_->GetHeight());
    areaH = std::max(1, height - bh);
    ty = cy - bh / 2.0;
    hbar_->Resize(width, bh);
    hbar_->MoveTo(GetX(), GetY() + height / 2.0 - bh / 2.0);
  }
  SetTextArea(areaW, areaH);
  for (CanvasObject* c : {text_, selection_}) {
    if (c == nullptr) continue;
    // The pixel buffer must match the area exactly: Redraw checks this before it uses its cache,
    // and CopyFromCache steps through rows by the area width.
    c->ResizeBuffer(areaW, areaH);
    c->SetSize(areaW, areaH);
    c->MoveTo(tx, ty);
    c->Clear();
  }
  // Comes before RelayoutAll, because a refitted object changes its node's size and with it the
  // line breaks.
  ResizeInlineObjects();
  UpdateClipRects();
  if (FirstNode() != nullptr) {
    // A new width breaks the lines elsewhere, so the old pixel offset would show different text.
    // The node at the top edge is noted first and its new line top becomes the scroll position,
    // which AutoScroll below may still change.
    RichNode* top = NodeBelow(GetScrollY());
    RelayoutAll();
    SetScrollY(top != nullptr ? top->lineTop : GetTopInset());
    if (!(GetStyle() & RTS_HORIZONTAL)) SetContentWidth(areaW);
    TrimLines();
    AutoScroll();
  } else {
    SetContentWidth(0);
    SetContentHeight(0);
    SetScrollY(GetTopInset());
  }
  // Without the cache: the canvas has just been cleared and the nodes have moved.
  Redraw(false);
}

void CRichTextObject::MoveTo(double x, double y) {
  // The canvases and bars follow through their links.
  CUIObject::MoveTo(x, y);
  // Clip rectangles are in screen coordinates, so they have to be computed anew after each move,
  // even though the canvases themselves follow by link.
  UpdateClipRects();
}

void CRichTextObject::MoveBy(double dx, double dy) {
  CUIObject::MoveBy(dx, dy);
  UpdateClipRects();
}

void CRichTextObject::Scale(double sx, double sy) {
  CUIObject::Scale(sx, sy);
  ResizeView(static_cast<int>(requestedW_ * sx), static_cast<int>(requestedH_ * sy));
}

// A drag on the background arrives as EVENT_DRAG_MOVE. OnEvent reserves EVENT_DRAG for selecting
// text and passes the other code on to the base class.
void CRichTextObject::SetDraggable(bool on) {
  CUIObject::SetDraggable(on);
  if (back_ == nullptr) return;
  back_->Unsubscribe(EVENT_DRAG);
  if (on) back_->Subscribe(EVENT_DRAG, GetId(), EVENT_DRAG_MOVE, 0, 0);
}

// Visits all object nodes, including those scrolled out of view, at the cost of a walk through the
// whole list.
void CRichTextObject::UpdateClipRects() {
  if (text_ == nullptr) return;
  const ViewRect r = GetTextRect();
  text_->SetClipRect(r.left, r.top, r.right, r.bottom);
  for (RichNode* n = FirstNode(); n != nullptr; n = n->next)
    if (n->flags & NODE_OBJECT)
      if (SceneObject* o = FindObjectById(static_cast<int>(n->code))) o->SetClipRect(r.left, r.top, r.right, r.bottom);
}

// Offers each inline object the new area and copies the size it settles on into its node. The size
// is read after SendEvent, so the item must have fitted itself by then.
void CRichTextObject::ResizeInlineObjects() {
  for (RichNode* n = FirstNode(); n != nullptr; n = n->next) {
    if (!(n->flags & NODE_OBJECT)) continue;
    SceneObject* o = FindObjectById(static_cast<int>(n->code));
    if (o == nullptr) continue;
    EventRecord e;
    SendEvent(MakeEventRecord(&e, o->GetId(), EVENT_FIT_ITEM, GetAreaWidth(), GetAreaHeight()));
    // Clamped before narrowing to 16 bits; unclamped, a width of 70000 would wrap to 4464.
    n->width = static_cast<uint16_t>(std::clamp(static_cast<int>(o->GetWidth()), 0, kMaxObjectSide));
    n->height = static_cast<uint16_t>(std::clamp(static_cast<int>(o->GetHeight()), 0, kMaxObjectSide));
  }
}

// ---- Content ----------------------------------------------------------------------------------

void CRichTextObject::PrepareAppend() {
  // A null caret means the end of the text. With a caret, new text replaces the selection; without
  // one, the selection stays and the text goes to the end. This has to run before anything is
  // parsed or laid out, since LayoutPending inserts at the caret.
  if (HasSelection()) {
    if (GetStyle() & RTS_CARET) {
      DeleteForward();
      ClearSelection();
    } else {
      SetCaretNode(nullptr);
    }
  } else if (!(GetStyle() & RTS_CARET)) {
    SetCaretNode(nullptr);
  }
}

void CRichTextObject::AppendText(const char* text) {
  if (text == nullptr || *text == '\0') return;
  PrepareAppend();
  ParseMarkup(text);
  AutoScroll();
  Refresh();
}

// Takes ownership of the text, which must come from malloc, and frees it even when nothing was
// appended. Null is accepted by both calls.
void CRichTextObject::AppendPostedText(char* text) {
  AppendText(text);
  std::free(text);
}

// The item must already be registered with the object module, because its node refers to it by id.
// An item larger than the text area is first asked to fit itself, before its size goes into the
// node.
void CRichTextObject::AppendObject(CRichItemObject* item) {
  if (item == nullptr) return;
  if (item->GetWidth() > GetAreaWidth() || item->GetHeight() > GetAreaHeight()) {
    EventRecord e;
    SendEvent(MakeEventRecord(&e, item->GetId(), EVENT_FIT_ITEM, GetAreaWidth(), GetAreaHeight()));
  }
  PrepareAppend();
  AppendNode(MakeObjectNode(item, 0, GetLetterSpacing() * 2));
  LayoutPending();
  AutoScroll();
  Refresh();
}

void CRichTextObject::Clear() {
  // Objects are detached and the selection dropped while nodes and objects still exist; ClearNodes
  // comes after that.
  UnplaceObjects();
  ClearSelection();
  ClearNodes();
  // A scroll position far from any real one: the next Redraw sees a jump of more than a page and
  // does not copy glyphs from the cleared canvas.
  lastScrollY_ = 0xF000000;
  hoverLink_ = nullptr;
  if (text_ != nullptr) {
    text_->Clear();
    text_->Update();
  }
  UpdateScrollBars();
  if (IsCaretShown()) PlaceCaret(nullptr);
}

// Removes the first node that holds the object. Id 0 is refused because it marks a node without an
// object. The loop has to end at the match, as the node may not be read after RemoveNode.
void CRichTextObject::RemoveObjectNode(int objectId, bool deleteObject) {
  if (objectId == 0) return;
  for (RichNode* n = FirstNode(); n != nullptr; n = n->next) {
    if (!(n->flags & NODE_OBJECT) || n->code != static_cast<uint32_t>(objectId)) continue;
    if (!deleteObject) {
      // Detaches the object from the canvas before its id is forgotten. All placed objects are
      // hidden by this until the Refresh below places the remaining ones again. With the id at 0,
      // ReleaseNode finds nothing to remove and the object lives on.
      UnplaceObjects();
      n->code = 0;  // the node forgets the object
    }
    RemoveNode(n);
    Refresh();
    return;
  }
}

// Null for id 0, for an id that is no longer registered and for an object of another class, so
// callers need one test.
CLinkObject* CRichTextObject::LinkById(int id) {
  return id != 0 ? dynamic_cast<CLinkObject*>(FindObjectById(id)) : nullptr;
}

int CRichTextObject::MakeLink(const std::string& url, const std::string& hoverImage) {
  auto* link = new CLinkObject;
  // A zero from AddObject alone is not taken as failure; the object must also be unregistered. In
  // that case nothing else owns it and it is deleted here. The returned 0 makes the text plain.
  if (AddObject(link) == 0 && !link->IsRegistered()) {
    delete link;
    return 0;
  }
  link->Create(url, hoverImage, GetId());
  return link->GetId();
}

bool CRichTextObject::FindPicture(const std::string& name, int frame, ImageInfo& out) {
  // Reset first, so a record left from an earlier look-up is not mistaken for a hit.
  out = ImageInfo{};
  if (PaintModule* p = GetPaintModule()) p->GetImageInfo(&out, name.c_str(), frame);
  if (out.record != nullptr) return true;
  // A peer can name any number of missing pictures: one line now and then.
  const uint32_t now = GetTime();
  // The unsigned difference stays right when the millisecond clock wraps: now 5 and last
  // 0xFFFFFFF0 give 21. The separate flag lets the very first miss through at any clock value.
  // missingLogged_ counts lines written, not misses.
  if (!missingLoggedOnce_ || now - lastMissingLog_ >= kMissingLogIntervalMs) {
    WriteRunLog("res \"%.64s\" does not exists!", name.c_str());
    lastMissingLog_ = now;
    missingLoggedOnce_ = true;
    ++missingLogged_;
  }
  return false;
}

// Prepares a registered item for this view and wraps it in a node that holds its id. The node
// belongs to no list yet: the caller appends it or hands it back to the parser.
RichNode* CRichTextObject::MakeObjectNode(CRichItemObject* item, uint32_t extraFlags, int spacing) {
  if (GetFlags() & OBJ_TOPMOST) item->SetTopMost();
  const ViewRect r = GetTextRect();
  item->SetItemClipRect(r);
  if (text_ != nullptr) item->SetZ(text_->GetZ() + kTextAbove);
  item->Update();
  RichNode* node = NewNode();
  node->flags = NODE_OBJECT | extraFlags;
  node->width = static_cast<uint16_t>(std::clamp(item->GetItemWidth(), 0, kMaxObjectSide));
  node->height = static_cast<uint16_t>(std::clamp(item->GetItemHeight(), 0, kMaxObjectSide));
  node->spacing = spacing;
  node->code = static_cast<uint32_t>(item->GetId());
  node->colour = GetColour();
  return node;
}

int CRichTextObject::ParseObjectTag(std::string_view tag) { return RichTextModel::ParseObjectTag(tag); }

// The picture is looked up before the item is created, so a tag with an unknown name costs no
// scene object. Null means the tag produces no node.
RichNode* CRichTextObject::MakeObject(const RichObjectSpec& spec) {
  ImageInfo info;
  if (!FindPicture(spec.image, 0, info)) return nullptr;
  auto* item = new CRichItemObject;
  if (AddObject(item) == 0 && !item->IsRegistered()) {
    delete item;
    return nullptr;
  }
  switch (spec.kind) {
    case RichObjectSpec::PICTURE: {
      const int frames = std::max<int>(1, info.record->frameCount);
      // Brings any frame number into range, negative ones too: -1 with 4 frames gives -1 from the
      // first remainder, then 3 after adding 4. The lower bound of 1 on the count prevents a
      // division by zero.
      const int frame = ((spec.frame % frames) + frames) % frames;
      if (frame != 0) FindPicture(spec.image, frame, info);
      item->CreatePicture(info, spec.width, spec.height);
      item->SetLabel("[图片]");
      return MakeObjectNode(item, 0, GetLetterSpacing() * 2);
    }
    case RichObjectSpec::ANIMATION:
      item->CreateAnimation(spec.image.c_str(), spec.width, spec.height);
      item->SetLabel("[图片]");
      return MakeObjectNode(item, 0, GetLetterSpacing() * 2);
    case RichObjectSpec::BUTTON:
      item->CreateButton(spec.image.c_str(), GetId(), spec.width, spec.height);
      item->SetUrl(spec.url);
      item->SetLabel(spec.url);
      return MakeObjectNode(item, NODE_URL_RUN_FIRST, 0);
    case RichObjectSpec::NONE:
      break;
  }
  // Reached for NONE: the item is registered by now and has to be taken out again.
  RemoveObject(item, false);
  return nullptr;
}

// Runs while the node is still readable and cuts what refers to it. If either end of the selection
// goes, both are dropped, since a range with one end has no meaning. An object node takes its
// object along unless its id was set to 0 before.
void CRichTextObject::ReleaseNode(RichNode* node) {
  if (node == selStart_ || node == selEnd_) {
    selStart_ = selEnd_ = nullptr;
    if (selection_) selection_->Hide();
  }
  if (node->flags & NODE_OBJECT) {
    const int id = static_cast<int>(node->code);
    placed_.erase(std::remove(placed_.begin(), placed_.end(), id), placed_.end());
    if (SceneObject* o = id != 0 ? FindObjectById(id) : nullptr) RemoveObject(o, false);
  }
  // The link object hangs on the first node of its run, so it goes when that node goes. hoverLink_
  // is a plain pointer and must be cleared before the link is removed.
  if (node->flags & NODE_LINK_FIRST) {
    if (CLinkObject* link = LinkById(LinkObjectAt(node))) {
      if (hoverLink_ == link) hoverLink_ = nullptr;
      RemoveObject(link, false);
    }
  }
}

std::string CRichTextObject::ObjectLabel(const RichNode* node) const {
  // The object look-up is not const, although nothing is changed here.
  auto* self = const_cast<CRichTextObject*>(this);
  if (auto* item = dynamic_cast<CRichItemObject*>(self->FindObjectById(static_cast<int>(node->code))))
    return item->GetLabel();
  return RichTextModel::ObjectLabel(node);
}

// ---- Drawing and scrolling ---------------------------------------------------------------------

void CRichTextObject::Refresh() {
  if (refreshPending_) return;
  if (GetStyle() & RTS_REDRAW_NOW) {
    Redraw(true);
    return;
  }
  refreshPending_ = 1;
  EventRecord done;
  // If the event could not be scheduled, the view is drawn now. Otherwise the flag would stay set
  // and block all later refreshes.
  if (Wait(kRedrawDelayMs, MakeEventRecord(&done, GetId(), EVENT_VIEW_REDRAW, 0, 0)) == 0) Redraw(true);
}

// Redraw calls this before it places anything, so objects that were scrolled out disappear. An id
// whose object no longer exists is skipped.
void CRichTextObject::UnplaceObjects() {
  for (int id : placed_) {
    if (SceneObject* o = FindObjectById(id)) {
      o->Hide();
      if (text_ != nullptr) text_->RemoveChild(id);
      o->Update();
    }
  }
  placed_.clear();
}

void CRichTextObject::PlaceObject(RichNode* n) {
  SceneObject* o = FindObjectById(static_cast<int>(n->code));
  if (o == nullptr || text_ == nullptr) return;
  // Nodes store a top left corner, scene objects a centre. With the canvas's left edge at 100,
  // node x 30, scroll 10 and width 25, the centre lies at 100 + 30 - 10 + 13 = 133.
  o->MoveTo(text_->GetLeft() + n->x - GetScrollX() + (n->width + 1) / 2,
            text_->GetTop() + n->y - GetScrollY() + (n->height + 1) / 2);
  const ViewRect r = GetTextRect();
  o->SetClipRect(r.left, r.top, r.right, r.bottom);
  // In a hidden view the object stays hidden too, or it would appear alone on screen.
  if (IsShown()) o->Show();
  o->SetZ(text_->GetZ() + kObjectAbove);
  text_->AddChild(o, kPlacedLink);
  o->Update();
  placed_.push_back(o->GetId());
}

void CRichTextObject::DrawNode(RichNode* n) {
  if (n->Hidden() || (n->flags & NODE_NOT_DRAWN)) return;
  if (n->flags & NODE_OBJECT) {
    PlaceObject(n);
    return;
  }
  if (n->flags & NODE_LINE_BREAK) return;
  char text[3] = {};
  if (GetStyle() & RTS_MASKED) {
    // One star for each byte, so a two-byte character gets two and fills the width the layout gave
    // it.
    text[0] = kMaskChar[0];
    if (n->flags & NODE_DOUBLE) text[1] = kMaskChar[0];
  } else {
    n->CharBytes(text);
    if (!(n->flags & NODE_DOUBLE)) text[1] = '\0';
  }
  text_->SetFont(n->height, (n->flags & NODE_BOLD) ? kWeightBold : kWeightNormal, n->face ? n->face : "");
  text_->SetItalic((n->flags & NODE_ITALIC) != 0);
  text_->SetUnderline((n->flags & NODE_UNDERLINE) != 0);
  text_->SetTextColor(n->colour, 1.0);
  text_->DrawPlainText(n->x - GetScrollX(), n->y - GetScrollY(), text);
}

// Returns true when the node needs no more drawing, false when DrawNode must handle it. The whole
// height must lie inside both the old and the new view, as clipped rows are not in the cache. In a
// view 200 high scrolled from 0 to 40, a glyph 16 high at y 150 is copied from row 150 to row 110;
// one at y 190 ended at 206 and is drawn afresh.
bool CRichTextObject::CopyFromCache(const RichNode* n, int oldScrollY) {
  const int W = GetAreaWidth(), H = GetAreaHeight(), sx = GetScrollX(), sy = GetScrollY();
  // The mark is the last node the previous Redraw reached; anything behind it was not on the
  // canvas.
  const bool before = n->lineTop < cacheMarkY_ || (n->lineTop == cacheMarkY_ && n->x <= cacheMarkX_);
  if (!before || !n->IsChar()) return false;
  const int oldTop = n->y - oldScrollY, newTop = n->y - sy;
  if (oldTop < 0 || oldTop + n->height > H || newTop < 0 || newTop + n->height > H) return false;
  const int left = std::max(0, n->x - sx), right = std::min(W, n->Right() - sx);
  // Wholly outside to the left or right: nothing to copy and nothing to draw. One column range
  // serves both copies because the cache is used only when the horizontal scroll is unchanged.
  if (right <= left) return true;
  uint32_t* pixels = text_->GetPixels();
  for (int r = 0; r < n->height; ++r)
    std::memcpy(pixels + static_cast<size_t>(newTop + r) * W + left,
                cache_.data() + static_cast<size_t>(oldTop + r) * W + left, static_cast<size_t>(right - left) * 4);
  return true;
}

void CRichTextObject::Redraw(bool useCache) {
  refreshPending_ = 0;
  lastRedraw_ = GetTime();
  if (text_ == nullptr) return;
  // The caret's screen position depends on the scroll offsets, so it is set again with each
  // redraw.
  if (IsCaretShown()) PlaceCaret(GetCaretNode());
  const int W = GetAreaWidth(), H = GetAreaHeight();
  const int sx = GetScrollX(), sy = GetScrollY();
  // Scrolled by less than a page, and nothing laid out anew since: the
  // glyphs already drawn are copied instead of rendered again.
  const bool cache = useCache && caretCanvas_ == nullptr && cacheMarkY_ >= 0 && sx == lastScrollX_ &&
                     std::abs(sy - lastScrollY_) < H && text_->GetPixelWidth() == W &&
                     text_->GetPixelHeight() == H && text_->GetPixels() != nullptr;
  // The pixels are saved before the canvas is cleared, since source and target rows of the copies
  // can overlap.
  if (cache) cache_.assign(text_->GetPixels(), text_->GetPixels() + static_cast<size_t>(W) * H);
  text_->Clear();
  UnplaceObjects();
  cachedNodes_ = 0;
  int markX = -1, markY = -1;
  const int bottom = sy + H, right = sx + W;
  // Starts at the top visible line and stops at the first node below the view, so the cost follows
  // the visible text; this relies on the list running down the page.
  for (RichNode* n = NodeBelow(sy); n != nullptr && n->y < bottom; n = n->next) {
    if (n->Right() > sx && n->x < right && !n->Hidden()) {
      if (cache && CopyFromCache(n, lastScrollY_)) ++cachedNodes_;
      else DrawNode(n);
    }
    markX = n->x;
    markY = n->lineTop;
  }
  // Stays at -1 when no node was visited, which keeps the next Redraw from using the cache.
  cacheMarkX_ = markX;
  cacheMarkY_ = markY;
  text_->Update();
  lastScrollY_ = sy;
  lastScrollX_ = sx;
  if (HasSelection()) RedrawSelection();
  UpdateScrollBars();
}

// Takes a content position and cuts it to the scrollable range. With 500 of content, an area of
// 200 and no top inset, 450 becomes 300. Content smaller than the area returns to the start.
void CRichTextObject::ScrollTo(int p) {
  if (GetStyle() & RTS_HORIZONTAL) {
    int x = std::max(p, 0);
    if (GetContentWidth() < GetAreaWidth()) x = 0;
    else x = std::min(x, GetContentWidth() - GetAreaWidth());
    SetScrollX(x);
  } else {
    int y = std::max(p, GetTopInset());
    if (GetContentHeight() < GetAreaHeight()) y = GetTopInset();
    else y = std::min(y, GetTopInset() + GetContentHeight() - GetAreaHeight());
    SetScrollY(y);
  }
  Refresh();
  if (HasSelection()) RedrawSelection();
}

// A step is three times the height of the line at the top edge, 48 for a line of 16, or of the
// font size when there is no such line. In a horizontal view the step is a whole area width.
void CRichTextObject::ScrollLineUp() {
  if (GetStyle() & RTS_HORIZONTAL) {
    if (GetScrollX() > 0) ScrollTo(GetScrollX() - GetAreaWidth());
    return;
  }
  if (GetScrollY() <= GetTopInset()) return;
  RichNode* n = NodeBelow(GetScrollY());
  const int h = n ? n->Bottom() - n->lineTop : GetFontSize();
  ScrollTo(std::max(GetTopInset(), GetScrollY() - kLinesPerScroll * h));
}

void CRichTextObject::ScrollLineDown() {
  if (GetStyle() & RTS_HORIZONTAL) {
    if (GetContentWidth() >= GetAreaWidth()) ScrollTo(GetScrollX() + GetAreaWidth());
    return;
  }
  if (GetContentHeight() < GetAreaHeight()) return;
  RichNode* n = NodeBelow(GetScrollY());
  const int h = n ? n->Bottom() - n->lineTop : GetFontSize();
  ScrollTo(std::min(GetScrollY() + kLinesPerScroll * h, GetTopInset() + GetContentHeight() - GetAreaHeight()));
}

void CRichTextObject::ScrollToTop() {
  if (GetScrollY() == GetTopInset()) return;
  SetScrollY(GetTopInset());
  Refresh();
}

void CRichTextObject::ScrollToEnd() {
  if (GetStyle() & RTS_HORIZONTAL) {
    if (GetContentWidth() >= GetAreaWidth()) SetScrollX(GetContentWidth() - GetAreaWidth());
  } else if (GetContentHeight() >= GetAreaHeight()) {
    SetScrollY(GetTopInset() + GetContentHeight() - GetAreaHeight());
  }
  Refresh();
}

void CRichTextObject::AutoScroll() {
  const uint32_t style = GetStyle();
  if (style & RTS_FOLLOW_CONTENT) {
    // The view takes the content's height if the screen has room for it. ResizeView calls
    // AutoScroll again, and the comparison of area and content height ends that once the two
    // agree.
    if (GameObject::GetViewHeight() - GetHeight() > GetContentHeight() && GetAreaHeight() != GetContentHeight() &&
        GetContentHeight() > 0) {
      // Read before the size changes, because the position is a centre. The top edge then stays
      // put: with top 50 and a new height of 160 the centre goes to 130.
      const double top = GetTop();
      requestedH_ = GetContentHeight();
      ResizeBackground(GetAreaWidth(), GetContentHeight());
      SceneObject::SetSize(GetAreaWidth(), GetContentHeight());
      MoveTo(GetX(), top + GetContentHeight() / 2.0);
      ResizeView(GetAreaWidth(), GetContentHeight());
      Update();
      return;
    }
  }
  if (!(style & RTS_KEEP_IN_VIEW)) return;
  RichNode* caret = GetCaretNode();
  if (!(style & RTS_HORIZONTAL)) {
    if (caret == nullptr) {
      ScrollToEnd();
    } else {
      const int h = caret->Bottom() - caret->lineTop;
      // The caret's whole line has to be visible; if it is not, the line moves to the top of the
      // view.
      if (caret->lineTop < GetScrollY() || caret->lineTop + h >= GetScrollY() + GetAreaHeight())
        ScrollTo(caret->lineTop);
    }
    return;
  }
  const int r = caret ? caret->Right() : GetContentWidth();
  // Brings the right edge 2 pixels inside the area: an edge at 310 with an area of 200 gives a
  // scroll of 112. No refresh is asked for here, as AppendText, AppendObject and ResizeView draw
  // after this call.
  if (r - GetScrollX() >= GetAreaWidth()) SetScrollX(r - GetAreaWidth() + 2);
}

void CRichTextObject::UpdateScrollBars() {
  // Showing or hiding a bar calls ResizeView, which redraws and comes back here; the flag stops
  // that loop.
  if (!(GetStyle() & RTS_SCROLL_BARS) || updatingBars_) return;
  updatingBars_ = true;
  if (vbar_ != nullptr) {
    const bool fits = GetAreaHeight() >= GetContentHeight();
    if (fits && vbarShown_) {
      vbar_->Hide();
      vbar_->Update();
      vbarShown_ = false;
      ResizeView(requestedW_, requestedH_);
    } else if (!fits && !vbarShown_) {
      // Set before ResizeView, which reads it to decide whether to make room for the bar. For the
      // same reason it is cleared before the call when the bar is hidden.
      vbarShown_ = true;
      vbar_->SetZ(back_->GetZ() + kBarAbove);
      vbar_->Show();
      ResizeView(requestedW_, requestedH_);
      vbar_->Update();
    }
    // The bar counts from 0, so the top inset is taken off here and added again when EVENT_SCROLL
    // comes back. When the content fits, the page is given as the full content height.
    vbar_->SetRange(GetScrollY() - GetTopInset(), fits ? GetContentHeight() : GetAreaHeight(), GetContentHeight(),
                    GetFontSize());
  }
  if (hbar_ != nullptr) {
    const bool fits = GetAreaWidth() >= GetContentWidth();
    if (fits && hbarShown_) {
      hbar_->Hide();
      hbar_->Update();
      hbarShown_ = false;
      ResizeView(requestedW_, requestedH_);
    } else if (!fits && !hbarShown_) {
      hbarShown_ = true;
      hbar_->SetZ(back_->GetZ() + kBarAbove);
      hbar_->Show();
      ResizeView(requestedW_, requestedH_);
      hbar_->Update();
    }
    hbar_->SetRange(GetScrollX(), fits ? GetContentWidth() : GetAreaWidth(), GetContentWidth(), GetFontSize());
  }
  updatingBars_ = false;
}

// ---- Events ---------------------------------------------------------------------------------------

int CRichTextObject::OnEvent(const EventRecord* rec) {
  const MouseState* m = MouseOf(rec);
  const int mx = m ? m->x : 0, my = m ? m->y : 0;
  switch (rec->code) {
    case EVENT_MOUSE_MOVE: OnMouseMove(mx, my); return 1;
    case EVENT_LBUTTON_DOWN: OnMouseDown(mx, my); return 1;
    case EVENT_LBUTTON_UP: OnMouseUp(mx, my); return 1;
    case EVENT_DRAG:
      if (GetStyle() & RTS_SELECT) OnDragSelect(mx, my);
      return 1;
    case EVENT_DOUBLE_CLICK: OnDoubleClick(mx, my); return 1;
    case EVENT_WHEEL_UP:
    case EVENT_SCROLL_UP: ScrollLineUp(); return 1;
    case EVENT_WHEEL_DOWN:
    case EVENT_SCROLL_DOWN: ScrollLineDown(); return 1;
    case EVENT_KEY_DOWN: OnKeyDown(m ? m->keyDown : 0, m ? m->keyFlags : 0); return 1;
    case EVENT_FOCUS_OUT: OnLostFocus(); return 1;
    case EVENT_VIEW_REDRAW: Redraw(true); return 1;
    case EVENT_VIEW_COPY: CopySelection(); return 1;
    case EVENT_VIEW_COMMAND: OnExtraCommand(mx, my); return 1;
    case EVENT_VIEW_CLEAR: Clear(); return 1;
    case EVENT_VIEW_OPEN_RUN: {
      // param1 names a node only while it is still in the list.
      for (RichNode* n = FirstNode(); n != nullptr; n = n->next)
        if (reinterpret_cast<std::intptr_t>(n) == rec->param1) OpenUrlRun(n);
      return 0;
    }
    case EVENT_LINK_OPEN: {
      // param1 is the id of the link or url button: a copy of the url is
      // read now, from an object that still exists.
      SceneObject* o = FindObjectById(static_cast<int>(rec->param1));
      if (auto* link = dynamic_cast<CLinkObject*>(o)) OpenUrl(std::string(link->GetUrl()));
      else if (auto* item = dynamic_cast<CRichItemObject*>(o)) OpenUrl(std::string(item->GetUrl()));
      return 0;
    }
    // The record hands over ownership of a malloc block, which is freed after the append.
    case EVENT_VIEW_APPEND: AppendPostedText(reinterpret_cast<char*>(rec->param1)); return 1;
    case EVENT_SCROLL:
      // param1 points to a double holding the bar's position, counted from the start of the
      // content.
      if (rec->param1 != 0) ScrollTo(GetTopInset() + static_cast<int>(*reinterpret_cast<const double*>(rec->param1)));
      return 0;
    default:
      // EVENT_RELEASE_DATA among them: the scene-object handler frees the block.
      return CUIObject::OnEvent(rec);
  }
}

// Converts in place from screen to content coordinates: with the canvas's left edge at 100 and a
// scroll of 30, a mouse x of 150 becomes 80.
void CRichTextObject::ToContent(int& x, int& y) {
  if (text_ == nullptr) return;
  x = x - static_cast<int>(text_->GetLeft()) + GetScrollX();
  y = y - static_cast<int>(text_->GetTop()) + GetScrollY();
}

// hoverLink_ remembers the link whose hover look is on. The look changes only when the mouse
// enters another link or leaves links altogether, not on every move, and the old link is reset
// before the new one lights up.
void CRichTextObject::OnMouseMove(int x, int y) {
  ToContent(x, y);
  RichNode* n = NodeAt(x, y);
  if (n != nullptr && (n->flags & NODE_URL_RUN)) ShowHandCursor();
  if (n != nullptr && (n->flags & NODE_LINK)) {
    CLinkObject* link = LinkById(FindLinkForNode(n));
    if (link == nullptr) return;
    if (link != hoverLink_) {
      if (hoverLink_ != nullptr) hoverLink_->HideHover();
      link->ShowHover();
    }
    link->ShowHandCursor();
    hoverLink_ = link;
    return;
  }
  if (n == nullptr || !(n->flags & NODE_URL_RUN)) ShowArrowCursor();
  if (hoverLink_ != nullptr) hoverLink_->HideHover();
  hoverLink_ = nullptr;
}

void CRichTextObject::OnMouseDown(int x, int y) {
  SetFocusObject(GetId());
  ToContent(x, y);
  // Two look-ups on purpose: NodeAtCaret gives the place for the caret, NodeAt what is really
  // under the mouse. A url run wins over a link where a node is both.
  RichNode* n = NodeAtCaret(x, y);
  RichNode* hit = NodeAt(x, y);
  if (hit != nullptr && (hit->flags & NODE_URL_RUN)) OpenUrlRun(hit);
  else if (hit != nullptr && (hit->flags & NODE_LINK))
    if (CLinkObject* link = LinkById(FindLinkForNode(hit))) link->Fire();
  if (GetStyle() & RTS_SELECT) {
    if (HasSelection()) ClearSelection();
    PlaceCaret(n);
    // Anchors are content positions, not nodes. RedrawSelection finds the nodes again from them,
    // so the start of a selection holds while the view scrolls during a drag.
    selStartX_ = selEndX_ = x;
    selStartY_ = selEndY_ = y;
    selecting_ = true;
  }
}

void CRichTextObject::OnMouseUp(int, int) { selecting_ = false; }

void CRichTextObject::OnDragSelect(int x, int y) {
  if (!(GetStyle() & RTS_SELECT) || !selecting_) return;
  const ViewRect r = GetTextRect();
  // Above the area the drag counts as its top left corner, below it as its last pixel, so dragging
  // out vertically selects whole lines while the view scrolls.
  if (y < r.top) {
    x = r.left;
    y = r.top;
  } else if (y >= r.bottom) {
    x = r.right - 1;
    y = r.bottom - 1;
  } else {
    x = std::clamp(x, r.left, r.right - 1);
  }
  // Has to be decided in screen coordinates, before ToContent overwrites x and y.
  const bool top = y == r.top, bottom = y == r.bottom - 1, left = x == r.left, right = x == r.right - 1;
  ToContent(x, y);
  if (top) {
    ScrollLineUp();
    // The scroll has just moved the content under the mouse, so y is taken again from the new
    // first visible row, or the last one when scrolling down.
    y = GetScrollY();
  } else if (bottom) {
    ScrollLineDown();
    y = GetScrollY() + GetAreaHeight() - 1;
  }
  // Sideways the view moves half a font size per drag event, 6 pixels at size 12, cut at both ends
  // of the content.
  const int half = GetFontSize() / 2;
  if (left && GetScrollX() > 0) {
    SetScrollX(std::max(0, GetScrollX() - half));
    Refresh();
  } else if (right && GetContentWidth() > GetScrollX() + GetAreaWidth()) {
    SetScrollX(std::min(GetScrollX() + half, GetContentWidth() - GetAreaWidth()));
    Refresh();
  }
  selEndX_ = x;
  selEndY_ = y;
  RedrawSelection();
}

void CRichTextObject::OnKeyDown(unsigned key, uint32_t flags) {
  if (!selecting_ && key == kKeyC && (flags & platform::kKeyControlDown)) CopySelection();
}

void CRichTextObject::OnDoubleClick(int x, int y) {
  if (!(GetStyle() & RTS_SELECT)) return;
  // The press that belongs to the double click has already started a selection, which is dropped
  // first.
  if (selecting_) ClearSelection();
  ToContent(x, y);
  RichNode* n = NodeAt(x, y);
  if (n == nullptr) return;
  selecting_ = true;
  // A two-byte character is selected by itself; anything else is widened to a word. The end anchor
  // is the left edge of the next node because the end of a selection is exclusive.
  if (n->flags & NODE_DOUBLE) {
    selStartX_ = n->x;
    selStartY_ = n->lineTop;
    if (n->next != nullptr) {
      selEndX_ = n->next->x;
      selEndY_ = n->next->lineTop;
    } else {
      selEndX_ = n->Right();
      selEndY_ = n->lineTop;
    }
    SelectRange(n, n->next);
  } else {
    SelectWord(x, y);
  }
  selecting_ = false;
}

// The caret's node is forgotten, so text appended afterwards goes to the end. An existing
// selection stays.
void CRichTextObject::OnLostFocus() {
  SetCaretNode(nullptr);
  HideCaret();
  if (GetStyle() & RTS_HIDE_ON_BLUR) {
    Hide();
    Update();
  }
}

// ---- Caret -----------------------------------------------------------------------------------------

void CRichTextObject::CreateCaret() {
  if (caretCanvas_ != nullptr || text_ == nullptr) return;
  caretCanvas_ = CreateCanvas(1, 10, 0);
  caretCanvas_->SetZ(text_->GetZ() + kTextAbove);
  const ViewRect r = GetTextRect();
  caretCanvas_->SetClipRect(r.left, r.top, r.right, r.bottom);
  caretCanvas_->AddFlags(OBJ_CLIP);
  text_->AddChild(caretCanvas_, kCaretLink);
  SetCaretColour(caretColour_);
  caretCanvas_->Hide();
}

void CRichTextObject::SetCaretColour(uint32_t colour) {
  // Key 0 would hide a black caret: pure black is drawn as the nearest grey.
  caretColour_ = colour == 0 ? kDefaultColour : colour;
  if (caretCanvas_ == nullptr) return;
  // The caret has no drawing of its own: a canvas cleared to its background colour is the bar, so
  // a new colour needs a Clear.
  caretCanvas_->SetBackgroundColor(caretColour_);
  caretCanvas_->Clear();
}

bool CRichTextObject::IsCaretShown() { return caretCanvas_ != nullptr && caretCanvas_->IsShown(); }

// Stores the node even when there is no caret canvas, then shows the bar in front of it. Null
// stands for the place behind the last node: to its right, or at the start of the next line if it
// is a line break. In an empty view the caret sits at the top, one font size high, or as high as
// the area in a horizontal view.
void CRichTextObject::PlaceCaret(RichNode* node) {
  SetCaretNode(node);
  if (caretCanvas_ == nullptr || text_ == nullptr) return;
  const bool horizontal = GetStyle() & RTS_HORIZONTAL;
  int x = 1, bottom = 0, height = horizontal ? GetAreaHeight() : GetFontSize();
  const int sx = GetScrollX(), sy = GetScrollY();
  if (node != nullptr) {
    x = node->x - sx;
    bottom = node->Bottom() - sy;
    height = node->Bottom() - node->lineTop;
  } else if (RichNode* last = LastNode()) {
    if (!(last->flags & NODE_LINE_BREAK) || horizontal) {
      x = last->Right() - sx;
      bottom = last->Bottom() - sy;
      height = last->Bottom() - last->lineTop;
    } else {
      x = 1;
      // The empty line after a break has no node to measure, so it is assumed as high as the
      // break: a break at y 40 with height 16 puts the caret's bottom at 72 and its top at 56.
      bottom = last->y + 2 * last->height - sy;
      height = last->Bottom() - last->lineTop;
    }
  } else {
    bottom = height;
  }
  height = std::max(height, 1);
  caretCanvas_->ResizeBuffer(1, height);
  caretCanvas_->SetSize(1, height);
  caretCanvas_->Clear();
  caretCanvas_->Show();
  const double left = text_->GetLeft(), top = text_->GetTop();
  // MoveTo takes the centre, hence half the height up from the bottom edge.
  caretCanvas_->MoveTo(left + x + 1, top + bottom - height / 2.0);
  const ViewRect r = GetTextRect();
  caretCanvas_->SetClipRect(r.left, r.top, r.right, r.bottom);
  caretCanvas_->Update();
  // Ends the blink of the previous position first; otherwise a new one would be added with each
  // caret move.
  CancelObjectActions(caretCanvas_->GetId());
  // The blink's first step, at once, turns it on; then off and on every
  // 500 ms. The upper bound stays just under full opacity: the engine's
  // blink holds a bound it reaches exactly for two steps, which would leave
  // the caret on twice as long as off.
  caretCanvas_->SetAlpha(0);
  Blink(caretCanvas_, 1.0, -1, kCaretBlinkMs, kCaretOnAlpha, 0, nullptr);
  // The input method gets the caret's top left corner, so its window can open beside the text
  // being typed.
  if (GameCore* core = GetCore())
    if (platform::Window* w = core->GetWindow()) w->SetImePoint(static_cast<int>(left) + x, static_cast<int>(top) + bottom - height);
}

void CRichTextObject::HideCaret() {
  if (caretCanvas_ == nullptr) return;
  CancelObjectActions(caretCanvas_->GetId());
  caretCanvas_->Hide();
  caretCanvas_->Update();
}

void CRichTextObject::CaretLeft() {
  if (selecting_) return;
  if (HasSelection()) {
    // Saved before ClearSelection, which sets both ends to null. An arrow key first collapses the
    // selection, here to its start and in CaretRight to its end, and does not move further.
    RichNode* start = selStart_;
    ClearSelection();
    PlaceCaret(start);
    return;
  }
  RichNode* caret = GetCaretNode();
  if (!IsCaretShown() || caret == FirstNode() || FirstNode() == nullptr) return;
  // A null caret stands behind the last node, so one step left lands on that node.
  RichNode* prev = caret ? NodeBefore(caret) : LastNode();
  if (prev == nullptr) return;
  // Set before scrolling, because a redraw triggered by it places the caret from the stored node.
  SetCaretNode(prev);
  if (prev->x < GetScrollX()) {
    SetScrollX(prev->x);
    Refresh();
  } else if (prev->y < GetScrollY()) {
    ScrollLineUp();
  }
  PlaceCaret(prev);
}

void CRichTextObject::CaretRight() {
  if (selecting_) return;
  if (HasSelection()) {
    RichNode* end = selEnd_;
    ClearSelection();
    PlaceCaret(end);
    return;
  }
  RichNode* caret = GetCaretNode();
  if (caret == nullptr) return;
  RichNode* next = caret->next;
  SetCaretNode(next);
  if (next == nullptr) {
    ScrollToEnd();
    PlaceCaret(nullptr);
    return;
  }
  if (GetStyle() & RTS_HORIZONTAL) {
    if (caret->Right() + 2 > GetScrollX() + GetAreaWidth()) {
      SetScrollX(caret->Right() - GetAreaWidth() - 1 + 2);
      Refresh();
    }
  } else if (caret->Bottom() > GetScrollY() + GetAreaHeight()) {
    ScrollLineDown();
  }
  PlaceCaret(next);
}

void CRichTextObject::CaretUp() {
  if (selecting_ || FirstNode() == nullptr || !IsCaretShown()) return;
  if (HasSelection()) {
    RichNode* start = selStart_;
    ClearSelection();
    SetCaretNode(start);
  }
  RichNode* caret = GetCaretNode();
  int x = 0, y = 0;
  if (caret != nullptr) {
    if (caret->lineTop <= GetTopInset()) return;
    y = caret->lineTop;
    // Climbs pixel by pixel until the look-up answers with another node, which passes over the gap
    // between lines whatever its height. x is kept, so the caret stays in its column.
    RichNode* here = NodeBelow(y);
    while (y > GetTopInset() && NodeBelow(y) == here) --y;
    x = caret->x;
  } else {
    RichNode* last = LastNode();
    y = last->lineTop;
    x = (last->flags & NODE_LINE_BREAK) ? 0 : last->Right();
    if (last->flags & NODE_LINE_BREAK) {
      // The caret stands on the empty line after the break: the break's line is above it.
      y = last->lineTop;
    }
  }
  RichNode* target = NodeAtCaret(x, y);
  // The line above may be shorter than the column; its last node is taken then.
  if (target == nullptr) target = LastOfLine(NodeBelow(y));
  if (target == nullptr) return;
  if (target->lineTop < GetScrollY()) ScrollLineUp();
  if (target->lineTop >= GetScrollY() && target->lineTop < GetScrollY() + GetAreaHeight()) PlaceCaret(target);
}

void CRichTextObject::CaretDown() {
  if (selecting_ || FirstNode() == nullptr || !IsCaretShown()) return;
  if (HasSelection()) {
    RichNode* end = selEnd_;
    ClearSelection();
    SetCaretNode(end);
  }
  RichNode* caret = GetCaretNode();
  if (caret == nullptr) return;
  // Nodes of one line share lineTop, so the first different value is the start of the next line.
  // If there is none, the caret goes to the end of the text.
  RichNode* nextLine = caret->next;
  while (nextLine != nullptr && nextLine->lineTop == caret->lineTop) nextLine = nextLine->next;
  if (nextLine == nullptr) {
    ScrollToEnd();
    PlaceCaret(nullptr);
    return;
  }
  RichNode* target = NodeAtCaret(caret->x, nextLine->lineTop);
  if (target == nullptr) target = LastOfLine(nextLine);
  if (target == nullptr) return;
  if (target->Bottom() >= GetScrollY() + GetAreaHeight()) ScrollLineDown();
  PlaceCaret(target);
}

// ---- Selection and clipboard -------------------------------------------------------------------

void CRichTextObject::SelectRange(RichNode* from, RichNode* to) {
  if (selection_ == nullptr) return;
  HideCaret();
  selection_->Show();
  selection_->Clear();
  selStart_ = from;
  selEnd_ = to;
  const int sx = GetScrollX(), sy = GetScrollY();
  for (RichNode* n = from; n != nullptr && n != to; n = n->next) {
    if (n->Hidden()) continue;
    // The gap below the line is included, so that highlights of neighbouring lines join without
    // stripes.
    selection_->DrawRect(n->x - sx, n->lineTop - sy, n->Right() - sx - 1, n->Bottom() + NodeGap(n) - sy - 1, true);
  }
  selection_->Update();
}

// Turns the two anchors into nodes and puts them in list order by walking from the front. If the
// drag began at the tenth node and ended at the fourth, the walk meets the fourth first and the
// ends are swapped. A null start lies behind the last node and so cannot come first.
void CRichTextObject::RedrawSelection() {
  RichNode* a = NodeAtCaret(selStartX_, selStartY_);
  RichNode* b = NodeAtCaretEnd(selEndX_, selEndY_);
  // List order: whichever comes first starts the selection.
  bool aFirst = true;
  if (a == nullptr) aFirst = false;
  else if (b != nullptr)
    for (RichNode* n = FirstNode(); n != nullptr; n = n->next) {
      if (n == a) break;
      if (n == b) {
        aFirst = false;
        break;
      }
    }
  if (aFirst) SelectRange(a, b);
  else SelectRange(b, a);
}

void CRichTextObject::ClearSelection() {
  if (selection_ != nullptr) {
    selection_->Hide();
    selection_->Clear();
    selection_->Update();
  }
  selStart_ = selEnd_ = nullptr;
  // Also ends a drag in progress: further drag events are ignored until the next press.
  selecting_ = false;
}

// A word begins after the last space or line break before the hit and ends with the next
// separator, which it includes. In "ab cd ef" a hit on d selects "cd ". A hit on the space itself
// selects the word before it together with that space.
void CRichTextObject::SelectWord(int x, int y) {
  RichNode* hit = NodeAt(x, y);
  if (hit == nullptr) return;
  RichNode* wordStart = FirstNode();
  for (RichNode* n = FirstNode(); n != nullptr && n != hit; n = n->next)
    if ((n->flags & NODE_LINE_BREAK) || n->code == ' ') wordStart = n->next;
  RichNode* end = hit;
  while (end != nullptr && !((end->flags & NODE_LINE_BREAK) || (end->IsChar() && end->code == ' '))) end = end->next;
  if (end != nullptr) end = end->next;  // the separator is part of the word
  SelectRange(wordStart, end);
  // Stored as positions too, since RedrawSelection and SelectedText work from the anchors and not
  // from the nodes just selected.
  selStartX_ = wordStart->x;
  selStartY_ = wordStart->lineTop;
  if (end != nullptr) {
    selEndX_ = end->x;
    selEndY_ = end->lineTop;
  } else if (RichNode* last = LastNode()) {
    selEndX_ = last->Right();
    selEndY_ = last->lineTop;
  }
}

void CRichTextObject::SelectAll() {
  RichNode* first = FirstNode();
  if (first == nullptr) return;
  selStartX_ = first->x;
  selStartY_ = first->lineTop;
  RichNode* last = LastNode();
  selEndX_ = last->Right();
  selEndY_ = last->lineTop;
  SelectRange(first, nullptr);
}

// Finds the range again from the anchors and swaps them if the selection was made backwards.
// Objects contribute their label through NodeText.
std::string CRichTextObject::SelectedText() {
  if (!HasSelection()) return std::string();
  RichNode* start = NodeAtCaret(selStartX_, selStartY_);
  RichNode* end = NodeAtCaretEnd(selEndX_, selEndY_);
  int limitY = selEndY_;
  const bool before = selEndY_ < selStartY_ || (selEndY_ == selStartY_ && selEndX_ < selStartX_);
  if (start == nullptr || before) {
    start = NodeAtCaret(selEndX_, selEndY_);
    end = NodeAtCaretEnd(selStartX_, selStartY_);
    limitY = selStartY_;
  }
  std::string out;
  for (RichNode* n = start; n != nullptr && n != end; n = n->next) {
    // With no end node the list would run on to its end, so the copy stops after the last line
    // that begins at or above the end anchor.
    if (end == nullptr && n->lineTop > limitY) break;
    out += NodeText(n, n->next);
  }
  return out;
}

// Refused during a drag. An empty result leaves the clipboard as it was.
void CRichTextObject::CopySelection() {
  if (selecting_) return;
  const std::string text = SelectedText();
  if (!text.empty()) platform::SetClipboardText(text);
}

// Pasted text takes the same path as appended text, so it replaces a selection when there is a
// caret and its mark-up is interpreted.
void CRichTextObject::Paste() {
  const std::string text = platform::GetClipboardText();
  if (!text.empty()) AppendText(text.c_str());
}

// Deletes the selection, or else the node before the caret; with the caret behind the last node
// that is the last one. The caret stays in front of the same node as before, and in a sideways
// scrolled view the offset shrinks by the removed width.
void CRichTextObject::Backspace() {
  if (FirstNode() == nullptr) return;
  if (HasSelection()) {
    RemoveNodes(selStart_, selEnd_);
    ClearSelection();
    PlaceCaret(GetCaretNode());
  } else {
    RichNode* caret = GetCaretNode();
    if (!IsCaretShown() || caret == FirstNode()) return;
    RichNode* prev = caret ? NodeBefore(caret) : LastNode();
    if (prev == nullptr) return;
    if (GetScrollX() > 0) SetScrollX(std::max(0, GetScrollX() - prev->width));
    RemoveNode(prev);
    SetCaretNode(caret);
  }
  RecountLines();
  if (IsCaretShown()) PlaceCaret(GetCaretNode());
  Refresh();
}

void CRichTextObject::DeleteForward() {
  if (FirstNode() == nullptr) return;
  if (HasSelection()) {
    RichNode* from = selStart_;
    RichNode* to = selEnd_;
    // Both ends are copied and cleared before the removal, so ReleaseNode finds no selection to
    // drop for each node on the way; ClearSelection then hides the highlight.
    selStart_ = selEnd_ = nullptr;
    RemoveNodes(from, to);
    ClearSelection();
    PlaceCaret(GetCaretNode());
  } else {
    RichNode* caret = GetCaretNode();
    if (!IsCaretShown() || caret == nullptr) return;
    RemoveNode(caret);
  }
  RecountLines();
  Refresh();
}

// The address is the visible text of the run around the node. The scan starts at the front and
// remembers where the current run began, then goes forward to its end, so a click on any character
// opens the whole address. A node outside a run does nothing.
void CRichTextObject::OpenUrlRun(RichNode* node) {
  RichNode* runStart = nullptr;
  for (RichNode* n = FirstNode(); n != nullptr; n = n->next) {
    if (!(n->flags & NODE_URL_RUN)) {
      runStart = nullptr;
      if (n == node) return;
      continue;
    }
    if (runStart == nullptr) runStart = n;
    if (n == node) {
      RichNode* end = n;
      while (end != nullptr && (end->flags & NODE_URL_RUN)) end = end->next;
      OpenUrl(NodeText(runStart, end));
      return;
    }
  }
}

bool CRichTextObject::OpenUrl(const std::string& url) { return platform::OpenUrl(url); }
