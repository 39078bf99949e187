/*
 * Shows chat lines in a rich text view laid over a transparent canvas, and opens a panel of faces
 * on demand. Incoming text goes through one of three append methods, which differ in font and link
 * handling but all scroll to the end. DrawBackground is the common layout step and must run again
 * after the box moves or changes size. The panel's visibility and the face button's check mark are
 * kept in step by ToggleFacePanel and by the focus event handled in OnEvent.
 */
#include "frame/chat_box.h"

#include <algorithm>
#include <cstring>

#include "engine/canvas_object.h"
#include "frame/chat_view.h"
#include "frame/face_panel.h"
#include "engine/input_module_events.h"
#include "engine/page_object.h"
#include "engine/resource_module.h"
#include "engine/resource_key.h"
#include "ui/button_object.h"
#include "ui/rich_node.h"

namespace {
constexpr double kViewAbove = 0.1;
}

// Both the canvas and the view are required. A view that cannot be registered is deleted and
// nulled, so later calls find no dangling pointer.
int CChatBox::OnCreate() {
  SetName(kName);
  body_ = CreateCanvas(width_, height_, kTransparent);
  if (body_ == nullptr) return 0;
  body_->Show();
  SetBody(body_, LINK_FOLLOW_ALL);
  view_ = new CChatView;
  AddObject(view_);
  if (!view_->IsRegistered()) {
    delete view_;
    view_ = nullptr;
    return 0;
  }
  view_->Create(width_, height_, kViewStyle, kViewValue);
  view_->SetBackgroundColour(kTransparent);
  view_->SetMaxFontSize(kSizeCap);
  view_->SetFontSize(kFontSize);
  view_->SetColour(0);
  view_->SetLineSpacing(kLineSpacing);
  view_->SetZ(GetZ() + kViewAbove);
  view_->Show();
  DrawBackground();
  return 1;
}

void CChatBox::SetBoxSize(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  if (body_) {
    body_->Create(width_, height_, kTransparent, body_->GetRenderer());
    body_->SetSize(width_, height_);
    body_->Clear();
    body_->Update();
  }
  DrawBackground();
}

// Also repositions the face panel, and does so before the view test, so the panel follows even
// when there is no view.
void CChatBox::DrawBackground() {
  PlaceFacePanel();
  if (view_ == nullptr) return;
  view_->MoveTo(GetX(), GetY());
  view_->SetZ(GetZ() + kViewAbove);
  view_->ResizeBackground(width_, height_);
  ImageInfo top, middle;
  GetImageInfo(&top, kTopImage, 0);
  GetImageInfo(&middle, kMiddleImage, 0);
  int y = 0;
  if (top.height > 0) {
    view_->DrawBackImage(top, 0, 0, width_, top.height);
    y = top.height;
  }
  // A missing picture has height 0 and would make this loop endless, hence the test. With a top of
  // 20, strips of 50 and a box of 130, strips start at 20, 70 and 120.
  if (middle.height > 0)
    for (; y < height_; y += middle.height) view_->DrawBackImage(middle, 0, y, width_, middle.height);
  view_->SetMargins(kMarginX, kMarginY);
  view_->ResizeView(width_ - kViewInsetW, height_ - kViewInsetH);
  view_->Update();
}

void CChatBox::Clear() {
  if (view_) view_->Clear();
}

void CChatBox::AppendText(const char* text) {
  if (view_ == nullptr || text == nullptr) return;
  view_->ResetFont();
  view_->AppendText(text);
  view_->ScrollToEnd();
}

void CChatBox::AppendNotice(const char* text) {
  if (view_ == nullptr || text == nullptr) return;
  view_->ResetFont();
  // Links are switched on just for this text and switched off again only if they were off before,
  // so a view with links enabled keeps them.
  const bool linksWereOff = (view_->GetStyle() & RTS_LINKS) == 0;
  if (linksWereOff) view_->EnableLinks(true);
  view_->SetMaxFontSize(kNoticeSizeCap);
  view_->AppendText(text);
  view_->ScrollToEnd();
  if (linksWereOff) view_->EnableLinks(false);
  view_->SetMaxFontSize(kAfterNoticeCap);
}

bool CChatBox::AppendTableChat(const uint8_t* record, size_t length, const ChatSender& from,
                               const ChatColours& colours) {
  // A record too short to hold any text but at least 4 bytes long still gives a line, with an
  // empty message.
  if (view_ == nullptr || record == nullptr || length < 4) return false;
  std::string text;
  if (length > kChatTextAt) {
    const char* p = reinterpret_cast<const char*>(record + kChatTextAt);
    // strnlen stops at the record's end, so a text without a terminating zero is not read past it.
    text.assign(p, strnlen(p, length - kChatTextAt));
  }
  // Received lines keep the current font: no reset, as the system texts do.
  view_->AppendText(FormatTableChatLine(from, text, colours).c_str());
  view_->ScrollToEnd();
  return true;
}

void CChatBox::PlaceFacePanel() {
  auto* side = dynamic_cast<CPageObject*>(FindObjectByName("SubSystem"));
  if (faces_ == nullptr || side == nullptr) return;
  PageRect r;
  side->GetRect(&r);
  ImageInfo bar;
  GetImageInfo(&bar, "SystemInputBar", 0);
  faces_->SetZ(kFacePanelZ);
  // MoveTo takes the centre: with a bottom of 600, an input bar of 30 and a panel of 100, y is 520
  // and the panel ends at 570, right on top of the bar.
  faces_->MoveTo(r.right - faces_->GetWidth() / 2 - kAboveBarMargin, r.bottom - bar.height - faces_->GetHeight() / 2);
  faces_->Update();
}

void CChatBox::LoadFaceIndex() {
  if (faces_ == nullptr) return;
  ResourceModule* res = GetResourceModule();
  ResourceRecord* r = res ? res->GetResource(MakeResourceKey(kFaceIndex)) : nullptr;
  if (r == nullptr || res->GetBytes(r->key) == nullptr) return;  // no index: an empty panel
  faces_->LoadIndex(std::string_view(reinterpret_cast<const char*>(r->data), r->size));
}

// The first call creates the panel and always opens it. Later calls go by the button's check mark,
// not by the panel's own state, so both must be changed together.
void CChatBox::ToggleFacePanel() {
  auto* button = dynamic_cast<CButtonObject*>(FindObjectByName(kFaceButton));
  if (faces_ == nullptr) {
    auto* panel = new CFacePanel;
    AddObject(panel);
    if (!panel->IsRegistered()) {
      delete panel;
      return;
    }
    faces_ = panel;
    faces_->Create(kFaceColumns, kFaceRows, kFaceSize, kFaceMargin);
    faces_->Show();
    // When the grid loses the focus, the box receives kFaceButtonEvent and OnEvent closes the
    // panel.
    if (CanvasObject* grid = faces_->GetGrid()) grid->Subscribe(EVENT_FOCUS_OUT, GetId(), kFaceButtonEvent, 0, 0);
    PlaceFacePanel();
    LoadFaceIndex();
    if (faces_->GetGrid()) SetFocusObject(faces_->GetGrid()->GetId());
    if (button) button->SetCheck(1);
    faces_->Update();
    return;
  }
  if (button && button->IsChecked()) {
    // Hidden before the focus is dropped, so a resulting focus event finds the panel already
    // closed.
    faces_->Hide();
    SetFocusObject(0);
    button->SetCheck(0);
  } else {
    faces_->Show();
    PlaceFacePanel();
    if (faces_->GetGrid()) SetFocusObject(faces_->GetGrid()->GetId());
    if (button) button->SetCheck(1);
  }
  faces_->Update();
}

int CChatBox::OnEvent(const EventRecord* rec) {
  if (rec->code != kFaceButtonEvent) return CUIObject::OnEvent(rec);
  auto* button = dynamic_cast<CButtonObject*>(FindObjectByName(kFaceButton));
  if (faces_ && faces_->IsShown()) {
    // A press on the face button itself: its own click closes the panel.
    MouseState m;
    GetMouseState(&m);
    // The check mark is left set here, so the click that follows sees it and closes the panel.
    // Hiding it now and clearing the mark would make that click open it again.
    if (button && button->HitTest(m.x, m.y)) return 1;
    faces_->Hide();
    faces_->Update();
  }
  if (button) button->SetCheck(0);
  return 1;
}
