// SPDX-License-Identifier: GPL-3.0-or-later
// Where a character cell of the main window lies in pixels, and which cell a pixel falls in. Every
// drawing, scroll copy, mouse hit and window size of the main window is worked out here.
#pragma once

#include "platform/types.h"

namespace tabulon {

class CellGeometry {
 public:
  constexpr CellGeometry(int charWidth, int lineHeight) : charWidth_(charWidth), lineHeight_(lineHeight) {}

  constexpr int charWidth() const { return charWidth_; }
  constexpr int lineHeight() const { return lineHeight_; }

  // Column 0 starts one character in from the left; row 0 a third of a line down from the top.
  constexpr int X(int column) const { return (column + 1) * charWidth_; }
  constexpr int Y(int row) const { return lineHeight_ / 3 + row * lineHeight_; }
  constexpr Point CellOrigin(int column, int row) const { return {X(column), Y(row)}; }
  // The block of columns x rows cells starting at a cell.
  constexpr Rect Cells(int column, int row, int columns, int rows) const {
    return {X(column), Y(row), columns * charWidth_, rows * lineHeight_};
  }

  // The cell a pixel falls in, truncating toward zero: a pixel left of the first column or above the
  // first row counts as column or row 0. Needs charWidth and lineHeight above 0.
  constexpr int ColumnAt(int x) const { return (x - charWidth_) / charWidth_; }
  constexpr int RowAt(int y) const { return (y - lineHeight_ / 3) / lineHeight_; }

  // The panel below the dump: the inspector rows and the status line.
  constexpr int PanelHeight() const { return lineHeight_ / 2 + 6 * lineHeight_; }
  // The dump lines a client area of this height shows in full; 0 or less when it shows none.
  constexpr int VisibleLines(int clientHeight) const {
    return (clientHeight - lineHeight_ / 3 - PanelHeight()) / lineHeight_;
  }
  // The client area that shows exactly a dump line of lineWidth characters and `lines` dump lines.
  constexpr int ClientWidth(int lineWidth, int scrollBarWidth) const {
    return (lineWidth + 1) * charWidth_ + charWidth_ / 2 + scrollBarWidth;
  }
  constexpr int ClientHeight(int lines) const { return lineHeight_ / 3 + lines * lineHeight_ + PanelHeight(); }

  // The rules: a vertical one halfway into a column (fractional columns allowed), the one under the
  // dump, and the one over the status line.
  constexpr int RuleX(double column) const { return static_cast<int>(column * charWidth_); }
  constexpr int DumpBottom(int visibleLines) const { return visibleLines * lineHeight_ + (2 * lineHeight_) / 3; }
  constexpr int StatusRuleY(int visibleLines) const { return (visibleLines + 5) * lineHeight_; }

  // An edit field of `width` characters over the text at a column of a window row: a quarter of a
  // character wider on the left, half a character wider in all, a line and a half high.
  constexpr Rect Field(int column, int row, int width) const {
    return {X(column) - charWidth_ / 4, row * lineHeight_ + 2, width * charWidth_ + charWidth_ / 2,
            lineHeight_ + lineHeight_ / 2};
  }

 private:
  int charWidth_;
  int lineHeight_;
};

}  // namespace tabulon
