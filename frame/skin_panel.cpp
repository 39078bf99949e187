/*
 * Draws a framed panel by cutting one picture into nine slices and stretching the outer eight
 * around a content area. SetFrameImage fills source_, SetSize derives dest_ from the border sizes
 * in it, and Layout sizes and paints the canvases from both, so the picture must come before the
 * size. Title and content are children of the background canvas and are placed from its left and
 * top edges.
 */
#include "frame/skin_panel.h"

#include "engine/canvas_object.h"

namespace {

// Title font and place of the panel; depth steps of its surfaces.
constexpr int kTitleFontSize = 14, kTitleX = 7, kTitleY = 5;
constexpr double kAbove = 0.01;
constexpr int kFirstSize = 100;

// Alpha of a pixel of a 32-bit picture (0 outside it).
int PictureAlpha(const ImageInfo& info, int x, int y) {
  const ImageRecord* r = info.record;
  if (!r || !r->pixels || IsIndexedImage(*r) || x < 0 || y < 0 || x >= r->width || y >= r->height) return 0;
  // Frames lie one below the other, four bytes a pixel with alpha last. In a picture 10 wide and 8
  // high, pixel (3, 2) of frame 1 has index (1 * 8 + 2) * 10 + 3 = 103 and its alpha at byte 415.
  const size_t index = (static_cast<size_t>(info.frame) * r->height + static_cast<size_t>(y)) * r->width + x;
  // The stored byte count decides too, as it may be smaller than the frame number and dimensions
  // call for.
  if ((index + 1) * 4 > r->byteCount) return 0;
  return r->pixels[index * 4 + 3];
}

// Draws a source slice stretched into a destination rectangle; empty ones
// draw nothing (the canvas takes a zero size as its own).
void DrawSlice(CanvasObject* c, const ImageInfo& frame, const PanelRect& from, const PanelRect& to) {
  if (from.Width() < 1 || from.Height() < 1 || to.Width() < 1 || to.Height() < 1) return;
  ImageInfo part = frame;
  part.sourceX = from.left;
  part.sourceY = from.top;
  part.width = from.Width();
  part.height = from.Height();
  c->DrawImage(&part, to.left, to.top, to.Width(), to.Height(), 0, 1.0);
}

}  // namespace

void CSkinPanel::CreateWithBack(const ImageInfo* frame, const ImageInfo* back, int contentWidth, int contentHeight) {
  Build(frame, back, kKeyColour, contentWidth, contentHeight);
}

void CSkinPanel::Create(const ImageInfo* frame, uint32_t keyColour, int contentWidth, int contentHeight) {
  Build(frame, nullptr, keyColour, contentWidth, contentHeight);
}

void CSkinPanel::Build(const ImageInfo* frame, const ImageInfo* back, uint32_t key, int contentWidth,
                       int contentHeight) {
  key_ = key;
  hasBack_ = back != nullptr && back->record != nullptr;
  if (hasBack_) back_ = *back;
  // On a first build no canvas exists yet, so these two calls only work out the rectangles and
  // their Layout returns early. The Layout call below does the first painting.
  SetFrameImage(frame);
  SetSize(contentWidth, contentHeight);
  background_ = CreateCanvas(kFirstSize, kFirstSize, key_);
  title_ = CreateCanvas(0, 0, key_);
  if (!background_ || !title_) return;
  background_->SetTopMost();
  title_->SetTopMost();
  Layout();
  title_->SetZ(background_->GetZ() + kAbove);
  background_->AddChild(title_, kPartLink);
  SetBody(background_, LINK_FOLLOW_ALL);
}

void CSkinPanel::SetTitle(const char* text) {
  titleText_ = text ? text : "";
  DrawTitle();
}

void CSkinPanel::DrawTitleText(CanvasObject* surface) {
  surface->SetFont(kTitleFontSize, 400, "宋体");
  surface->DrawPlainText(kTitleX, kTitleY, titleText_.c_str());
}

void CSkinPanel::DrawTitle() {
  if (!title_) return;
  title_->Clear();
  DrawTitleText(title_);
  title_->Update();
}

void CSkinPanel::SetFrameImage(const ImageInfo* frame) {
  frame_ = frame ? *frame : ImageInfo{};
  const int x0 = frame_.sourceX, y0 = frame_.sourceY;
  // Any alpha above 0 counts as opaque. An opaque picture of 30 by 30 with a clear hole over
  // pixels 10 to 19 both ways is cut at 0, 10, 20 and 30 on each axis.
  source_ = CutPanelFrame(x0, y0, frame_.width, frame_.height,
                          [this](int x, int y) { return PictureAlpha(frame_, x, y) != 0; });
  if (background_) {
    // The content keeps its size; the panel follows the new borders.
    SetSize(dest_[kSliceC].Width(), dest_[kSliceC].Height());
  }
}

void CSkinPanel::SetSize(int contentWidth, int contentHeight) {
  if (contentWidth < 0) contentWidth = 0;
  if (contentHeight < 0) contentHeight = 0;
  // The corners alone give the border sizes. With borders of 10 and content of 200 by 100, the
  // panel is 220 by 120 and its columns are cut at 0, 10, 210 and 220.
  const int l = source_[kSliceTL].Width(), t = source_[kSliceTL].Height();
  const int r = source_[kSliceTR].Width(), b = source_[kSliceBL].Height();
  width_ = contentWidth + l + r;
  height_ = contentHeight + t + b;
  const int xs[4] = {0, l, l + contentWidth, width_}, ys[4] = {0, t, t + contentHeight, height_};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      dest_[static_cast<size_t>(row * 3 + col)] = PanelRect{xs[col], ys[row], xs[col + 1], ys[row + 1]};
  Layout();
}

void CSkinPanel::Layout() {
  if (!background_ || !title_) return;
  background_->Create(width_, height_, key_, background_->GetRenderer());
  background_->SetSize(width_, height_);
  const PanelRect& top = dest_[kSliceT];
  title_->Create(top.Width(), top.Height(), key_, title_->GetRenderer());
  title_->SetSize(top.Width(), top.Height());
  // Read after the background has its new size, since the children are placed from these edges.
  const double left = background_->GetLeft(), upper = background_->GetTop();
  const PanelRect& c = dest_[kSliceC];
  if (content_) {
    // Only a canvas has a pixel buffer to make anew; other content just takes the size.
    if (auto* canvas = dynamic_cast<CanvasObject*>(content_)) canvas->Create(c.Width(), c.Height(), key_, canvas->GetRenderer());
    content_->SetSize(c.Width(), c.Height());
    // MoveTo takes a centre: with the background's left at 100, a border of 10 and a content width
    // of 200, x is 210.
    content_->MoveTo(left + c.left + c.Width() / 2.0, upper + c.top + c.Height() / 2.0);
  }
  DrawTitle();
  title_->MoveTo(left + top.left + top.Width() / 2.0, upper + top.top + top.Height() / 2.0);
  background_->Clear();
  // The centre slice is left out because the back picture or the key colour fills that area next.
  for (int i = 0; i < kSliceCount; ++i)
    if (i != kSliceC) DrawSlice(background_, frame_, source_[static_cast<size_t>(i)], dest_[static_cast<size_t>(i)]);
  if (hasBack_) {
    // This draw does not go through DrawSlice, so it needs its own test for an empty area.
    if (c.Width() > 0 && c.Height() > 0) background_->DrawImage(&back_, c.left, c.top, c.Width(), c.Height(), 0, 1.0);
  } else {
    // The window stays see-through: filled with the key colour.
    background_->ClearRect(c.left, c.top, c.right, c.bottom);
  }
  background_->Update();
  title_->Update();
}

void CSkinPanel::SetContent(SceneObject* content) {
  // Other content is removed before the new one takes its place; passing the same object again
  // keeps it, and null leaves the panel without content.
  if (content_ && content_ != content) RemoveObject(content_, true);
  content_ = content;
  // Without a background the pointer is kept, but nothing is linked or laid out.
  if (!content_ || !background_) return;
  content_->SetZ(background_->GetZ() + kAbove);
  if (IsShown()) content_->Show();
  background_->AddChild(content_, kPartLink);
  Layout();
  content_->Update();
}

CanvasObject* CSkinPanel::GetContent() {
  // Content that is no canvas gives null and is not replaced. Only an empty panel gets a new
  // canvas, already sized to the window and linked by SetContent.
  if (content_) return dynamic_cast<CanvasObject*>(content_);
  const PanelRect& c = dest_[kSliceC];
  CanvasObject* canvas = CreateCanvas(c.Width(), c.Height(), key_);
  if (!canvas) return nullptr;
  canvas->SetTopMost();
  SetContent(canvas);
  return canvas;
}
