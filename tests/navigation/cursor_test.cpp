// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/cursor.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "text/format.h"
#include "view/base_layout.h"
#include "view/inspector.h"

namespace tabulon::testing {
namespace {

// Runs the cursor code inside a program on a test host and checks both the view's state and the
// drawing calls the host logged. A typical test starts a fixture on bytes from Counting, puts the
// cursor in place, clears the log, acts through Reposition, ScrollView, a click or keys, and then
// reads offsets, cells and logged calls. Pump lets pending paints run, so cells changed by a jump
// are read after it. Where a move draws straight to the window, a full repaint serves as the
// reference. In Counting, the term i / 256 keeps one block of 256 bytes from repeating the one
// before.
Bytes Counting(std::size_t count) {
  Bytes bytes;
  for (std::size_t i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7 + i / 256));
  return bytes;
}

// A move by a key or a request of the scroll bar, for tables that hold both.
struct Action {
  // When this is set it decides what runs, and scroll is ignored.
  std::optional<Move> move;
  int scroll = 0;
  std::string Name() const {
    return move ? "move " + std::to_string(static_cast<int>(*move)) : "scroll " + std::to_string(scroll);
  }
  // The offset reaches moves and the thumb reaches scroll requests, so a table can hand both to a
  // mixed list of actions and each takes what concerns it.
  void Run(Program& program, std::uint32_t offset = 0, int thumb = 0) const {
    if (move)
      Reposition(program, *move, offset);
    else
      ScrollView(program, scroll, thumb);
  }
};
Action Key(Move move) {
  return Action{move};
}
Action Bar(int scroll) {
  return Action{std::nullopt, scroll};
}

// OEM metrics of the test host.
constexpr int kLh = 12;
// With these metrics text column c starts at x = (c + 1) * kCw and row r at y = kLh / 3 + r * kLh;
// the tests turn pixels into cells and back by this rule.
constexpr int kCw = 8;

class CursorTest : public ::testing::Test {
 protected:
  ProgramFixture f;
  // These references point into f, which is declared first so that it exists when they are bound.
  // Tests that build their own fixture per case leave f unstarted.
  TestHost& host = f.host;
  Program& program = f.program;
  ViewState& view = program.view;

  // Starts on size counting bytes with a window of the given number of dump lines.
  void Start(std::size_t size, int visibleLines = 28) {
    f.Start(Counting(size));
    SetVisibleLines(visibleLines);
  }
  void SetVisibleLines(int lines) {
    // A height of 4 + 10 * 12 + 6 + 72 = 202 pixels, for example, leaves room for ten lines. The
    // view takes over the new line count while the host is pumped.
    if (view.visibleLines != lines) {
      // The client height that holds this many lines above the panel of six and a half lines.
      host.Resize({host.ClientSize().width, kLh / 3 + lines * kLh + kLh / 2 + 6 * kLh});
      host.Pump();
    }
    // A fatal assertion ends this helper but not the test that called it.
    ASSERT_EQ(view.visibleLines, lines);
  }
  int StatusRow() const { return view.visibleLines + 5; }
  // The eight hexadecimal digits follow the seven characters of "Cursor:".
  std::string StatusCursor() const { return host.RowText(StatusRow(), 7, 8); }
  // Puts the cursor on an offset with its line at the given window row.
  void PlaceCursor(std::uint32_t offset, int windowRow) {
    // The subtraction is unsigned, so the offset's line must not be smaller than windowRow.
    // Move::To makes its target the top line: for offset 20 in row 1 it jumps to 0, and the cell
    // in column 4 of row 1 is then byte 20.
    const auto w = static_cast<std::uint32_t>(program.layout().bytesPerLine);
    Reposition(program, Move::To, (offset / w - static_cast<std::uint32_t>(windowRow)) * w);
    host.Pump();
    MoveCursorToCell(program, static_cast<int>(offset % w), windowRow, false, 0);
  }

  // The first cell that differs between the screen as it stands and the screen a full repaint draws,
  // or nothing: a partial redraw must leave exactly what a repaint would show.
  std::string DifferenceFromRepaint() {
    // The range starts two rows above the first line and reaches past the status line, so stray
    // drawing around the dump is found too. Both loops must visit the cells in the same order,
    // since i alone pairs them. The call repaints the window and adds to the log, so checks of the
    // log come before it.
    const int lastRow = view.visibleLines + 7;
    std::vector<Cell> before;
    for (int r = -2; r < lastRow; ++r)
      for (int c = 0; c < 80; ++c) before.push_back(host.CellAt(c, r));
    host.Invalidate(true);
    host.Pump();
    std::size_t i = 0;
    for (int r = -2; r < lastRow; ++r)
      for (int c = 0; c < 80; ++c, ++i) {
        const Cell after = host.CellAt(c, r);
        if (!(before[i] == after)) {
          std::ostringstream s;
          s << "column " << c << " row " << r << ": '" << before[i].byte << "' before, '" << after.byte
            << "' after a repaint (row before: [" << host.RowText(r) << "])";
          return s.str();
        }
      }
    return "";
  }

  // The set folds several texts of a row into one entry, which shows the rows touched but not how
  // often.
  std::set<int> RowsOfTexts() const {
    std::set<int> rows;
    for (const TextCall& t : host.log.texts) rows.insert((t.y - kLh / 3) / kLh);
    return rows;
  }
  // Offsets are the texts that start in column 0. The status line starts there too, so rows from
  // visibleLines on are left out.
  std::vector<TextCall> OffsetTexts() const {
    std::vector<TextCall> texts;
    for (const TextCall& t : host.log.texts)
      if (t.x == kCw && (t.y - kLh / 3) / kLh < view.visibleLines) texts.push_back(t);
    return texts;
  }
};

// Twenty bytes make one full line and one of 4 bytes. Down from 3 reaches byte 19, but from 5 it
// would need byte 21, so the cursor stays instead of sliding to the last byte. The thumb, top,
// bottom and end requests without a thumb position to follow leave the cursor at 5.
TEST_F(CursorTest, ArrowsAndLineScrollsStopAtTheEdgesOfTheDocument) {
  struct Case {
    std::size_t size;
    std::uint32_t from;
    Action action;
    std::uint32_t to;
  };
  const Case cases[] = {
      {20, 18, Key(Move::Right), 19},   {20, 19, Key(Move::Right), 19},  {20, 1, Key(Move::Left), 0},
      {20, 0, Key(Move::Left), 0},      {20, 17, Key(Move::Up), 1},      {20, 5, Key(Move::Up), 5},
      {20, 3, Key(Move::Down), 19},     {20, 5, Key(Move::Down), 5},     {20, 19, Key(Move::Down), 19},
      {10, 2, Key(Move::Down), 2},      {20, 17, Bar(kScrollLineUp), 1}, {20, 3, Bar(kScrollLineDown), 19},
      {20, 5, Bar(kScrollLineDown), 5}, {32, 15, Key(Move::Down), 31},   {20, 5, Bar(kScrollThumbPosition), 5},
      {20, 5, Bar(kScrollTop), 5},      {20, 5, Bar(kScrollBottom), 5},  {20, 5, Bar(kScrollEnd), 5},
  };
  for (const Case& c : cases) {
    ProgramFixture run;
    run.Start(Counting(c.size));
    Program& p = run.program;
    Reposition(p, Move::To, c.from);
    run.host.Pump();
    c.action.Run(p);
    run.host.Pump();
    const int top = p.view.topLine;
    const std::string label = c.action.Name() + " from " + std::to_string(c.from);
    EXPECT_EQ(p.view.cursorOffset, c.to) << label;
    EXPECT_EQ(p.view.cursorRow, static_cast<int>(c.to / 16)) << label;
    EXPECT_EQ(p.view.cursorColumn, static_cast<int>(c.to % 16)) << label;
    // The status line and the cursor cell show where it stands.
    EXPECT_EQ(run.host.RowText(p.view.visibleLines + 5, 7, 8), text::Format("%08lx", {c.to})) << label;
    const Cell cursor =
        run.host.CellAt(DigitColumn(p.layout(), static_cast<int>(c.to % 16)), static_cast<int>(c.to / 16) - top);
    EXPECT_EQ(cursor.background, kRed) << label;
  }
}

TEST_F(CursorTest, PageMovesKeepTheColumnAndStopAtTheEnds) {
  struct Case {
    std::size_t size;
    std::uint32_t from;
    int windowRow;
    Action action;
    std::uint32_t to;
    int top;
  };
  const Case cases[] = {
      {1600, 5 * 16 + 7, 5, Key(Move::PageUp), 7, 0},
      {1600, 40 * 16 + 7, 5, Key(Move::PageUp), 10 * 16 + 7, 5},
      {1600, 40 * 16 + 7, 5, Bar(kScrollPageUp), 10 * 16 + 7, 5},
      {1600, 3 * 16 + 2, 3, Key(Move::PageDown), 33 * 16 + 2, 30},
      {1600, 3 * 16 + 2, 3, Bar(kScrollPageDown), 33 * 16 + 2, 30},
      // 100 lines, the last one of 4 bytes: column 7 stops on line 98.
      {1588, 80 * 16 + 7, 20, Key(Move::PageDown), 98 * 16 + 7, 78},
      {1588, 98 * 16 + 7, 20, Key(Move::PageDown), 98 * 16 + 7, 78},
  };
  for (const Case& c : cases) {
    ProgramFixture run;
    run.Start(Counting(c.size));
    Program& p = run.program;
    run.host.Resize({run.host.ClientSize().width, kLh / 3 + 30 * kLh + kLh / 2 + 6 * kLh});
    run.host.Pump();
    ASSERT_EQ(p.view.visibleLines, 30);
    const auto w = 16u;
    Reposition(p, Move::To, (c.from / w - static_cast<std::uint32_t>(c.windowRow)) * w);
    run.host.Pump();
    MoveCursorToCell(p, static_cast<int>(c.from % w), c.windowRow, false, 0);
    c.action.Run(p);
    const std::string label = c.action.Name() + " from " + std::to_string(c.from);
    EXPECT_EQ(p.view.cursorOffset, c.to) << label;
    EXPECT_EQ(p.view.topLine, c.top) << label;
    EXPECT_LE(p.view.topLine, p.view.lineCount - 1);
  }
}

TEST_F(CursorTest, StartAndEndOfFile) {
  struct Case {
    std::size_t size;
    std::uint32_t last;
    int endTop;
  };
  const Case cases[] = {{20, 19, 0}, {1600, 1599, 70}, {1601, 1600, 71}, {480, 479, 0}};
  for (const Case& c : cases) {
    ProgramFixture run;
    run.Start(Counting(c.size));
    Program& p = run.program;
    run.host.Resize({run.host.ClientSize().width, kLh / 3 + 30 * kLh + kLh / 2 + 6 * kLh});
    run.host.Pump();
    // Drops what the resize logged, so that the single erase counted below belongs to the jump.
    run.host.log.Clear();
    Reposition(p, Move::End);
    EXPECT_EQ(p.view.cursorOffset, c.last) << c.size;
    EXPECT_EQ(p.view.topLine, c.endTop) << c.size;
    EXPECT_EQ(run.host.log.erases, 1);
    // The jump has so far asked for a repaint; the cell can be read once that has run.
    run.host.Pump();
    EXPECT_EQ(
        run.host
            .CellAt(DigitColumn(p.layout(), static_cast<int>(c.last % 16)), static_cast<int>(c.last / 16) - c.endTop)
            .background,
        kRed);
    Reposition(p, Move::Start);
    EXPECT_EQ(p.view.cursorOffset, 0u);
    EXPECT_EQ(p.view.topLine, 0);
  }
}

TEST_F(CursorTest, DraggingTheThumbMovesViewAndCursorTogether) {
  struct Case {
    std::size_t size;
    int column;
    int thumb;
    int top;
    std::uint32_t offset;
  };
  const Case cases[] = {
      {1600, 0, 10000, 99, 99 * 16}, {1600, 3, 5000, 50, 50 * 16 + 3}, {1600, 3, 0, 0, 3},
      {48, 0, 5000, 1, 16},          {40, 12, 10000, 2, 39},  // the last line has no column 12: the last byte
      {1600, 5, -5000, 0, 5},                                 // a thumb below the range stops on the first line
  };
  for (const Case& c : cases) {
    ProgramFixture run;
    run.Start(Counting(c.size));
    Program& p = run.program;
    MoveCursorToCell(p, c.column, 0, false, 0);
    run.host.log.Clear();
    ScrollView(p, kScrollThumbTrack, c.thumb);
    EXPECT_EQ(p.view.topLine, c.top) << c.thumb << " of " << c.size;
    EXPECT_EQ(p.view.cursorOffset, c.offset) << c.thumb << " of " << c.size;
    EXPECT_EQ(run.host.log.erases, 1);
  }
}

TEST_F(CursorTest, ThumbStandsAtTheTopLinesShareOfTheLines) {
  struct Case {
    std::size_t size;
    std::uint32_t offset;  // put on the window's first row
    int thumb;
  };
  const Case cases[] = {{1600, 57 * 16, 5699}, {48, 16, 3333}, {1600, 99 * 16, 9900}, {1600, 5, 0}};
  for (const Case& c : cases) {
    ProgramFixture run;
    run.Start(Counting(c.size));
    Reposition(run.program, Move::To, c.offset);
    EXPECT_EQ(run.host.scrollPos, c.thumb) << c.offset << " of " << c.size;
  }
}

// Digits of byte n start at column 11 + 2n, one further from byte 8 on, and characters at 47 + n
// with the same gap. Column 28 in row 1 is thus byte 8 of that line, offset 24. In row 2 the same
// column would be byte 40, past the end, so even a Ctrl click changes nothing. Ctrl with the left
// button sets the start and with the right the end, and {16, 4} shows that a start beyond the end
// is kept as it is.
TEST_F(CursorTest, ClicksMoveTheCursorAndCtrlClicksMarkTheSelection) {
  struct Case {
    MouseButton button;
    bool ctrl;
    int column, row;
    std::uint32_t cursor;
    Selection selection;
  };
  const Selection before{3, 4};
  const Case cases[] = {
      {MouseButton::Left, false, 13, 0, 1, before},  {MouseButton::Left, false, 26, 0, 7, before},
      {MouseButton::Left, false, 27, 0, 0, before},  // group gap
      {MouseButton::Left, false, 28, 1, 24, before}, {MouseButton::Left, false, 47, 0, 0, before},
      {MouseButton::Left, false, 55, 0, 0, before},  // gap in the characters
      {MouseButton::Left, false, 56, 1, 24, before}, {MouseButton::Left, false, 5, 1, 0, before},  // offset
      {MouseButton::Left, false, 9, 1, 0, before},   // blanks before the cells
      {MouseButton::Left, false, 64, 0, 0, before},  // past the characters
      {MouseButton::Right, false, 21, 0, 5, before}, {MouseButton::Left, true, 11, 1, 16, {16, 4}},
      {MouseButton::Right, true, 29, 0, 8, {3, 8}},  {MouseButton::Left, true, 28, 2, 0, before},  // past the end
      {MouseButton::Left, false, 28, 2, 0, before},
  };
  for (const Case& c : cases) {
    ProgramFixture run;
    run.Start(Counting(40));
    Program& p = run.program;
    p.selection = before;
    run.host.log.Clear();
    run.host.MouseDown(c.button, (c.column + 1) * kCw + 5, kLh / 3 + c.row * kLh + 7, c.ctrl);
    const std::string label = "column " + std::to_string(c.column) + " row " + std::to_string(c.row);
    EXPECT_EQ(p.view.cursorOffset, c.cursor) << label;
    EXPECT_EQ(p.selection.start, c.selection.start) << label;
    EXPECT_EQ(p.selection.end, c.selection.end) << label;
    // A click that marks an end may change colours over many cells and repaints the window; a
    // plain click must not.
    const bool marked = !(c.selection.start == before.start && c.selection.end == before.end);
    EXPECT_EQ(run.host.log.erases, marked ? 1 : 0) << label;
    EXPECT_EQ(run.host.RowText(p.view.visibleLines + 5, 7, 8), text::Format("%08lx", {c.cursor})) << label;
  }
}

TEST_F(CursorTest, ClickLeftOfTheFirstColumnOrBelowTheWindowIsIgnored) {
  Start(1600, 10);
  PlaceCursor(20, 1);
  host.MouseDown(MouseButton::Left, 3, 2);  // column 0 and row 0: the offset column
  EXPECT_EQ(view.cursorOffset, 20u);
  host.MouseDown(MouseButton::Left, 12 * kCw + 1, kLh / 3 + 10 * kLh + 1);  // row 10: the panel below
  EXPECT_EQ(view.cursorOffset, 20u);
  host.MouseDown(MouseButton::Left, 12 * kCw + 1, kLh / 3 + 9 * kLh + 1);
  EXPECT_EQ(view.cursorOffset, 9u * 16u);
}

TEST_F(CursorTest, MarkCommandsSetTheSelectionEndsAtTheCursor) {
  Start(64);
  PlaceCursor(10, 0);
  MarkSelectionStart(program);
  PlaceCursor(20, 1);
  host.log.Clear();
  MarkSelectionEnd(program);
  EXPECT_EQ(host.log.erases, 1);
  host.Pump();
  EXPECT_EQ(program.selection.start, 10u);
  EXPECT_EQ(program.selection.end, 20u);
  EXPECT_EQ(view.cursorOffset, 20u);
  // Byte 15 lies inside the selection and away from the cursor on 20, whose red would hide the
  // selection's blue.
  EXPECT_EQ(host.CellAt(DigitColumn(program.layout(), 15), 0).background, kBlue);  // 15 is selected
  PlaceCursor(5, 0);
  MarkSelectionEnd(program);
  host.Pump();
  EXPECT_EQ(program.selection.end, 5u);
  // The end, 5, now lies before the start, 10. Byte 8 is between them and would be blue if the two
  // ends were swapped for drawing.
  EXPECT_EQ(host.CellAt(DigitColumn(program.layout(), 8), 0).background, kWhite);  // nothing shown
}

// With no byte to stand on, moves, scroll requests and clicks leave offset, row, column and top
// line at 0, even with a target of 12 and a thumb of 7000. The Ctrl click hits no byte and leaves
// the start at 2, while the mark command takes the cursor's offset and sets the end to 0.
TEST_F(CursorTest, EmptyDocumentKeepsTheCursorAtTheStartWithABlankCursorCell) {
  f.Start(Bytes{});
  program.selection = {2, 7};
  std::vector<Action> actions;
  for (Move move : {Move::Right, Move::Left, Move::Up, Move::Down, Move::PageUp, Move::PageDown, Move::Start, Move::End,
                    Move::To, Move::Goto})
    actions.push_back(Key(move));
  // Goes through the scroll codes as consecutive integers from the first to the last.
  for (int scroll = kScrollLineUp; scroll <= kScrollEnd; ++scroll) actions.push_back(Bar(scroll));
  for (const Action& action : actions) {
    action.Run(program, 12, 7000);
    host.Pump();
    const std::string code = action.Name();
    EXPECT_EQ(view.cursorOffset, 0u) << code;
    EXPECT_EQ(view.cursorRow, 0) << code;
    EXPECT_EQ(view.cursorColumn, 0) << code;
    EXPECT_EQ(view.topLine, 0) << code;
    EXPECT_EQ(host.scrollPos, 0) << code;
  }
  host.MouseDown(MouseButton::Left, 12 * kCw + 1, kLh / 3 + 1, true);
  MarkSelectionEnd(program);
  host.Pump();
  EXPECT_EQ(program.selection.start, 2u);
  EXPECT_EQ(program.selection.end, 0u);
  const BaseLayout& l = program.layout();
  for (int column : {DigitColumn(l, 0), DigitColumn(l, 0) + 1, AsciiColumn(l, 0)}) {
    EXPECT_EQ(host.CellAt(column, 0).byte, ' ');
    EXPECT_EQ(host.CellAt(column, 0).background, kRed);
  }
  // An empty document has no line, so no offset is drawn beside the red cursor cell.
  EXPECT_FALSE(host.HasCell(0, 0));
  EXPECT_EQ(host.RowText(StatusRow(), 0, 15), "Cursor:00000000");
  EXPECT_EQ(host.RowText(StatusRow(), 43, 19), "Size:0        FIXED");
  EXPECT_EQ(host.GetFieldText(InspectorFieldId(7)), "0");
}

TEST_F(CursorTest, MoveInsideTheWindowRedrawsOnlyTheTwoCursorBytesTheStatusLineAndTheFields) {
  Start(1600);
  // Focus starts in a field so that the check below can show the move handing it back to the dump.
  host.focus = {Focus::Field, InspectorFieldId(2)};
  host.log.Clear();
  Reposition(program, Move::Down);
  EXPECT_EQ(host.log.invalidations, 0);
  EXPECT_TRUE(host.log.copies.empty());
  EXPECT_TRUE(host.log.lines.empty());
  EXPECT_EQ(RowsOfTexts(), (std::set<int>{0, 1, StatusRow()}));
  const BaseLayout& l = program.layout();
  std::vector<std::pair<int, int>> cursorCells;
  for (const TextCall& t : host.log.texts)
    if (t.y < kLh / 3 + 2 * kLh) cursorCells.push_back({t.x / kCw - 1, (t.y - kLh / 3) / kLh});
  // The old cursor byte is drawn before the new one, digits before characters; the comparison
  // holds the drawing to that order.
  EXPECT_EQ(cursorCells,
            (std::vector<std::pair<int, int>>{
                {DigitColumn(l, 0), 0}, {AsciiColumn(l, 0), 0}, {DigitColumn(l, 0), 1}, {AsciiColumn(l, 0), 1}}));
  // The cursor is now on byte 16, whose value is 16 * 7 = 112.
  EXPECT_EQ(host.GetFieldText(InspectorFieldId(1)), std::to_string(Counting(17)[16]));
  EXPECT_EQ(host.focus, (Focus{Focus::Dump, 0}));
  EXPECT_EQ(DifferenceFromRepaint(), "");
}

TEST_F(CursorTest, LeavingTheWindowByOneLineShiftsItWithThreeBlockCopies) {
  Start(1600);
  const int v = view.visibleLines;
  // One line less than the window, since the copy keeps v - 1 lines and the remaining one is drawn
  // anew.
  const int height = (v - 1) * kLh;
  // The rectangles cover the 8 offset digits, the 32 byte digits with their gap, and the 16
  // characters with theirs. The y of 0 is a placeholder that each case replaces by its source.
  const std::vector<Rect> areas = {
      {kCw, 0, 8 * kCw, height}, {12 * kCw, 0, 33 * kCw, height}, {48 * kCw, 0, 17 * kCw, height}};
  const int top = kLh / 3;  // the first line's y
  struct Case {
    const char* name;
    std::uint32_t cursor;
    int windowRow;
    Move move;
    int topLine;
    int sourceY, destinationY;  // of the three copies
    std::string newOffset;      // the one line drawn anew, by its offset
    int newY;
  } cases[] = {
      {"down from the last window row", static_cast<std::uint32_t>(v - 1) * 16 + 3, v - 1, Move::Down, 1, top + kLh,
       top, text::Format("%08lx", {static_cast<std::uint32_t>(v) * 16u}), top + (v - 1) * kLh},
      {"up from the first window row", 5 * 16 + 9, 0, Move::Up, 4, top, top + kLh, "00000040", top},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceCursor(c.cursor, c.windowRow);
    host.log.Clear();
    Reposition(program, c.move);
    EXPECT_EQ(view.topLine, c.topLine);
    EXPECT_EQ(host.log.invalidations, 0);
    ASSERT_EQ(host.log.copies.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      Rect source = areas[i];
      source.y = c.sourceY;
      EXPECT_EQ(host.log.copies[i].source, source) << i;
      EXPECT_EQ(host.log.copies[i].destination, (Point{areas[i].x, c.destinationY})) << i;
    }
    const auto offsets = OffsetTexts();
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_EQ(offsets[0].bytes, c.newOffset);
    EXPECT_EQ(offsets[0].y, c.newY);
    EXPECT_EQ(DifferenceFromRepaint(), "");
  }
}

TEST_F(CursorTest, PageMovesDrawEveryLineOverTheOldOnesWithoutErasing) {
  struct Case {
    std::uint32_t from;
    int windowRow;
    Move move;
  };
  // 100 lines, the last of 4 bytes: the second page down shows blank lines past the end.
  const Case cases[] = {
      {3 * 16 + 2, 3, Move::PageDown}, {80 * 16 + 7, 20, Move::PageDown}, {50 * 16 + 1, 5, Move::PageUp}};
  for (const Case& c : cases) {
    ProgramFixture run;
    run.Start(Counting(1588));
    Program& p = run.program;
    Reposition(p, Move::To, (c.from / 16 - static_cast<std::uint32_t>(c.windowRow)) * 16);
    run.host.Pump();
    MoveCursorToCell(p, static_cast<int>(c.from % 16), c.windowRow, false, 0);
    run.host.log.Clear();
    Reposition(p, c.move);
    EXPECT_EQ(run.host.log.invalidations, 0);
    EXPECT_TRUE(run.host.log.copies.empty());
    std::set<int> offsetRows;
    for (const TextCall& t : run.host.log.texts)
      if (t.x == kCw) offsetRows.insert((t.y - kLh / 3) / kLh);
    // Checked row by row, since a skipped row would keep the line of the previous page.
    for (int row = 0; row < p.view.visibleLines; ++row) EXPECT_TRUE(offsetRows.count(row)) << "row " << row;
    // Compare with what a repaint shows, stale lines past the end included.
    std::vector<std::string> rows;
    for (int row = 0; row < p.view.visibleLines + 6; ++row) rows.push_back(run.host.RowText(row));
    run.host.Invalidate(true);
    run.host.Pump();
    for (int row = 0; row < p.view.visibleLines + 6; ++row)
      EXPECT_EQ(rows[static_cast<std::size_t>(row)], run.host.RowText(row)) << "row " << row << " from " << c.from;
  }
}

// A jump can land far from the old window, so it takes one erasing repaint and no block copies.
// PlaceCursor returns to the same spot before each action, which keeps the cases independent of
// one another.
TEST_F(CursorTest, JumpsRepaintTheWindow) {
  Start(1600);
  program.gotoOptions.target = 700;
  const Action actions[] = {Key(Move::Start), Key(Move::End), Key(Move::To), Key(Move::Goto), Bar(kScrollThumbTrack)};
  for (const Action& action : actions) {
    const std::string code = action.Name();
    PlaceCursor(40, 2);
    host.log.Clear();
    action.Run(program, 300, 5000);
    EXPECT_EQ(host.log.erases, 1) << code;
    EXPECT_TRUE(host.log.copies.empty()) << code;
    host.Pump();
    EXPECT_EQ(StatusCursor(), text::Format("%08lx", {view.cursorOffset})) << code;
  }
  Reposition(program, Move::Goto);
  EXPECT_EQ(view.cursorOffset, 700u);
  EXPECT_EQ(view.topLine, 700 / 16);
  // Offsets past the end stop on the last byte.
  Reposition(program, Move::To, 5000);
  EXPECT_EQ(view.cursorOffset, 1599u);
}

TEST_F(CursorTest, CursorLeftBelowAWindowMadeSmallerIsNotDrawnOnThePanelAndMovesRepaint) {
  Start(1600);
  PlaceCursor(20 * 16 + 4, 20);
  SetVisibleLines(10);
  // The paint after the resize leaves the cursor undrawn rather than on the labels or the fields.
  for (int row = 10; row < 21; ++row)
    for (int column = 0; column < 70; ++column) EXPECT_NE(host.CellAt(column, row).background, kRed) << row;
  host.log.Clear();
  Reposition(program, Move::Down);
  EXPECT_EQ(view.cursorOffset, 21u * 16 + 4);
  EXPECT_EQ(view.topLine, 12);
  EXPECT_EQ(host.log.erases, 1);
  EXPECT_TRUE(host.log.copies.empty());
  host.Pump();
  EXPECT_EQ(host.CellAt(DigitColumn(program.layout(), 4), 9).background, kRed);
  EXPECT_EQ(DifferenceFromRepaint(), "");
}

TEST_F(CursorTest, WindowWithoutDumpLinesStillMovesTheCursor) {
  Start(1600);
  program.view.visibleLines = 0;
  host.log.Clear();
  Reposition(program, Move::Down);
  EXPECT_EQ(view.cursorOffset, 16u);
  Reposition(program, Move::PageDown);
  EXPECT_EQ(view.cursorOffset, 32u);
  Reposition(program, Move::PageUp);
  EXPECT_EQ(view.cursorOffset, 16u);
  Reposition(program, Move::End);
  EXPECT_EQ(view.cursorOffset, 1599u);
  EXPECT_EQ(view.topLine, 99);
  host.Pump();
  Reposition(program, Move::Up);
  EXPECT_EQ(view.cursorOffset, 1583u);
  EXPECT_EQ(view.topLine, view.cursorRow);
  EXPECT_TRUE(host.log.copies.empty());
  EXPECT_EQ(StatusCursor(), "0000062f");
  // With no dump lines, row 0 must stay free of text as well.
  for (const TextCall& t : host.log.texts) EXPECT_GE((t.y - kLh / 3) / kLh, 1) << "drawn above the panel: " << t.bytes;
  program.view.visibleLines = -2;
  Reposition(program, Move::Left);
  MoveCursorToCell(program, 0, 0, false, 0);
  EXPECT_EQ(view.cursorOffset, 98u * 16);
}

// What the user sees and holds after some keys: every cell of the window, the thumb, the fields and
// where the cursor and the window stand.
struct Outcome {
  std::vector<Cell> cells;
  int thumb;
  std::vector<std::string> fields;
  std::uint32_t cursor;
  std::int32_t top;
  // The defaulted comparison covers every member, so one added later is compared without further
  // work.
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// The number of cells depends on visibleLines, so two outcomes can be equal only if their windows
// have the same height.
Outcome OutcomeOf(ProgramFixture& run) {
  Outcome o;
  for (int r = -2; r < run.program.view.visibleLines + 7; ++r)
    for (int c = 0; c < 80; ++c) o.cells.push_back(run.host.CellAt(c, r));
  o.thumb = run.host.ScrollPosition();
  for (int i = 0; i < 8; ++i) o.fields.push_back(run.host.GetFieldText(InspectorFieldId(i)));
  o.cursor = run.program.view.cursorOffset;
  o.top = run.program.view.topLine;
  return o;
}

// This overload makes a key press, while the one taking a Move makes an Action; the argument's
// type picks between them.
KeyPress Key(int virtualKey, bool ctrl = false) {
  KeyPress key;
  key.virtualKey = virtualKey;
  key.ctrl = ctrl;
  return key;
}

std::vector<KeyPress> Repeated(int virtualKey, int count) {
  return std::vector<KeyPress>(static_cast<std::size_t>(count), Key(virtualKey));
}

// The left operand is a copy that grows, so a chain of sums keeps the keys in written order.
std::vector<KeyPress> operator+(std::vector<KeyPress> a, const std::vector<KeyPress>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Keys that arrive faster than they are drawn are drawn once, by one paint after the last, and leave
// exactly the window, thumb and fields that the same keys drawn one by one leave.
TEST(CursorBurstTest, KeysWaitingBehindAMoveAreDrawnByOnePaintThatShowsWhatEachKeyWouldHave) {
  struct Case {
    const char* name;
    std::vector<KeyPress> keys;
    bool selection;  // bytes 100 to 300 selected
  };
  // 100 lines, the last of 4 bytes, in a window of 28: page moves run into blank lines past the end.
  const Case cases[] = {
      {"page downs past the end", Repeated(kKeyPageDown, 200), false},
      {"page downs and back up", Repeated(kKeyPageDown, 3) + Repeated(kKeyPageUp, 2), true},
      {"downs across the window's bottom, rights", Repeated(kKeyDown, 30) + Repeated(kKeyRight, 5), true},
      {"ups over the top and lefts", Repeated(kKeyPageDown, 2) + Repeated(kKeyUp, 31) + Repeated(kKeyLeft, 3), false},
      {"a jump among line moves",
       Repeated(kKeyDown, 2) + std::vector<KeyPress>{Key(kKeyEnd, true)} + Repeated(kKeyUp, 4), false},
  };
  for (const Case& c : cases) {
    // Two programs get the same start and the same keys. One handles and draws them singly and
    // serves as the reference; the other finds them waiting together.
    ProgramFixture oneByOne, atOnce;
    for (ProgramFixture* run : {&oneByOne, &atOnce}) {
      run->Start(Counting(1588));
      if (c.selection) {
        run->program.selection.start = 100;
        run->program.selection.end = 300;
        // The selection was written straight into the program, so a repaint has to show it before
        // the two windows are compared.
        run->host.Invalidate(true);
        run->host.Pump();
      }
      ASSERT_EQ(run->program.view.visibleLines, 28);
    }
    for (const KeyPress& key : c.keys) oneByOne.host.SendKey(key);

    atOnce.host.log.Clear();
    atOnce.host.SendKeys(c.keys);
    EXPECT_EQ(atOnce.host.log.paints, 1) << c.name;
    EXPECT_TRUE(atOnce.host.log.copies.empty()) << c.name;
    // Saved before the log is cleared. If some key of the burst had also been drawn directly, this
    // count would exceed that of the single repaint below.
    const std::size_t drawn = atOnce.host.log.texts.size();
    EXPECT_EQ(OutcomeOf(atOnce), OutcomeOf(oneByOne)) << c.name;
    // Nothing was drawn but that paint: a paint of the same window draws as much.
    atOnce.host.log.Clear();
    atOnce.host.Invalidate(true);
    atOnce.host.Pump();
    EXPECT_EQ(drawn, atOnce.host.log.texts.size()) << c.name;
  }
}

// A key with nothing waiting behind it is drawn at once, the cheap way; so is the first key after a
// burst's paint has run.
TEST(CursorBurstTest, AKeyWithNothingWaitingIsDrawnAtOnceWithoutAPaint) {
  ProgramFixture run;
  run.Start(Counting(1588));
  run.host.log.Clear();
  run.host.SendKeys({Key(kKeyDown)});
  EXPECT_EQ(run.host.log.invalidations, 0);
  EXPECT_EQ(run.host.log.paints, 0);

  // Leaves a finished burst behind. If the program still took its paint as pending, the next key
  // would be left to a paint instead of being drawn at once.
  run.host.SendKeys(Repeated(kKeyPageDown, 2));
  run.host.log.Clear();
  run.host.SendKey(Key(kKeyPageDown));
  EXPECT_EQ(run.host.log.invalidations, 0) << "the burst's paint has run";
  EXPECT_FALSE(run.host.log.texts.empty());
}

}  // namespace
}  // namespace tabulon::testing
