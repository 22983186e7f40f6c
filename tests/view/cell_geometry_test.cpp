// SPDX-License-Identifier: GPL-3.0-or-later
// The cell geometry in plain numbers, for the two screen fonts of the test host and an odd one.
#include "view/cell_geometry.h"

#include <gtest/gtest.h>

namespace tabulon::testing {
namespace {

// Checks the conversions between character cells and pixels, which depend only on the width and
// height of a cell. Columns start one cell width from the left edge and rows a third of the cell
// height from the top, cut to whole pixels, and the other measures build on these margins. The
// last test goes the opposite way, from pixels to cells.
constexpr CellGeometry kOem(8, 12);
constexpr CellGeometry kAnsi(7, 16);
// Neither 9 nor 13 divides evenly by 2 or 3, so roundings that the 8 by 12 cell hides show up
// here: the panel of six and a half rows is 84.5 pixels, cut to 84.
constexpr CellGeometry kOdd(9, 13);

TEST(CellGeometryTest, PixelsOfCellsAndOfTheWindow) {
  const struct {
    const char* what;
    int got, want;
  } rows[] = {
      {"oem X(0)", kOem.X(0), 8},
      {"oem X(11)", kOem.X(11), 96},
      {"oem Y(0)", kOem.Y(0), 4},
      {"oem Y(2)", kOem.Y(2), 28},
      {"oem Y(-1)", kOem.Y(-1), -8},
      {"oem panel", kOem.PanelHeight(), 78},
      {"oem visible lines of 400", kOem.VisibleLines(400), 26},
      {"oem visible lines of 93", kOem.VisibleLines(93), 0},
      {"oem visible lines of 50", kOem.VisibleLines(50), -2},
      {"oem client width of 63", kOem.ClientWidth(63, 17), 533},
      {"oem client height of 26", kOem.ClientHeight(26), 394},
      {"oem rule at 10.5", kOem.RuleX(10.5), 84},
      {"oem dump bottom of 26", kOem.DumpBottom(26), 320},
      {"oem status rule of 26", kOem.StatusRuleY(26), 372},
      {"ansi X(10)", kAnsi.X(10), 77},
      {"ansi Y(3)", kAnsi.Y(3), 53},
      {"ansi panel", kAnsi.PanelHeight(), 104},
      {"ansi visible lines of 500", kAnsi.VisibleLines(500), 24},
      {"ansi client width of 63", kAnsi.ClientWidth(63, 17), 468},
      {"ansi client height of 24", kAnsi.ClientHeight(24), 493},
      {"ansi rule at 10.5", kAnsi.RuleX(10.5), 73},
      {"ansi rule at 46.5", kAnsi.RuleX(46.5), 325},
      {"ansi dump bottom of 24", kAnsi.DumpBottom(24), 394},
      {"ansi status rule of 24", kAnsi.StatusRuleY(24), 464},
      {"odd Y(1)", kOdd.Y(1), 17},
      {"odd panel", kOdd.PanelHeight(), 84},
      {"odd dump bottom of 2", kOdd.DumpBottom(2), 34},
      {"odd client width of 1", kOdd.ClientWidth(1, 0), 22},
  };
  for (const auto& row : rows) EXPECT_EQ(row.got, row.want) << row.what;
}

TEST(CellGeometryTest, RectanglesOfCellsAndFields) {
  const struct {
    const char* what;
    Rect got, want;
  } rows[] = {
      {"oem digits of 25 lines", kOem.Cells(11, 1, 47, 25), Rect{96, 16, 376, 300}},
      {"ansi offsets of 23 lines", kAnsi.Cells(0, 0, 8, 23), Rect{7, 5, 56, 368}},
      {"oem field S8 below 26 lines", kOem.Field(3, 27, 5), Rect{30, 326, 44, 18}},
      {"ansi field S16 below 24 lines", kAnsi.Field(15, 25, 7), Rect{111, 402, 52, 24}},
      {"odd field", kOdd.Field(0, 0, 1), Rect{7, 2, 13, 19}},
  };
  for (const auto& row : rows) EXPECT_EQ(row.got, row.want) << row.what;
  EXPECT_EQ(kAnsi.CellOrigin(2, 1), (Point{21, 21}));
}

TEST(CellGeometryTest, PixelsFallInTheCellTheyLieInAndTruncateTowardZero) {
  const struct {
    int x, y, column, row;
  } rows[] = {
      {8, 4, 0, 0},     {15, 15, 0, 0},  {16, 16, 1, 1},
      {95, 27, 10, 1},  {96, 28, 11, 2}, {3, 2, 0, 0},  // left of the first column and above the first row
      {-9, -9, -2, -1},                                 // far outside, still truncated toward zero
  };
  for (const auto& r : rows) {
    EXPECT_EQ(kOem.ColumnAt(r.x), r.column) << "x " << r.x;
    EXPECT_EQ(kOem.RowAt(r.y), r.row) << "y " << r.y;
  }
  // With the second font column 1 starts at 2 * 7 = 14 and row 1 at 5 + 16 = 21, so each pair
  // straddles a cell border.
  EXPECT_EQ(kAnsi.ColumnAt(13), 0);
  EXPECT_EQ(kAnsi.ColumnAt(14), 1);
  EXPECT_EQ(kAnsi.RowAt(20), 0);
  EXPECT_EQ(kAnsi.RowAt(21), 1);
}

}  // namespace
}  // namespace tabulon::testing
