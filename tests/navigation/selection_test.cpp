// SPDX-License-Identifier: GPL-3.0-or-later
// Selecting as the hands expect: Shift and the moves, a drag with the left button, Select All; and the
// block commands, Save Selection and the range dialogs taking such a selection as a marked one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "navigation/cursor.h"
#include "resources/dialog_ids.h"
#include "support/fixture.h"
#include "view/base_layout.h"

namespace tabulon::testing {
namespace {

Bytes Counting(std::size_t count) {
  Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

// OEM metrics of the test host.
constexpr int kLh = 12;
constexpr int kCw = 8;

KeyPress Key(int virtualKey, bool shift, bool ctrl = false) {
  KeyPress key;
  key.virtualKey = virtualKey;
  key.shift = shift;
  key.ctrl = ctrl;
  return key;
}

struct Sel {
  Offset start, end;
};

class SelectionTest : public ::testing::Test {
 protected:
  ProgramFixture f;
  TestHost& host = f.host;
  Program& program = f.program;

  void Start(std::size_t size, int visibleLines = 10) {
    f.Start(Counting(size));
    host.Resize({host.ClientSize().width, kLh / 3 + visibleLines * kLh + kLh / 2 + 6 * kLh});
    host.Pump();
    ASSERT_EQ(program.view.visibleLines, visibleLines);
  }
  void PutCursor(std::uint32_t offset) {
    Reposition(program, Move::To, offset);
    host.Pump();
  }
  Sel Selected() const { return {program.selection.start, program.selection.end}; }
  // A point inside the digit cell of a byte of a window row.
  int X(int byte) const { return (DigitColumn(program.layout(), byte) + 1) * kCw + 3; }
  static int Y(int row) { return kLh / 3 + row * kLh + 5; }
  // Whether the screen shows a byte of the window in the selected colours: black or blue by the byte's
  // place, magenta under the cursor.
  bool ShownSelected(std::uint32_t offset) const {
    const int row = static_cast<int>(offset / 16) - program.view.topLine;
    const Color background = host.CellAt(DigitColumn(program.layout(), static_cast<int>(offset % 16)), row).background;
    return background == kBlack || background == kBlue || background == kMagenta;
  }
};

TEST_F(SelectionTest, ShiftAndTheMovesSelectFromTheAnchorToTheByteBeforeTheCursor) {
  struct Case {
    const char* name;
    std::uint32_t from;
    std::vector<KeyPress> keys;
    std::uint32_t cursor;
    Sel selection;
  };
  const KeyPress right = Key(kKeyRight, true), left = Key(kKeyLeft, true), up = Key(kKeyUp, true),
                 down = Key(kKeyDown, true), pageUp = Key(kKeyPageUp, true), pageDown = Key(kKeyPageDown, true),
                 home = Key(kKeyHome, true, true), end = Key(kKeyEnd, true, true);
  const Case cases[] = {
      {"Shift+Right three times from 0", 0, {right, right, right}, 3, {0, 2}},
      {"Shift+Left twice from 5", 5, {left, left}, 3, {3, 4}},
      {"back at the anchor the marks are as after New", 4, {right, right, left, left}, 4, {0, 0}},
      {"across the anchor", 4, {right, right, left, left, left, left}, 2, {2, 3}},
      {"Shift+Down", 5, {down}, 21, {5, 20}},
      {"Shift+Up", 40, {up}, 24, {24, 39}},
      {"Shift+Page Down keeps the column", 3, {pageDown}, 163, {3, 162}},
      {"Shift+Page Up", 170, {pageUp}, 10, {10, 169}},
      {"Ctrl+Shift+Home", 30, {home}, 0, {0, 29}},
      {"Ctrl+Shift+End", 30, {end}, 399, {30, 398}},
      {"Shift+Left on the first byte selects nothing", 0, {left}, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramFixture run;
    run.Start(Counting(400));
    run.host.Resize({run.host.ClientSize().width, kLh / 3 + 10 * kLh + kLh / 2 + 6 * kLh});
    run.host.Pump();
    ASSERT_EQ(run.program.view.visibleLines, 10);
    Reposition(run.program, Move::To, c.from);
    run.program.selection = {7, 9};  // an old mark, replaced by the first Shift move
    run.host.Pump();
    for (const KeyPress& key : c.keys) run.host.SendKey(key);
    EXPECT_EQ(run.program.view.cursorOffset, c.cursor);
    EXPECT_EQ(run.program.selection.start, c.selection.start);
    EXPECT_EQ(run.program.selection.end, c.selection.end);
  }
}

TEST_F(SelectionTest, APlainMoveKeepsTheSelectionAndTheNextShiftMoveStartsWhereTheCursorStands) {
  Start(200);
  host.SendKey(Key(kKeyRight, true));
  host.SendKey(Key(kKeyRight, true));
  host.SendKey(Key(kKeyRight, true));
  EXPECT_TRUE(ShownSelected(1));
  host.SendKey(Key(kKeyRight, false));
  host.SendKey(Key(kKeyRight, false));
  EXPECT_EQ(program.view.cursorOffset, 5u);
  EXPECT_EQ(Selected().start, 0u);
  EXPECT_EQ(Selected().end, 2u);
  EXPECT_TRUE(ShownSelected(1)) << "the selection stays on screen";
  host.SendKey(Key(kKeyRight, true));
  host.SendKey(Key(kKeyRight, true));
  EXPECT_EQ(Selected().start, 5u);
  EXPECT_EQ(Selected().end, 6u);
  EXPECT_FALSE(ShownSelected(1));
  EXPECT_TRUE(ShownSelected(6));
  // A mark between ends the run too.
  host.Command(Command::MarkStart);
  host.SendKey(Key(kKeyLeft, true));
  EXPECT_EQ(Selected().start, 6u);
  EXPECT_EQ(Selected().end, 6u);
}

TEST_F(SelectionTest, ShiftMovesAcrossTheWindowsEdgeScrollAndShowTheSelection) {
  Start(1600, 5);
  PutCursor(5 * 16);
  for (int i = 0; i < 7; ++i) host.SendKey(Key(kKeyDown, true));
  EXPECT_EQ(program.view.cursorOffset, 12u * 16);
  EXPECT_EQ(program.view.topLine, 8);
  EXPECT_EQ(Selected().start, 5u * 16);
  EXPECT_EQ(Selected().end, 12u * 16 - 1);
  for (std::uint32_t offset = 8 * 16; offset < 12 * 16; offset += 5) EXPECT_TRUE(ShownSelected(offset)) << offset;
  EXPECT_FALSE(ShownSelected(12 * 16 + 1));
  // And back up over the top of the window, past the anchor.
  for (int i = 0; i < 9; ++i) host.SendKey(Key(kKeyUp, true));
  EXPECT_EQ(program.view.cursorOffset, 3u * 16);
  EXPECT_EQ(program.view.topLine, 3);
  EXPECT_EQ(Selected().start, 3u * 16);
  EXPECT_EQ(Selected().end, 5u * 16 - 1);
  EXPECT_TRUE(ShownSelected(3 * 16 + 1));
  EXPECT_FALSE(ShownSelected(5 * 16 + 1));
  host.SendKey(Key(kKeyPageDown, true, true));  // Ctrl+Shift+Page Down: to the end
  EXPECT_EQ(program.view.cursorOffset, 1599u);
  EXPECT_EQ(Selected().start, 5u * 16);
  EXPECT_EQ(Selected().end, 1598u);
  EXPECT_TRUE(ShownSelected(1598));
}

TEST_F(SelectionTest, ADragSelectsFromThePressedByteToTheReleasedOneBothIncluded) {
  struct Case {
    const char* name;
    int pressByte, pressRow, releaseByte, releaseRow;
    Sel selection;
    std::uint32_t cursor;
  };
  const Case cases[] = {
      {"forward over a line", 2, 0, 5, 1, {2, 21}, 21},
      {"backward", 9, 2, 3, 1, {19, 41}, 19},
      {"within a line", 4, 3, 6, 3, {52, 54}, 54},
      {"past the last byte: up to the last byte", 1, 0, 15, 9, {1, 99}, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramFixture run;
    run.Start(Counting(100));
    run.program.selection = {60, 70};
    const int px = (DigitColumn(run.program.layout(), c.pressByte) + 1) * kCw + 3;
    const int rx = (DigitColumn(run.program.layout(), c.releaseByte) + 1) * kCw + 3;
    run.host.MouseDown(MouseButton::Left, px, Y(c.pressRow));
    run.host.MouseDrag((px + rx) / 2, Y(c.pressRow));
    run.host.MouseUp(MouseButton::Left, rx, Y(c.releaseRow));
    EXPECT_EQ(run.program.selection.start, c.selection.start);
    EXPECT_EQ(run.program.selection.end, c.selection.end);
    EXPECT_EQ(run.program.view.cursorOffset, c.cursor);
  }
}

// Beside the bytes a drag takes the nearest end of the line: the first byte over the offsets, the last
// one right of the characters.
TEST_F(SelectionTest, ADragBesideTheBytesTakesTheLinesNearestEnd) {
  Start(100);
  host.MouseDown(MouseButton::Left, X(5), Y(1));
  host.MouseDrag(2 * kCw, Y(3));
  EXPECT_EQ(program.view.cursorOffset, 48u);
  EXPECT_EQ(Selected().start, 21u);
  EXPECT_EQ(Selected().end, 48u);
  host.MouseUp(MouseButton::Left, (AsciiColumn(program.layout(), 15) + 4) * kCw, Y(2));
  EXPECT_EQ(program.view.cursorOffset, 47u);
  EXPECT_EQ(Selected().end, 47u);
}

TEST_F(SelectionTest, AClickOrAMoveThatStaysOnThePressedByteKeepsTheSelection) {
  Start(100);
  program.selection = {60, 70};
  host.MouseDown(MouseButton::Left, X(3), Y(1));
  host.MouseDrag(X(3) + 2, Y(1) + 1);
  host.MouseUp(MouseButton::Left, X(3) + 2, Y(1) + 1);
  EXPECT_EQ(program.view.cursorOffset, 19u);
  EXPECT_EQ(Selected().start, 60u);
  EXPECT_EQ(Selected().end, 70u);
  // A drag with Ctrl marks the start only, as a Ctrl+click does; a move without a press selects nothing.
  host.MouseDown(MouseButton::Left, X(2), Y(0), true);
  host.MouseDrag(X(8), Y(2));
  host.MouseUp(MouseButton::Left, X(8), Y(2));
  EXPECT_EQ(Selected().start, 2u);
  EXPECT_EQ(Selected().end, 70u);
  EXPECT_EQ(program.view.cursorOffset, 2u);
  host.MouseDrag(X(9), Y(3));
  EXPECT_EQ(Selected().start, 2u);
  EXPECT_EQ(program.view.cursorOffset, 2u);
}

TEST_F(SelectionTest, ADragBelowOrAboveTheDumpScrollsALineEachTimeAndSelectsOn) {
  Start(1600, 10);
  host.MouseDown(MouseButton::Left, X(4), Y(7));
  // Below the last row (over the value fields): one line on each repeat while the mouse rests there.
  host.MouseDrag(X(6), Y(12), 4);
  EXPECT_EQ(program.view.topLine, 5);
  EXPECT_EQ(program.view.cursorOffset, 14u * 16 + 6);
  EXPECT_EQ(Selected().start, 7u * 16 + 4);
  EXPECT_EQ(Selected().end, 14u * 16 + 6);
  EXPECT_EQ(host.scrollPos, 5 * 10000 / 100);
  EXPECT_TRUE(ShownSelected(14 * 16 + 5));
  EXPECT_TRUE(ShownSelected(8 * 16));
  // Back into the window, then above it: the view scrolls up past the pressed byte.
  host.MouseDrag(X(1), Y(0));
  EXPECT_EQ(program.view.cursorOffset, 5u * 16 + 1);
  host.MouseDrag(X(1), -3, 2);
  EXPECT_EQ(program.view.topLine, 2);
  EXPECT_EQ(program.view.cursorOffset, 2u * 16 + 1);
  host.MouseUp(MouseButton::Left, X(1), -3);
  EXPECT_EQ(program.view.topLine, 1) << "the release above the window takes one more line";
  EXPECT_EQ(Selected().start, 1u * 16 + 1);
  EXPECT_EQ(Selected().end, 7u * 16 + 4);
  // At the start of the file a drag above it scrolls no more, and the host stops repeating.
  host.MouseDown(MouseButton::Left, X(0), Y(0));
  host.MouseDrag(X(0), -3, 50);
  EXPECT_EQ(program.view.topLine, 0);
  EXPECT_EQ(program.view.cursorOffset, 0u);
  EXPECT_FALSE(f.window.OnMouseDrag(X(0), -3));
}

TEST_F(SelectionTest, SelectAllTakesEveryByte) {
  Start(300);
  PutCursor(40);
  host.SendKey(Key('A', false, true));
  EXPECT_EQ(Selected().start, 0u);
  EXPECT_EQ(Selected().end, 299u);
  EXPECT_EQ(program.view.cursorOffset, 40u) << "the cursor stays";
  EXPECT_TRUE(ShownSelected(32));
  EXPECT_TRUE(ShownSelected(40));
  EXPECT_TRUE(ShownSelected(159));
  // An empty document has no byte to select.
  ProgramFixture empty;
  empty.Start(Bytes{});
  empty.program.selection = {3, 5};
  empty.host.SendKey(Key('A', false, true));
  EXPECT_EQ(empty.program.selection.start, 0u);
  EXPECT_EQ(empty.program.selection.end, 0u);
}

// Each way of selecting, then Boolean Not and the Block Delete dialog: they take the selection as
// they take a marked one.
TEST_F(SelectionTest, BlockCommandsAndRangeDialogsTakeEveryKindOfSelection) {
  struct Case {
    const char* name;
    std::function<void(ProgramFixture&)> select;
    Sel selection;
  };
  const Case cases[] = {
      {"marks",
       [](ProgramFixture& r) {
         Reposition(r.program, Move::To, 4);
         r.host.Command(Command::MarkStart);
         Reposition(r.program, Move::To, 9);
         r.host.Command(Command::MarkEnd);
       },
       {4, 9}},
      {"Shift",
       [](ProgramFixture& r) {
         Reposition(r.program, Move::To, 4);
         for (int i = 0; i < 6; ++i) r.host.SendKey(Key(kKeyRight, true));
       },
       {4, 9}},
      {"a drag",
       [](ProgramFixture& r) {
         const auto x = [&](int byte) { return (DigitColumn(r.program.layout(), byte) + 1) * kCw + 3; };
         r.host.MouseDown(MouseButton::Left, x(9), Y(0));
         r.host.MouseDrag(x(6), Y(0));
         r.host.MouseUp(MouseButton::Left, x(4), Y(0));
       },
       {4, 9}},
      {"Select All", [](ProgramFixture& r) { r.host.SendKey(Key('A', false, true)); }, {0, 31}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramFixture run;
    run.Start(Counting(32), SettingsText({{"Insert Mode", "1"}}));
    c.select(run);
    ASSERT_EQ(run.program.selection.start, c.selection.start);
    ASSERT_EQ(run.program.selection.end, c.selection.end);
    run.host.Command(Command::BooleanNot);
    Bytes expected = Counting(32);
    for (std::uint32_t i = c.selection.start; i <= c.selection.end; ++i) expected[i] = static_cast<std::uint8_t>(~i);
    EXPECT_EQ(run.Contents(), expected);
    run.host.ExpectDialog("BlockDelete", [&](ScriptedDialog& d) {
      EXPECT_EQ(d.Text(ids::range::kOffset), c.selection.start == 0 ? "0" : "4");
      EXPECT_EQ(d.Text(ids::range::kCount), std::to_string(c.selection.end - c.selection.start + 1));
      d.Ok();
    });
    run.host.Command(Command::BlockDelete);
    expected.erase(expected.begin() + c.selection.start, expected.begin() + c.selection.end + 1);
    EXPECT_EQ(run.Contents(), expected);
  }
}

}  // namespace
}  // namespace tabulon::testing
