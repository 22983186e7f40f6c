// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/base_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "navigation/cursor.h"
#include "resources/dialog_ids.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

// The tests send the menu commands for switching the number base and setting the display width,
// then compare layout, cursor, drawn rows and menu checks. Documents come from Counting, whose
// bytes equal their offsets modulo 256, so a drawn cell can be checked against the offset column.
// Most tests first put the cursor on offset 50 with the window at the top, which makes any
// repositioning visible. A counter of posted sizes, read before the command, shows whether the
// window was asked to fit itself again.
Bytes Counting(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

// The cursor on offset 50 with the top line still 0: three lines down and two bytes right in Hex.
void MoveCursorTo50(ProgramFixture& f) {
  // At 16 bytes a line, three lines and two bytes make 3 * 16 + 2 = 50.
  for (int i = 0; i < 3; ++i) f.host.Command(Command::MoveDown);
  for (int i = 0; i < 2; ++i) f.host.Command(Command::MoveRight);
  // A failed ASSERT leaves only this helper, not the calling test.
  ASSERT_EQ(f.program.view.cursorOffset, 50u);
  ASSERT_EQ(f.program.view.topLine, 0);
}

// Reads the four characters of the pending digits from the status area below the visible lines,
// such as [3 ] after one digit and [  ] when none is pending.
std::string StatusDigits(ProgramFixture& f) {
  return f.host.RowText(f.program.view.visibleLines + 5, 27, 4);
}

TEST(SwitchBaseTest, KeepsTheCursorOnItsByteWithItsLineAtTheTop) {
  const struct {
    Command command;
    int line;            // of offset 50 in that base
    const char* offset;  // the offset column of the top line
    const char* cell;    // the cursor byte's cell
  } cases[] = {
      {Command::Octal, 4, "000000060", "062"},        // 12 bytes a line, octal offsets
      {Command::Binary, 12, "00000030", "00110010"},  // 4 bytes a line
      {Command::Decimal, 5, "00000032", "050"},       // 10 bytes a line
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    ProgramFixture f;
    f.Start(Counting(200));
    MoveCursorTo50(f);
    // Read after the cursor moves, so that only the base command is counted.
    const int sizesBefore = f.host.postedSizes;

    f.host.Command(c.command);

    EXPECT_EQ(BaseCommand(f.program.settings.currentBase), c.command);
    EXPECT_EQ(f.program.view.cursorOffset, 50u);
    EXPECT_EQ(f.program.view.topLine, c.line);
    // The row counts from the start of the document and not from the top of the window; otherwise
    // it would be 0 here.
    EXPECT_EQ(f.program.view.cursorRow, c.line);
    const auto width = static_cast<std::uint32_t>(f.program.layout().bytesPerLine);
    // Rounds up so that a partly filled last line counts: 200 bytes make 17 lines of 12.
    EXPECT_EQ(f.program.view.lineCount, static_cast<std::int32_t>((200 + width - 1) / width));
    EXPECT_EQ(f.host.postedSizes, sizesBefore + 1);
    EXPECT_EQ(f.host.RowText(0, 0, static_cast<int>(std::string(c.offset).size())), c.offset);
    // Turns the cursor's place within its line into a screen column. Its row is 0 because the line
    // is at the top.
    const int column = DigitColumn(f.program.layout(), f.program.view.cursorColumn);
    EXPECT_EQ(f.host.RowText(0, column, static_cast<int>(std::string(c.cell).size())), c.cell);
    EXPECT_EQ(f.host.CellAt(column, 0).background, kRed);
    // Exactly one of the four items may be checked, so the ones not chosen are tested as well.
    for (int base = kHex; base <= kDecimal; ++base)
      EXPECT_EQ(f.host.MenuChecked(BaseCommand(base)), BaseCommand(base) == c.command) << base;
  }
}

// Choosing the base already in force is not skipped: the half-typed digit is dropped, the line of
// offset 50 (50 / 16 = 3) goes to the top and a size is posted.
TEST(SwitchBaseTest, TheCurrentBaseStillResetsDigitsAndRepositions) {
  ProgramFixture f;
  f.Start(Counting(200));
  MoveCursorTo50(f);
  f.host.TypeText("3");
  ASSERT_EQ(StatusDigits(f), "[3 ]");
  const int sizesBefore = f.host.postedSizes;

  f.host.Command(Command::Hexadecimal);

  EXPECT_EQ(StatusDigits(f), "[  ]");
  EXPECT_EQ(f.program.view.cursorOffset, 50u);
  EXPECT_EQ(f.program.view.topLine, 3);
  EXPECT_EQ(f.host.RowText(0, 0, 8), "00000030");
  EXPECT_EQ(f.host.postedSizes, sizesBefore + 1);
  EXPECT_TRUE(f.host.MenuChecked(Command::Hexadecimal));
  // The byte was not written by the abandoned digit.
  EXPECT_EQ(f.Contents()[50], 50);
}

TEST(SwitchBaseTest, MenuChecksFollowTheBase) {
  ProgramFixture f;
  // Starts in binary, so the first check must come from the settings and not from a command.
  f.Start(Counting(16), SettingsText({{"Base", "2"}}));
  EXPECT_TRUE(f.host.MenuChecked(Command::Binary));
  f.host.Command(Command::Decimal);
  f.host.Command(Command::Octal);
  for (int base = kHex; base <= kDecimal; ++base)
    EXPECT_EQ(f.host.MenuChecked(BaseCommand(base)), base == kOctal) << base;
}

TEST(SetDisplayWidthTest, AcceptsUpToEightyAndRefitsTheWindow) {
  ProgramFixture f;
  f.Start(Counting(200));
  MoveCursorTo50(f);
  const int sizesBefore = f.host.postedSizes;
  const int clientBefore = f.host.ClientSize().width;

  f.host.ExpectDialog("SetDisplayWidth", [](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(ids::display_width::kWidth), "16");
    d.Type(ids::display_width::kWidth, "80");
    d.Ok();
    EXPECT_TRUE(d.Ended());
  });
  f.host.Command(Command::SetDisplayWidth);

  EXPECT_TRUE(f.host.messages.empty());
  EXPECT_EQ(f.program.layouts[kHex].bytesPerLine, 80);
  EXPECT_EQ(f.program.layouts[kOctal].bytesPerLine, 12);
  EXPECT_EQ(f.program.layouts[kBinary].bytesPerLine, 4);
  EXPECT_EQ(f.program.layouts[kDecimal].bytesPerLine, 10);
  // 200 bytes in lines of 80 need three lines, and offset 50 now lies in the first one, at column
  // 50.
  EXPECT_EQ(f.program.view.lineCount, 3);
  EXPECT_EQ(f.program.view.cursorOffset, 50u);
  EXPECT_EQ(f.program.view.topLine, 0);
  EXPECT_EQ(f.program.view.cursorColumn, 50);
  EXPECT_EQ(f.host.postedSizes, sizesBefore + 1);
  // The window grew to show the whole line, the character of its last byte included.
  const int lastCharacter = AsciiColumn(f.program.layout(), 79);
  EXPECT_GT(f.host.ClientSize().width, clientBefore);
  // Columns count from 0, so the client area must reach one full column beyond the last character.
  EXPECT_GE(f.host.ClientSize().width, (lastCharacter + 2) * f.program.window.charWidth);
  EXPECT_EQ(f.host.RowText(1, 0, 8), "00000050");

  // The dialog shows the new width next time.
  f.host.ExpectDialog("SetDisplayWidth", [](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(ids::display_width::kWidth), "80");
    d.Cancel();
  });
  f.host.Command(Command::SetDisplayWidth);
}

// The width belongs to the base in use. In octal, a line of 20 bytes puts offset 20, octal 24, in
// the second row; back in Hex the second row still starts at 16.
TEST(SetDisplayWidthTest, OnlyTheCurrentBaseChanges) {
  ProgramFixture f;
  f.Start(Counting(200), SettingsText({{"Base", "1"}}));
  f.host.ExpectDialog("SetDisplayWidth", [](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(ids::display_width::kWidth), "12");
    d.Type(ids::display_width::kWidth, " 20 bytes");  // the leading number counts
    d.Ok();
  });
  f.host.Command(Command::SetDisplayWidth);
  EXPECT_EQ(f.program.layouts[kOctal].bytesPerLine, 20);
  EXPECT_EQ(f.program.layouts[kHex].bytesPerLine, 16);
  EXPECT_EQ(f.program.layouts[kBinary].bytesPerLine, 4);
  EXPECT_EQ(f.program.layouts[kDecimal].bytesPerLine, 10);
  EXPECT_EQ(f.host.RowText(1, 0, 9), "000000024");

  f.host.Command(Command::Hexadecimal);
  EXPECT_EQ(f.host.RowText(1, 0, 8), "00000010");
}

// Input without a leading number, such as an empty field or a word, gets the same message as 0.
// Both limits themselves are allowed.
TEST(SetDisplayWidthTest, RefusesWidthsOutsideOneToEightyAndStaysOpen) {
  const struct {
    const char* typed;
    const char* message;
  } cases[] = {
      {"81", "Max Display Width is 80"}, {"1000", "Max Display Width is 80"}, {"0", "Min Display Width is 1"},
      {"-4", "Min Display Width is 1"},  {"", "Min Display Width is 1"},      {"wide", "Min Display Width is 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ProgramFixture f;
    f.Start(Counting(200));
    MoveCursorTo50(f);
    const int sizesBefore = f.host.postedSizes;
    f.host.ExpectDialog("SetDisplayWidth", [&](ScriptedDialog& d) {
      d.Type(ids::display_width::kWidth, c.typed);
      d.Ok();
      // The dialog keeps the refused text for correction, so the script has to cancel it before
      // the command can return.
      EXPECT_FALSE(d.Ended());
      EXPECT_EQ(d.Text(ids::display_width::kWidth), c.typed);
      d.Cancel();
    });
    f.host.Command(Command::SetDisplayWidth);

    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_EQ(f.host.messages[0].text, c.message);
    EXPECT_EQ(f.host.messages[0].caption, "Tabulon Set Display Width");
    EXPECT_EQ(f.host.messages[0].style.icon, MessageIcon::Warning);
    EXPECT_EQ(f.host.messages[0].style.buttons, MessageButtons::Ok);
    EXPECT_TRUE(f.host.messages[0].style.owned);
    EXPECT_EQ(f.program.layouts[kHex].bytesPerLine, 16);
    // The top line stays 0 where a repositioning would make it 3, and no size is posted.
    EXPECT_EQ(f.program.view.topLine, 0);
    EXPECT_EQ(f.host.postedSizes, sizesBefore);
  }
}

TEST(SetDisplayWidthTest, CancelChangesNothingAndKeepsTheWindowWhereItWas) {
  ProgramFixture f;
  f.Start(Counting(200));
  MoveCursorTo50(f);
  // Leaves a digit pending. Unlike choosing a base, a cancelled width must not drop it.
  f.host.TypeText("a");
  const int sizesBefore = f.host.postedSizes;
  // Forgets the painting done so far, so that the count below covers the cancelled command alone.
  f.host.log.Clear();

  f.host.ExpectDialog("SetDisplayWidth", [](ScriptedDialog& d) {
    d.Type(ids::display_width::kWidth, "8");
    d.Cancel();
  });
  f.host.Command(Command::SetDisplayWidth);

  EXPECT_EQ(f.program.layouts[kHex].bytesPerLine, 16);
  EXPECT_EQ(f.program.view.topLine, 0);
  EXPECT_EQ(f.program.view.cursorRow, 3);
  EXPECT_EQ(f.host.postedSizes, sizesBefore);
  EXPECT_EQ(f.host.log.paints, 0);
  EXPECT_EQ(StatusDigits(f), "[a ]");
}

}  // namespace
}  // namespace tabulon::testing
