/*
 * Turns the wait dialog's shared state into pixels and puts them in a borderless desktop window.
 * Sync is the entry point: it compares version numbers, takes one copy of the state, has Draw
 * compose the whole picture in pixels_, then presents it. Draw works in layers, background first,
 * then text, then bar, so each covers the one before. OnPaint shows pixels_ again without
 * recomposing, which is why the buffer outlives each pass.
 */
#include "frame/wait_dlg_window.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/font_render.h"
#include "net/qmt_log.h"
#include "platform/image.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

constexpr const char* kFace = "宋体";

// COLORREF (0x00BBGGRR) to an opaque 0xAARRGGBB pixel.
uint32_t Pixel(uint32_t colorref) {
  // Swaps the red and blue bytes and forces alpha to full: 0x00FF8000 becomes 0xFF0080FF.
  return 0xFF000000u | ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

}  // namespace

// The dialog is held by reference, so it must outlive this object. The buffer has its full size
// from the start, so a paint that comes before the first Draw has valid pixels to show.
CWaitDlgWindow::CWaitDlgWindow(const CCommWaitDlg& dialog)
    : dialog_(dialog), pixels_(static_cast<size_t>(kWidth) * kHeight, 0xFF000000u | kButtonFace) {}

CWaitDlgWindow::~CWaitDlgWindow() {
  // Members are destroyed in reverse order, so pixels_ would go before window_. Destroying the
  // window here closes it while the buffer that OnPaint reads still exists.
  if (window_) window_->Destroy();
}

void CWaitDlgWindow::LoadBackground(const std::string& path) {
  if (path == backgroundPath_) return;
  // The path is remembered before loading, so a picture that fails is tried and logged once, not
  // on each redraw.
  backgroundPath_ = path;
  background_.clear();
  backgroundW_ = backgroundH_ = 0;
  if (path.empty()) return;
  // The skin names its picture in GBK; the file system takes UTF-8.
  std::ifstream in(platform::ToNativePath(platform::GbkToUtf8(path)), std::ios::binary);
  // A file that can't be opened yields an empty vector, which the check below treats as a failed
  // load.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t dot = path.find_last_of('.');
  std::string extension = dot == std::string::npos ? "" : path.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
  platform::DecodedImage image;
  std::string error;
  if (bytes.empty() || !platform::DecodeImage(bytes.data(), bytes.size(), extension, &image, &error) ||
      image.frames.empty() || image.width < 1 || image.height < 1) {
    QmtLog("wait dialog: no background from %s %s", path.c_str(), error.c_str());
    return;
  }
  backgroundW_ = image.width, backgroundH_ = image.height;
  background_.resize(static_cast<size_t>(image.width) * image.height);
  // Only the first frame is used. An indexed frame has one byte per pixel pointing at a three-byte
  // palette entry, so index 2 reads bytes 6 to 8, and an index past the palette gives black.
  // Otherwise a pixel is four bytes in blue, green, red order, and the fourth is ignored.
  const std::vector<uint8_t>& f = image.frames[0];
  for (size_t i = 0; i < background_.size(); ++i) {
    uint32_t argb = 0;
    if (image.indexed) {
      const size_t k = f[i] * 3u;
      if (k + 2 < image.palette.size())
        argb = (uint32_t{image.palette[k]} << 16) | (uint32_t{image.palette[k + 1]} << 8) | image.palette[k + 2];
    } else {
      argb = (uint32_t{f[i * 4 + 2]} << 16) | (uint32_t{f[i * 4 + 1]} << 8) | f[i * 4];
    }
    background_[i] = 0xFF000000u | argb;
  }
}

void CWaitDlgWindow::Draw(const CCommWaitDlg::Look& look) {
  LoadBackground(look.background);
  // The background picture stretched over the client area, or the plain
  // dialog colour without one.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint32_t p = 0xFF000000u | kButtonFace;
      // Nearest-pixel scaling: with a 620-pixel-wide picture, x = 100 reads source column 200.
      if (!background_.empty())
        p = background_[static_cast<size_t>(y * backgroundH_ / kHeight) * backgroundW_ + x * backgroundW_ / kWidth];
      pixels_[static_cast<size_t>(y) * kWidth + x] = p;
    }
  }
  // The text control: transparent over the background, wrapped in its box.
  if (!font_) {
    // The object is kept even when Create fails, so the failure is logged once.
    font_ = std::make_unique<FontRender>();
    if (!font_->Create()) QmtLog("wait dialog: no font for the text");
  }
  std::vector<uint32_t> box(static_cast<size_t>(kTextW) * kTextH);
  for (int y = 0; y < kTextH; ++y)
    std::copy_n(&pixels_[static_cast<size_t>(kTextY + y) * kWidth + kTextX], kTextW, &box[static_cast<size_t>(y) * kTextW]);
  TextStyle style;  // black, wrapped at the control's width
  std::snprintf(style.face, sizeof style.face, "%s", kFace);
  style.size = style.wideAdvance = kFontSize;
  style.weight = 400;
  font_->Lock();
  font_->SetStyle(style);
  font_->DrawPlainText(box.data(), kTextW, kTextH, 0, 0, look.text.c_str());
  font_->Unlock();
  for (int y = 0; y < kTextH; ++y)
    std::copy_n(&box[static_cast<size_t>(y) * kTextW], kTextW, &pixels_[static_cast<size_t>(kTextY + y) * kWidth + kTextX]);
  // The bar: its back colour, then the six bands side by side.
  for (int y = 0; y < kBarH; ++y) {
    uint32_t* row = &pixels_[static_cast<size_t>(kBarY + y) * kWidth + kBarX];
    std::fill_n(row, kBarW, Pixel(look.bar.BackColor()));
    for (int i = 0; i < CWaitBar::kBands; ++i) {
      int l = 0, r = 0;
      CWaitBar::BandSpan(i, kBarW, l, r);
      // Band ends outside the bar are cut to it, so a span of -10 to 20 fills columns 0 to 19 and
      // never writes before the row.
      std::fill(row + std::clamp(l, 0, kBarW), row + std::clamp(r, 0, kBarW), Pixel(look.bar.Bands()[static_cast<size_t>(i)]));
    }
  }
}

void CWaitDlgWindow::Sync() {
  const uint64_t version = dialog_.Version();
  if (version == version_) return;
  const CCommWaitDlg::Look look = dialog_.GetLook();
  // The version stored is the one inside the copy, not the one read above. The state may change
  // between the two calls, and this number matches what gets drawn.
  version_ = look.version;
  if (!look.shown) {
    if (window_ && window_->IsVisible()) window_->Hide();
    return;
  }
  if (!window_ && !failed_) {
    platform::WindowOptions o;
    o.titleUtf8 = platform::Utf8(kTitle);
    o.width = kWidth;
    o.height = kHeight;
    o.borderless = true;
    o.visible = false;
    window_ = platform::Window::Create(o, this);
    if (!window_) {
      // A desktop that gives no window gives none later either.
      failed_ = true;
      QmtLog("wait dialog: no window: %s", platform::LastWindowError().c_str());
    }
  }
  // Composed before the window is shown, so a paint set off by Show already finds the new look.
  Draw(look);
  if (!window_) return;
  if (!window_->IsVisible()) {
    // Centred on the desktop and above the other windows, as a wait notice
    // that takes no input: the game window keeps the keyboard.
    const platform::Rect work = platform::GetWorkArea();
    // On a 1920 x 1040 work area at the origin this gives 805, 486. It runs only when the window
    // goes from hidden to shown, so later updates leave its position alone.
    if (work.Width() > 0) window_->SetPosition(work.left + (work.Width() - kWidth) / 2, work.top + (work.Height() - kHeight) / 2);
    window_->Show();
    window_->SetTopmost(true);
  }
  window_->Present(pixels_.data(), kWidth, kHeight, kWidth, nullptr, 0);
}

void CWaitDlgWindow::OnPaint() {
  // window_ is still null while Create runs with this object as handler, so a paint arriving then
  // does nothing.
  if (window_) window_->Present(pixels_.data(), kWidth, kHeight, kWidth, nullptr, 0);
  if (window_) window_->ValidatePaint();
}
