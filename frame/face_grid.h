// The face panel's grid without its surfaces: the faces of the index text,
// pages of columns x rows cells whose last two hold the page buttons, which
// face a point picks, and where the preview box goes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct FaceEntry {
  std::string code;  // two characters, the picture "obf" + code
  std::string name;  // "#" + code, what a pick sends
  int number = 0;
};

class FaceGrid {
 public:
  // Entries "code=number" separated by '|'; an entry without '=' is skipped.
  static std::vector<FaceEntry> ParseIndex(std::string_view text);

  void SetGrid(int columns, int rows, int cell);
  void AddFace(const FaceEntry& e) { entries_.push_back(e); }
  const std::vector<FaceEntry>& Entries() const { return entries_; }

  // Faces a page shows: every cell but the two button cells (0 below 3 cells).
  int PerPage() const;
  int Pages() const;
  int Page() const { return page_; }
  void PreviousPage();
  void NextPage();
  bool PreviousEnabled() const { return page_ > 0; }
  bool NextEnabled() const { return page_ + 1 < Pages(); }

  // The entry under a point relative to the panel, -1 for a button cell, an
  // empty cell or outside.
  int EntryAt(int x, int y) const;
  // The cell (column, row) of page position index.
  int CellColumn(int index) const { return columns_ > 0 ? index % columns_ : 0; }
  int CellRow(int index) const { return columns_ > 0 ? index / columns_ : 0; }
  // The page position of the cell under a point relative to the panel, -1
  // outside the grid.
  int CellAt(int x, int y) const;
  // Where the preview box's centre goes for a face in cell (column, row) of
  // a grid with the given edges: beside the face, never over it.
  struct Point {
    double x, y;
  };
  Point PreviewCentre(int column, int row, double left, double top, double right, double bottom) const;

 private:
  std::vector<FaceEntry> entries_;
  int columns_ = 0, rows_ = 0, cell_ = 1;
  int page_ = 0;
};
