// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/paint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navigation/cursor.h"
#include "support/fixture.h"
#include "view/base_layout.h"

namespace tabulon::testing {
namespace {

// 'A' to 'Z' over and over: readable characters with distinct cells.
Bytes Letters(std::size_t count) {
  // The sequence restarts after 26 bytes, so offset 26 holds 'A' again and a 32-byte document ends
  // in 'F' (46).
  Bytes bytes;
  for (std::size_t i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>('A' + i % 26));
  return bytes;
}

// A screen row as a text of width characters with the given texts at their columns.
std::string RowOf(std::initializer_list<std::pair<int, std::string>> parts, int width = 80) {
  // Each text overwrites as many blanks as it is long, so the row keeps its width as long as every
  // part ends within it. A part running past the end would make the row longer, and a column
  // beyond the width makes replace throw.
  std::string row(static_cast<std::size_t>(width), ' ');
  for (const auto& [column, text] : parts) row.replace(static_cast<std::size_t>(column), text.size(), text);
  return row;
}

class PaintTest : public ::testing::Test {
 protected:
  // Declared before the two references below because members are initialised in declaration order,
  // and both bind to parts of this object.
  ProgramFixture f;
  TestHost& host = f.host;
  Program& program = f.program;

  int StatusRow() const { return program.view.visibleLines + 5; }
  // Tests that assign to program fields directly call this before reading cells, so that what they
  // read was drawn with the new values.
  void Repaint() {
    host.Invalidate(true);
    host.Pump();
  }
  // Puts the cursor on an offset of the first window lines without scrolling.
  void ClickOffset(std::uint32_t offset) {
    // Splits the offset by the line width of the current base: with 16 bytes per line, offset 6
    // becomes column 6 of row 0. The result is a window row, so it matches the document offset
    // only while the first line is at the top.
    const auto w = static_cast<std::uint32_t>(program.layout().bytesPerLine);
    MoveCursorToCell(program, static_cast<int>(offset % w), static_cast<int>(offset / w), false, 0);
  }
};

TEST_F(PaintTest, StatusLineShowsCursorModeTypedDigitsModifiedMarkAndSize) {
  struct Case {
    bool modified;
    int insertMode;
    int asciiMode;
    std::string expected;
  };
  // All three cases have a typed digit pending. It shows between the brackets in both Hex cases
  // but not in the ASC case, and FIXED appears only in fixed-length mode.
  const Case cases[] = {
      {true, 0, 0, "Cursor:0000001f   Mode:Hex [3 ]       Mod  Size:1024     FIXED"},
      {false, 1, 0, "Cursor:0000001f   Mode:Hex [3 ]            Size:1024          "},
      {false, 1, 1, "Cursor:0000001f   Mode:ASC [  ]            Size:1024          "},
  };
  for (const Case& c : cases) {
    // Each case starts its own program, so no mode, pending digit or modified mark carries over
    // from the case before. The fixture's own f stays unused in this test.
    ProgramFixture run;
    run.Start(Bytes(1024, 0));
    Program& p = run.program;
    p.document.modified = c.modified;
    p.document.insertMode = c.insertMode != 0 ? InsertMode::Inserting : InsertMode::FixedLength;
    p.settings.asciiMode = c.asciiMode;
    // Column 15 of row 1 is offset 16 + 15 = 31, the 0000001f expected in each case.
    MoveCursorToCell(p, 15, 1, false, 0);
    // A typed digit, and the cursor drawn again in place as byte entry does.
    p.pending.text[0] = '3';
    p.pending.count = 1;
    // cursorRow counts from the start of the document while the call takes a window row, hence the
    // subtraction of topLine. The cursor stays where it is; the call serves to draw the status
    // line with the state set above.
    MoveCursorToCell(p, p.view.cursorColumn, p.view.cursorRow - p.view.topLine, false, 0);
    const int row = p.view.visibleLines + 5;
    EXPECT_EQ(run.host.RowText(row, 0, 62), c.expected) << c.expected;
    EXPECT_EQ(run.host.CellAt(0, row).text, kBlue);
    EXPECT_EQ(run.host.CellAt(7, row).text, kBlue);
    EXPECT_EQ(run.host.CellAt(18, row).text, kBlue);
    // Column 28 lies just inside the bracket and column 38 is where Mod starts. Both must be red
    // even in the cases where they hold only a blank, so the colour belongs to the field and not
    // to its text.
    EXPECT_EQ(run.host.CellAt(28, row).text, kRed);
    EXPECT_EQ(run.host.CellAt(38, row).text, kRed);
    EXPECT_EQ(run.host.CellAt(43, row).text, kBlue);
    EXPECT_EQ(run.host.CellAt(43, row).background, kWhite);
  }
}

TEST_F(PaintTest, DumpLinesShowOffsetsCellsAndCharactersUpToTheLastByte) {
  f.Start(Letters(20));
  // Q R S T at offsets 16 to 19: four cells without gaps, four characters, nothing after them.
  EXPECT_EQ(host.RowText(1), RowOf({{0, "00000010"}, {11, "51525354"}, {47, "QRST"}}));
  // RowText gives a blank for a cell that was never drawn, so the row comparison alone can't show
  // that nothing was painted. Byte 4 of this line would be offset 20, the first one past the end.
  EXPECT_FALSE(host.HasCell(DigitColumn(program.layout(), 4), 1));
  EXPECT_FALSE(host.HasCell(AsciiColumn(program.layout(), 4), 1));
  EXPECT_FALSE(host.HasCell(0, 2));
  // The digit cells alternate black and blue; characters are black.
  EXPECT_EQ(host.CellAt(11, 1).text, kBlack);
  // Byte cells are two digits wide without a gap, so column 13 is byte 1 of the line.
  EXPECT_EQ(host.CellAt(13, 1).text, kBlue);
  EXPECT_EQ(host.CellAt(48, 1).text, kBlack);
}

TEST_F(PaintTest, ASizeThatIsAMultipleOfTheLineHasNoEmptyLastLine) {
  f.Start(Letters(32));
  // Bytes come in groups of eight with one blank between them: 11 + 16 digits + 1 = 28, and 47 + 8
  // characters + 1 = 56. After 'Z' (5a) the letters start again at 'A' (41).
  EXPECT_EQ(
      host.RowText(1),
      RowOf({{0, "00000010"}, {11, "5152535455565758"}, {28, "595a414243444546"}, {47, "QRSTUVWX"}, {56, "YZABCDEF"}}));
  EXPECT_FALSE(host.HasCell(0, 2));
}

TEST_F(PaintTest, OnlyASelectionWithEndAboveStartIsShownInverted) {
  struct Case {
    std::uint32_t start, end;
    bool shown;
  };
  // The first range covers offsets 4 and 5, which are examined below, and leaves out offset 10.
  // The other two are an empty range and a reversed one, and both must paint as no selection at
  // all.
  const Case cases[] = {{3, 9, true}, {5, 5, false}, {9, 3, false}};
  f.Start(Letters(32));
  const BaseLayout& l = program.layout();
  for (const Case& c : cases) {
    program.selection = {c.start, c.end};
    Repaint();
    const Cell odd = host.CellAt(DigitColumn(l, 5), 0);
    const Cell even = host.CellAt(DigitColumn(l, 4), 0);
    const Cell character = host.CellAt(AsciiColumn(l, 5), 0);
    if (c.shown) {
      // Inversion turns the normal text colour into the background, so the alternation survives:
      // odd digit cells become blue, even ones and the characters black.
      EXPECT_EQ(odd.text, kWhite);
      EXPECT_EQ(odd.background, kBlue);
      EXPECT_EQ(even.background, kBlack);
      EXPECT_EQ(character.text, kWhite);
      EXPECT_EQ(character.background, kBlack);
    } else {
      EXPECT_EQ(odd.text, kBlue) << c.start << ".." << c.end;
      EXPECT_EQ(odd.background, kWhite);
      EXPECT_EQ(even.background, kWhite);
      EXPECT_EQ(character.background, kWhite);
    }
    // Bytes outside the selection keep their normal colours.
    EXPECT_EQ(host.CellAt(DigitColumn(l, 10), 0).background, kWhite);
  }
}

TEST_F(PaintTest, CursorByteIsRedOrMagentaInsideTheSelectionInBothAreas) {
  f.Start(Letters(32));
  const BaseLayout& l = program.layout();
  ClickOffset(6);
  // Both digits of the cell are read, since the cursor colour has to cover the whole byte and not
  // just its first digit.
  const Cell outside[] = {host.CellAt(DigitColumn(l, 6), 0), host.CellAt(DigitColumn(l, 6) + 1, 0),
                          host.CellAt(AsciiColumn(l, 6), 0)};
  for (const Cell& cell : outside) {
    EXPECT_EQ(cell.text, kWhite);
    EXPECT_EQ(cell.background, kRed);
  }
  // Offset 6 lies inside this range. The cursor has not moved, so the change from red to magenta
  // comes from the selection alone.
  program.selection = {2, 8};
  Repaint();
  const Cell inside[] = {host.CellAt(DigitColumn(l, 6), 0), host.CellAt(AsciiColumn(l, 6), 0)};
  for (const Cell& cell : inside) {
    EXPECT_EQ(cell.text, kWhite);
    EXPECT_EQ(cell.background, kMagenta);
  }
  // The cell shows the byte's value ('G' is 47).
  EXPECT_EQ(host.RowText(0, DigitColumn(l, 6), 2), "47");
}

// Which bytes are replaced depends on the font: font 1 replaces 00, 20 and FF with FA, font 2 only
// 00 and 20 with B7, and font 3 none. The painted cell and ShownCharacter must agree in each case.
TEST(ShownCharacterTest, InvisibleBytesBecomeTheFontsDot) {
  struct Case {
    int fontNumber;
    std::uint8_t byte, shown;
  };
  const Case cases[] = {{1, 0x00, 0xFA}, {1, 0x20, 0xFA}, {1, 0xFF, 0xFA}, {1, 0x41, 0x41},
                        {1, 0xB7, 0xB7}, {2, 0x00, 0xB7}, {2, 0x20, 0xB7}, {2, 0xFF, 0xFF},
                        {2, 0xFA, 0xFA}, {3, 0x00, 0x00}, {3, 0x20, 0x20}, {3, 0xFF, 0xFF}};
  for (const Case& c : cases) {
    ProgramFixture run;
    run.Start({'A', c.byte, 'B'}, SettingsText({{"Font Number", std::to_string(c.fontNumber)}}));
    const Cell cell = run.host.CellAt(AsciiColumn(run.program.layout(), 1), 0);
    EXPECT_EQ(cell.byte, c.shown) << "font " << c.fontNumber << " byte " << int{c.byte};
    EXPECT_EQ(ShownCharacter(run.program, c.byte), c.shown);
  }
}

TEST(OffsetColumnTest, ShowsLineNumbersDecimalOrBaseOffsets) {
  struct Case {
    std::string settings;
    std::string secondLine;    // the offset column of window row 1
    std::string statusCursor;  // the cursor offset of the status line, on byte 31
  };
  // The decimal setting changes both the column and the status line, while line numbers change
  // only the column. Base 1 has 12 bytes per line and writes nine octal digits, so its second line
  // is 000000014 and byte 31 is 000000037.
  const Case cases[] = {
      {"", "00000010", "0000001f"},
      {SettingsText({{"Decimal Addresses", "1"}}), "00000016", "00000031"},
      {SettingsText({{"Line Numbers", "1"}}), "00000001", "0000001f"},
      {SettingsText({{"Line Numbers", "1"}, {"Decimal Addresses", "1"}}), "00000001", "00000031"},
      {SettingsText({{"Base", "1"}}), "000000014", "000000037"},
      {SettingsText({{"Base", "2"}}), "00000004", "0000001f"},
      {SettingsText({{"Base", "3"}, {"Decimal Addresses", "1"}}), "00000010", "00000031"},
  };
  for (const Case& c : cases) {
    ProgramFixture run;
    run.Start(Letters(100), c.settings);
    Program& p = run.program;
    const int w = p.layout().bytesPerLine;
    // The line width differs per base, so byte 31 is located from it: with 12 bytes per line it is
    // column 7 of row 2, since 2 * 12 + 7 = 31.
    MoveCursorToCell(p, 31 % w, 31 / w, false, 0);
    const int width = static_cast<int>(c.secondLine.size());
    // The three extra characters check the gap between the offset column and the first digit cell.
    EXPECT_EQ(run.host.RowText(1, 0, width + 3), c.secondLine + "   ") << c.settings;
    EXPECT_EQ(run.host.RowText(p.view.visibleLines + 5, 7, width + 1), c.statusCursor + " ") << c.settings;
  }
}

TEST(SeparatorTest, FourLinesAroundTheDumpAndAboveTheStatusLine) {
  struct Case {
    std::string settings;
    int lineHeight, firstX, secondX, right;
  };
  const Case cases[] = {
      {"", 12, 84, 372, 544},                                    // (8 + 2.5) * 8, (8 + 33 + 5.5) * 8
      {SettingsText({{"Base", "1"}}), 12, 92, 420, 568},         // one character further right
      {SettingsText({{"Font Number", "2"}}), 16, 73, 325, 476},  // 73.5 and 325.5 truncated
  };
  for (const Case& c : cases) {
    ProgramFixture run;
    run.Start(Letters(64), c.settings);
    // Forgets the lines drawn during start-up, so that the log holds those of a single full
    // repaint.
    run.host.log.Clear();
    run.host.Invalidate(true);
    run.host.Pump();
    const int v = run.program.view.visibleLines;
    // The division is in whole pixels: a line height of 12 adds 8 below the last dump line, and 16
    // adds 10.
    const int bottom = v * c.lineHeight + (2 * c.lineHeight) / 3;
    const int status = (v + 5) * c.lineHeight;
    const auto& lines = run.host.log.lines;
    // Stops the test here if the count is wrong, because the checks below index the log. They also
    // fix the drawing order: two vertical lines, then the dump's lower edge, then the one above
    // the status line.
    ASSERT_EQ(lines.size(), 4u) << c.settings;
    EXPECT_EQ((std::vector<int>{lines[0].x1, lines[0].y1, lines[0].x2, lines[0].y2}),
              (std::vector<int>{c.firstX, 0, c.firstX, bottom}));
    EXPECT_EQ((std::vector<int>{lines[1].x1, lines[1].y1, lines[1].x2, lines[1].y2}),
              (std::vector<int>{c.secondX, 0, c.secondX, bottom}));
    EXPECT_EQ((std::vector<int>{lines[2].x1, lines[2].y1, lines[2].x2, lines[2].y2}),
              (std::vector<int>{0, bottom, c.right, bottom}));
    EXPECT_EQ((std::vector<int>{lines[3].x1, lines[3].y1, lines[3].x2, lines[3].y2}),
              (std::vector<int>{0, status, c.right, status}));
  }
}

TEST_F(PaintTest, WindowTooSmallForAnyLineStillDrawsSeparatorsStatusLineAndLabels) {
  f.Start(Letters(64));
  for (int visible : {0, -1}) {
    // Set after the start and kept through the repaint. With -1 the labels move up to rows 0 and 2
    // and the status line to row 4.
    program.view.visibleLines = visible;
    host.log.Clear();
    Repaint();
    // No dump line: the character column of the first byte stays empty everywhere above the status line.
    for (int row = visible - 2; row < visible + 5; ++row)
      EXPECT_FALSE(host.HasCell(AsciiColumn(program.layout(), 0), row)) << "row " << row;
    // The last label ends at column 46, just before the first character column at 47, so the check
    // above can include the label rows.
    EXPECT_EQ(host.RowText(visible + 1, 0, 47), RowOf({{0, "S8"}, {11, "S16"}, {25, "S32"}, {43, "FP32"}}, 47));
    EXPECT_EQ(host.RowText(visible + 3, 0, 47), RowOf({{0, "U8"}, {11, "U16"}, {25, "U32"}, {43, "FP64"}}, 47));
    EXPECT_EQ(host.RowText(visible + 5, 0, 15), "Cursor:00000000");
    ASSERT_EQ(host.log.lines.size(), 4u);
    // For -1 this is -12 + 8 = -4, so the vertical separator ends above the top of the window and
    // is still drawn.
    EXPECT_EQ(host.log.lines[0].y2, visible * 12 + 8);
    EXPECT_EQ(host.log.lines[3].y1, (visible + 5) * 12);
  }
}

TEST_F(PaintTest, LabelsStandBelowTheDumpInBlackOnWhite) {
  f.Start(Letters(64));
  const int v = program.view.visibleLines;
  EXPECT_EQ(host.RowText(v + 1, 0, 47), RowOf({{0, "S8"}, {11, "S16"}, {25, "S32"}, {43, "FP32"}}, 47));
  EXPECT_EQ(host.RowText(v + 3, 0, 47), RowOf({{0, "U8"}, {11, "U16"}, {25, "U32"}, {43, "FP64"}}, 47));
  EXPECT_EQ(host.CellAt(43, v + 3).text, kBlack);
  EXPECT_EQ(host.CellAt(43, v + 3).background, kWhite);
}

}  // namespace
}  // namespace tabulon::testing
