/*
 * Does the arithmetic of a paged grid: a point becomes a cell, and the cell and the page together
 * give an entry. Cells are numbered row by row, and the last two of a page never hold faces.
 * SetGrid has to come before any lookup, because until then there are no columns or rows and every
 * point misses.
 */
#include "frame/face_grid.h"

#include <algorithm>
#include <charconv>

std::vector<FaceEntry> FaceGrid::ParseIndex(std::string_view text) {
  std::vector<FaceEntry> out;
  while (!text.empty()) {
    const size_t bar = text.find('|');
    const std::string_view entry = text.substr(0, bar);
    if (const size_t eq = entry.find('='); eq != std::string_view::npos && eq > 0) {
      FaceEntry e;
      e.code = std::string(entry.substr(0, eq));
      e.name = "#" + e.code;
      const std::string_view num = entry.substr(eq + 1);
      // Text that is no number leaves the number at 0, and the entry is still kept.
      std::from_chars(num.data(), num.data() + num.size(), e.number);
      out.push_back(std::move(e));
    }
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
  }
  return out;
}

void FaceGrid::SetGrid(int columns, int rows, int cell) {
  columns_ = std::max(columns, 0);
  rows_ = std::max(rows, 0);
  cell_ = std::max(cell, 1);
  page_ = 0;
}

int FaceGrid::PerPage() const {
  const int cells = columns_ * rows_;
  return cells < 3 ? 0 : cells - 2;
}

int FaceGrid::Pages() const {
  const int p = PerPage();
  return p == 0 ? 0 : static_cast<int>(entries_.size()) / p + 1;
}

void FaceGrid::PreviousPage() { page_ = std::max(page_ - 1, 0); }

// The outer max keeps the page at 0 when Pages is 0.
void FaceGrid::NextPage() { page_ = std::max(std::min(page_ + 1, Pages() - 1), 0); }

int FaceGrid::EntryAt(int x, int y) const {
  const int index = CellAt(x, y);
  if (index < 0 || index >= PerPage()) return -1;
  // With 78 faces a page, cell 5 of page 1 is entry 83.
  const int entry = PerPage() * page_ + index;
  return entry < static_cast<int>(entries_.size()) ? entry : -1;
}

int FaceGrid::CellAt(int x, int y) const {
  // Division rounds towards zero, so -1 / 32 would pass for column 0.
  if (x < 0 || y < 0) return -1;
  const int column = x / cell_, row = y / cell_;
  if (column >= columns_ || row >= rows_) return -1;
  return column + columns_ * row;
}

// With cell 36 and side edges at 100 and 460, column 1 of a wide grid gives x 424 and column 5
// gives 136.
FaceGrid::Point FaceGrid::PreviewCentre(int column, int row, double left, double top, double right,
                                        double bottom) const {
  // A wide grid keeps the box off the left columns' faces by putting it on
  // the right for them; a narrow one moves it up or down instead.
  if (columns_ > 2) return column <= 2 ? Point{right - cell_, top + cell_} : Point{left + cell_, top + cell_};
  return row >= 2 ? Point{left + cell_, top + cell_} : Point{left + cell_, bottom - cell_};
}
