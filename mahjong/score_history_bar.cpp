/*
 * Draws the score table's grid: column lines start below the header row, row lines span the whole
 * width.
 */
#include "mahjong/score_history_bar.h"

#include "engine/canvas_object.h"
#include "session/frame_events.h"

void CScoreHistoryBar::DrawGrid(int width, int height, int columns, int header, int row, int rows) {
  const int cw = GetGlobalInt(METRIC_SCORE_COLUMN_WIDTH);
  table_->DrawLine(kNameColumn, header, kNameColumn, height);
  for (int k = 0; k < columns; ++k) table_->DrawLine(kNameColumn + k * cw, header, kNameColumn + k * cw, height);
  // One line more than rows: header 20, row 18 and 3 rows give lines at 20, 38, 56 and 74.
  for (int k = 0; k <= rows; ++k) table_->DrawLine(0, header + k * row, width, header + k * row);
}
