// SPDX-License-Identifier: GPL-3.0-or-later
// The arithmetic of cursor moves without a host: 100 bytes at 16 a line (7 lines), pages of 4 lines.
#include "navigation/cursor_moves.h"

#include <gtest/gtest.h>

#include <optional>

namespace tabulon::testing {
namespace {

// Checks the cursor arithmetic on plain ViewState values, using tables of a starting state and the
// state expected after a call. The functions change the view in place, so the loops work on copies
// or fresh views. ApplyMove and ApplyThumb set the offset and the top line, PlaceCursor derives
// row and column from the offset, and FollowCursor brings the top line to that row. The last test
// repeats moves and thumb where line numbers and offsets no longer fit 32 bits.
constexpr MoveBounds kBounds{100, 16, 4, 50};

// The column is taken as given, not worked out from the offset, and the row keeps its default, so
// a test that depends on either has to set it. Seven lines hold 100 bytes, the last one 4.
ViewState View(std::uint32_t offset, std::int32_t top, std::int32_t column = 0) {
  ViewState view;
  view.cursorOffset = offset;
  view.topLine = top;
  view.cursorColumn = column;
  view.lineCount = 7;
  return view;
}

TEST(CursorMovesTest, EachMoveMovesTheCursorAndTheTopLine) {
  const struct {
    const char* name;
    Move move;
    std::uint32_t offset;
    ViewState before;
    std::uint32_t cursor;
    std::int32_t top;
    bool jump;
  } cases[] = {
      {"RightStep", Move::Right, 0, View(5, 0), 6, 0, false},
      {"RightAtTheLastByte", Move::Right, 0, View(99, 3), 99, 3, false},
      {"LeftAtTheFirstByte", Move::Left, 0, View(0, 0), 0, 0, false},
      {"UpOnTheFirstLine", Move::Up, 0, View(10, 0), 10, 0, false},
      {"UpOneLine", Move::Up, 0, View(20, 1), 4, 1, false},
      {"DownOntoTheLastByte", Move::Down, 0, View(83, 3), 99, 3, false},
      {"DownPastTheLastByte", Move::Down, 0, View(84, 3), 84, 3, false},
      {"PageUpNearTheStartKeepsTheColumn", Move::PageUp, 0, View(40, 2), 8, 0, false},
      {"PageUpFromLowDown", Move::PageUp, 0, View(70, 3), 6, 0, false},
      {"PageDown", Move::PageDown, 0, View(5, 0), 69, 4, false},
      {"PageDownNearTheEndStopsALineShort", Move::PageDown, 0, View(50, 3), 98, 6, false},
      {"Start", Move::Start, 0, View(77, 4), 0, 0, true},
      {"EndLeavesAPageAboveTheLastLine", Move::End, 0, View(3, 0), 99, 3, true},
      {"ToAnOffset", Move::To, 37, View(0, 0), 37, 2, true},
      {"ToPastTheEnd", Move::To, 200, View(0, 0), 99, 6, true},
      {"Goto", Move::Goto, 0, View(0, 0), 50, 3, true},
  };
  for (const auto& c : cases) {
    ViewState view = c.before;
    EXPECT_EQ(ApplyMove(view, kBounds, c.move, c.offset), c.jump) << c.name;
    EXPECT_EQ(view.cursorOffset, c.cursor) << c.name;
    EXPECT_EQ(view.topLine, c.top) << c.name;
    EXPECT_EQ(IsJump(c.move), c.jump) << c.name;
  }
}

TEST(CursorMovesTest, TheDraggedThumbPutsTheTopLineAndTheCursorOnIt) {
  const struct {
    const char* name;
    int thumb;
    ViewState before;
    std::uint32_t cursor;
    std::int32_t top;
  } cases[] = {
      {"Halfway", 5000, View(0, 0, 3), 51, 3},
      {"AtTheEndStopsOnTheLastByte", 10000, View(0, 0, 15), 99, 6},
      {"BelowZero", -5, View(40, 2, 8), 8, 0},
      {"ReadAsSixteenBitsSigned", 65535, View(40, 2, 8), 8, 0},
  };
  for (const auto& c : cases) {
    ViewState view = c.before;
    ApplyThumb(view, kBounds, c.thumb);
    EXPECT_EQ(view.cursorOffset, c.cursor) << c.name;
    EXPECT_EQ(view.topLine, c.top) << c.name;
  }
}

TEST(CursorMovesTest, TheScrollBarsArrowsAndPagesAreTheKeysMoves) {
  EXPECT_EQ(MoveOfScroll(kScrollLineUp), Move::Up);
  EXPECT_EQ(MoveOfScroll(kScrollLineDown), Move::Down);
  EXPECT_EQ(MoveOfScroll(kScrollPageUp), Move::PageUp);
  EXPECT_EQ(MoveOfScroll(kScrollPageDown), Move::PageDown);
  for (int code : {kScrollThumbPosition, kScrollThumbTrack, kScrollTop, kScrollBottom, kScrollEnd})
    EXPECT_EQ(MoveOfScroll(code), std::nullopt) << code;
}

TEST(CursorMovesTest, TheWindowFollowsTheCursorRowByAsLittleAsItCan) {
  const struct {
    std::int32_t row, top, page, newTop;
    WindowShift shift;
  } cases[] = {
      {5, 5, 4, 5, WindowShift::None}, {8, 5, 4, 5, WindowShift::None},   {9, 5, 4, 6, WindowShift::Down},
      {4, 5, 4, 4, WindowShift::Up},   {20, 5, 4, 17, WindowShift::Down}, {0, 3, 1, 0, WindowShift::Up},
  };
  for (const auto& c : cases) {
    ViewState view = View(0, c.top);
    view.cursorRow = c.row;
    EXPECT_EQ(FollowCursor(view, c.page), c.shift) << "row " << c.row << " top " << c.top;
    EXPECT_EQ(view.topLine, c.newTop) << "row " << c.row << " top " << c.top;
  }
  ViewState placed = View(99, 0);
  PlaceCursor(placed, 16);
  EXPECT_EQ(placed.cursorColumn, 3);
  EXPECT_EQ(placed.cursorRow, 6);
}

// Shares round down: 3 of 7 lines is 4285.7 and gives 4285. No lines gives 0 instead of a division
// by zero, and 2000000 * 10000 would not fit 32 bits.
TEST(CursorMovesTest, TheThumbIsTheTopLinesShareOfTenThousand) {
  const struct {
    std::int32_t top, lines;
    int thumb;
  } cases[] = {{0, 0, 0}, {0, 7, 0}, {3, 7, 4285}, {6, 7, 8571}, {1, 3, 3333}, {2000000, 2000001, 9999}};
  for (const auto& c : cases) {
    ViewState view = View(0, c.top);
    view.lineCount = c.lines;
    EXPECT_EQ(ThumbOf(view), c.thumb) << c.top << " of " << c.lines;
  }
}

TEST(CursorMovesTest, ACellOfTheWindowHoldsAByteOnlyInsideTheDocument) {
  const struct {
    int column, windowRow;
    std::optional<std::uint32_t> offset;
  } cases[] = {
      {0, 0, 32u},           {3, 4, 99u},           {4, 4, std::nullopt}, {15, 4, std::nullopt},
      {16, 0, std::nullopt}, {-1, 0, std::nullopt}, {0, -2, 0u},          {0, -3, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OffsetAtCell(View(0, 2), kBounds, c.column, c.windowRow), c.offset)
        << "column " << c.column << " row " << c.windowRow;
}

// A margin of one cell on the left and a third of a line on top comes off first: x 112 is 112 / 8
// - 1 = column 13, the first digit of byte 1, and y 16 is (16 - 4) / 12 = row 1.
TEST(CursorMovesTest, AClickFindsTheByteUnderItsPixel) {
  // OEM metrics and the hexadecimal line of 16 bytes: digits from column 11, characters from 47.
  const BaseLayout hex = BuildBaseLayout(16, 16, 8, 16)[kHex];
  const CellGeometry oem(8, 12);
  const struct {
    int x, y;
    std::optional<HitCell> hit;
  } cases[] = {
      {96, 4, HitCell{0, 0}},   {111, 15, HitCell{0, 0}},
      {112, 16, HitCell{1, 1}}, {224, 4, std::nullopt},  // the gap between the groups of eight
      {232, 4, HitCell{8, 0}},  {384, 112, HitCell{0, 9}},
      {456, 3, HitCell{8, 0}},  {96, 124, std::nullopt},  // the panel below ten lines
      {40, 4, std::nullopt},                              // the offset column
      {96, 0, HitCell{0, 0}},   {96, -9, std::nullopt},   // the margin above the first line; above the window
  };
  for (const auto& c : cases) EXPECT_EQ(HitTest(oem, hex, 10, c.x, c.y), c.hit) << "x " << c.x << " y " << c.y;
  EXPECT_EQ(HitTest(CellGeometry(0, 12), hex, 10, 96, 4), std::nullopt);
}

// 10^10 lines of 16 bytes (149 GiB): the scroll bar's range is 2^30, the thumb takes the window to the
// line it stands for and back, and the keys' steps stay exact down to the last line.
TEST(CursorMovesTest, TenBillionLinesKeepTheThumbRulesAndExactSteps) {
  constexpr Line kLines = 10'000'000'000;
  constexpr MoveBounds kHuge{static_cast<Offset>(kLines) * 16, 16, 40, 0};
  EXPECT_EQ(ThumbScale(Offset{1} << 32, 1 << 28), kThumbScale) << "up to 4 GiB the scale stays 10000";
  ASSERT_EQ(ThumbScale(kHuge.size, kLines), kMaxThumbScale);

  const struct {
    const char* name;
    int thumb;
    Line top;
    int thumbAfter;  // where the thumb then stands
  } thumbs[] = {
      {"Top", 0, 0, 0},
      {"OneStep", 1, 10, 1},  // 10^10 / 2^30 lines a step, rounded up
      {"Middle", kMaxThumbScale / 2, kLines / 2, kMaxThumbScale / 2},
      // The last line at the top, whose share falls one step short of the end, as at 10000.
      {"End", kMaxThumbScale, kLines - 1, kMaxThumbScale - 1},
  };
  for (const auto& c : thumbs) {
    ViewState view;
    view.lineCount = kLines;
    // ApplyThumb reads the thumb in this scale, so it is set first; the middle, 2^29, would not
    // survive the 16-bit reading used at 10000.
    view.thumbScale = ThumbScale(kHuge.size, kLines);
    view.cursorColumn = 5;
    ApplyThumb(view, kHuge, c.thumb);
    EXPECT_EQ(view.topLine, c.top) << c.name;
    EXPECT_EQ(view.cursorOffset, static_cast<Offset>(c.top) * 16 + 5) << c.name;
    EXPECT_EQ(ThumbOf(view, kMaxThumbScale), c.thumbAfter) << c.name;
  }

  const struct {
    const char* name;
    Move move;
    Offset cursor;
    Line top;
    Offset wantCursor;
    Line wantTop;
  } steps[] = {
      {"PageDownInTheMiddle", Move::PageDown, 80'000'000'003, 5'000'000'000, 80'000'000'643, 5'000'000'040},
      {"PageUpInTheMiddle", Move::PageUp, 80'000'000'003, 5'000'000'000, 79'999'999'363, 4'999'999'960},
      // 37 whole lines are left below the cursor: the page stops 3 lines short, the window with it.
      {"PageDownOntoTheLastLine", Move::PageDown, 159'999'999'400, 9'999'999'950, 159'999'999'992, 9'999'999'987},
      {"DownOnTheLastLineStays", Move::Down, 159'999'999'990, 9'999'999'960, 159'999'999'990, 9'999'999'960},
      {"End", Move::End, 7, 0, 159'999'999'999, 9'999'999'960},
  };
  for (const auto& c : steps) {
    // Filled in by hand because View takes a 32-bit offset and fixes the line count at 7.
    ViewState view;
    view.lineCount = kLines;
    view.cursorOffset = c.cursor;
    view.topLine = c.top;
    ApplyMove(view, kHuge, c.move, 0);
    EXPECT_EQ(view.cursorOffset, c.wantCursor) << c.name;
    EXPECT_EQ(view.topLine, c.wantTop) << c.name;
  }
}

}  // namespace
}  // namespace tabulon::testing
