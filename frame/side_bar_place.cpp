#include "frame/side_bar_place.h"

#include <algorithm>

#include "engine/canvas_object.h"

namespace {

constexpr double kPanelZ = 10;
constexpr uint32_t kEdge = 0x2A8CB8;  // COLORREF, the skin's dark gold

}  // namespace

int CSideBarPlace::OnLayout() {
  PageRect r;
  GetRect(&r);
  const int w = std::max(r.right - r.left, 0), h = std::max(r.bottom - r.top, 0);
  if (!panel_) panel_ = CreateCanvas(std::max(w, 1), std::max(h, 1), kShade);
  if (!panel_) return 0;
  panel_->Create(std::max(w, 1), std::max(h, 1), kShade, panel_->GetRenderer());
  panel_->SetSize(w, h);
  panel_->Clear();
  panel_->DrawBorder(kEdge, 1);
  panel_->SetZ(kPanelZ);
  panel_->MoveTo(r.left + w / 2.0, r.top + h / 2.0);
  if (w > 0 && h > 0) panel_->Show();
  else panel_->Hide();
  panel_->Update();
  return 1;
}
