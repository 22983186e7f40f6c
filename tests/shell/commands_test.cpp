// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/commands.h"

#include <gtest/gtest.h>

#include <string>

#include "resources/accelerators.h"
#include "resources/dialog_ids.h"
#include "resources/menu.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

// The byte at offset i is i + 1, so a value tells its place: offset 0 holds 1 and offset 199 holds
// 200. The first zero would come at offset 255, beyond the sizes used here.
Bytes Counting(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
  return bytes;
}

// The field with the unsigned 16-bit value of the two bytes at the cursor.
constexpr int kU16Field = 312;

// The bytes 01 02 read as 0x0201, or 513, with the least significant first, and as 0x0102, or 258,
// the other way. The check mark is on for the little-endian order, which is also the state after a
// plain start.
TEST(BytesSwappedTest, TogglesTheCheckMarkAndTheValueFields) {
  ProgramFixture f;
  f.Start(Counting(64));
  ASSERT_TRUE(f.host.MenuChecked(Command::BytesSwapped));
  ASSERT_EQ(f.host.GetFieldText(kU16Field), "513");  // 01 02, least significant byte first
  // The byte order changes the value fields but not the layout of the dump, so no new window size
  // may be posted, unlike with the offset commands and the fonts.
  const int sizesBefore = f.host.postedSizes;

  f.host.Command(Command::BytesSwapped);
  EXPECT_EQ(f.program.settings.bytesSwapped, ByteOrder::BigEndian);
  EXPECT_FALSE(f.host.MenuChecked(Command::BytesSwapped));
  EXPECT_EQ(f.host.GetFieldText(kU16Field), "258");
  EXPECT_EQ(f.host.postedSizes, sizesBefore);

  f.host.Command(Command::BytesSwapped);
  EXPECT_EQ(f.program.settings.bytesSwapped, ByteOrder::LittleEndian);
  EXPECT_TRUE(f.host.MenuChecked(Command::BytesSwapped));
  EXPECT_EQ(f.host.GetFieldText(kU16Field), "513");
}

// The command turns any non-zero value into the off state in one step, so a 7 from the settings
// file behaves like the usual on value.
TEST(BytesSwappedTest, AnyNonZeroSettingCountsAsOn) {
  ProgramFixture f;
  f.Start(Counting(64), SettingsText({{"Byte Swapped", "7"}}));
  f.host.Command(Command::BytesSwapped);
  EXPECT_EQ(f.program.settings.bytesSwapped, ByteOrder::BigEndian);
  EXPECT_FALSE(f.host.MenuChecked(Command::BytesSwapped));
}

// Decimal offsets and line numbers change the offset column; the cursor's line goes to the top and the
// window fits itself again.
TEST(OffsetDisplayTest, TogglesRewriteTheOffsetColumn) {
  const struct {
    Command command;
    // A pointer to the member, so the same loop can check a different setting for each command.
    int Settings::*field;
    const char* shown;  // the top line's offset column, with the cursor on offset 40 (line 2)
  } cases[] = {
      {Command::DecimalOffset, &Settings::decimalAddresses, "00000032"},
      {Command::LineNumbers, &Settings::lineNumbers, "00000002"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    ProgramFixture f;
    f.Start(Counting(200));
    // Two lines down and eight bytes to the right give 2 * 16 + 8 = 40.
    for (int i = 0; i < 2; ++i) f.host.Command(Command::MoveDown);
    for (int i = 0; i < 8; ++i) f.host.Command(Command::MoveRight);
    ASSERT_EQ(f.program.view.cursorOffset, 40u);
    // The first line is still on top here, so the 2 found after the command comes from the
    // command.
    ASSERT_EQ(f.program.view.topLine, 0);
    const int sizesBefore = f.host.postedSizes;

    f.host.Command(c.command);
    EXPECT_EQ(f.program.settings.*c.field, 1);
    EXPECT_TRUE(f.host.MenuChecked(c.command));
    EXPECT_EQ(f.program.view.cursorOffset, 40u);
    EXPECT_EQ(f.program.view.topLine, 2);
    // The top line starts at offset 32, shown as 32 in decimal and as 2 when lines are numbered
    // from 0.
    EXPECT_EQ(f.host.RowText(0, 0, 8), c.shown);
    EXPECT_EQ(f.host.postedSizes, sizesBefore + 1);

    f.host.Command(c.command);
    EXPECT_EQ(f.program.settings.*c.field, 0);
    EXPECT_FALSE(f.host.MenuChecked(c.command));
    // The same line stays on top, now with its offset in hexadecimal again: 0x20 is 32.
    EXPECT_EQ(f.host.RowText(0, 0, 8), "00000020");
    EXPECT_EQ(f.host.postedSizes, sizesBefore + 2);
  }
}

// With both settings on, the second line shows its number 1 and not its decimal offset 16.
TEST(OffsetDisplayTest, LineNumbersWinOverDecimalOffsets) {
  ProgramFixture f;
  f.Start(Counting(200), SettingsText({{"Decimal Addresses", "1"}}));
  f.host.Command(Command::LineNumbers);
  EXPECT_EQ(f.host.RowText(1, 0, 8), "00000001");
}

// The program starts with the OEM font, so the first case is a real change and the second one goes
// back. Line height and character width must follow the font each time.
TEST(FontCommandsTest, ChooseTheFontAndReadItsMetricsAgain) {
  ProgramFixture f;
  f.Start(Counting(200));
  ASSERT_EQ(f.program.window.lineHeight, 12);
  int sizes = f.host.postedSizes;
  struct Case {
    // The two font items exclude each other, so choosing one has to take the check mark from the
    // other.
    Command command, other;
    int fontNumber;
    FontKind font;
    int lineHeight, charWidth;
  } cases[] = {
      {Command::AnsiFont, Command::OemFont, 2, FontKind::Ansi, 16, 7},
      {Command::OemFont, Command::AnsiFont, 1, FontKind::Oem, 12, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    f.host.Command(c.command);
    EXPECT_EQ(f.program.settings.fontNumber, c.fontNumber);
    EXPECT_EQ(f.program.window.currentFont, c.font);
    EXPECT_TRUE(f.host.MenuChecked(c.command));
    EXPECT_FALSE(f.host.MenuChecked(c.other));
    EXPECT_EQ(f.program.window.lineHeight, c.lineHeight);
    EXPECT_EQ(f.program.window.charWidth, c.charWidth);
    // Raises the expected count in the same step, since each choice of a font posts exactly one
    // size.
    EXPECT_EQ(f.host.postedSizes, ++sizes);
    EXPECT_EQ(f.host.CellAt(0, 0).font, c.font);
    EXPECT_EQ(f.host.RowText(1, 0, 8), "00000010");
  }
}

// Choosing the font that is already in use is not skipped: the window is painted, a size is posted
// and the cursor's line goes to the top.
TEST(FontCommandsTest, TheCheckedFontStillRepaintsAndRepositions) {
  ProgramFixture f;
  f.Start(Counting(200));
  for (int i = 0; i < 3; ++i) f.host.Command(Command::MoveDown);
  ASSERT_TRUE(f.host.MenuChecked(Command::OemFont));
  const int sizesBefore = f.host.postedSizes;
  // Forgets the painting done so far, so that the count below belongs to the font command alone.
  f.host.log.Clear();

  f.host.Command(Command::OemFont);

  EXPECT_TRUE(f.host.MenuChecked(Command::OemFont));
  EXPECT_EQ(f.host.postedSizes, sizesBefore + 1);
  EXPECT_GE(f.host.log.paints, 1);
  EXPECT_EQ(f.program.view.topLine, 3);
  EXPECT_EQ(f.host.RowText(0, 0, 8), "00000030");
}

// Exit comes last because it closes the window. Nothing was edited, so it must do so without a
// question.
TEST(WindowCommandsTest, NewWindowHelpAndExit) {
  ProgramFixture f;
  f.Start(Counting(16));

  f.host.Command(Command::NewWindow);
  EXPECT_EQ(f.host.secondInstances, 1);
  EXPECT_TRUE(f.host.windowAlive);

  f.host.Command(Command::HelpContents);
  EXPECT_TRUE(f.host.helpOpen);
  EXPECT_FALSE(f.host.helpText.empty());

  f.host.Command(Command::Exit);
  EXPECT_FALSE(f.host.windowAlive);
  EXPECT_TRUE(f.host.messages.empty());
}

TEST(WindowCommandsTest, ExitWithUnsavedChangesAsksAndCancelKeepsTheProgram) {
  ProgramFixture f;
  f.Start(Counting(16));
  // The two digits overwrite a byte in memory, which marks the document as modified while the file
  // on disk stays as it was.
  f.host.TypeText("ff");
  ASSERT_TRUE(f.program.document.modified);

  // Queued before the command, because the question is asked and answered while the command runs.
  f.host.answers.push_back(kAnswerCancel);
  f.host.Command(Command::Exit);
  EXPECT_EQ(f.host.messages.size(), 1u);
  EXPECT_TRUE(f.host.windowAlive);
  EXPECT_EQ(ReadFileBytes(f.filePath), Counting(16));
}

// Walks the real menu, so a new item without a word in the help text fails here. Items that open a
// submenu are not skipped, unlike in the dispatch test below.
TEST(WindowCommandsTest, HelpDescribesEveryMenuItemAndTheSettingsFile) {
  ProgramFixture f;
  f.Start(Counting(16));
  f.host.Command(Command::HelpContents);
  const std::string& help = f.host.helpText;
  for (const resources::MenuPopup& popup : resources::MainMenu()) {
    for (const resources::MenuItem* entry : resources::AllItems(popup)) {
      const resources::MenuItem& item = *entry;
      // A separator has no text to look for.
      if (item.separator) continue;
      std::string shown;  // the item text as the menu shows it
      for (std::size_t i = 0; i < item.text.size(); ++i) {
        // A single '&' marks the access key and is not shown, and a double one shows as one '&':
        // "&Open" becomes "Open" and "A && B" becomes "A & B". The second '&' of a pair is stepped
        // over, or it would be taken for another mark. The length check keeps a '&' at the very
        // end from reading past the text.
        if (item.text[i] == '&') {
          if (i + 1 < item.text.size() && item.text[i + 1] == '&') shown += '&', ++i;
          continue;
        }
        shown += item.text[i];
      }
      EXPECT_NE(help.find(shown), std::string::npos) << shown;
    }
  }
  EXPECT_NE(help.find("Tabulon.ini"), std::string::npos);
  EXPECT_NE(help.find("$XDG_CONFIG_HOME"), std::string::npos);
  EXPECT_NE(help.find("~/.config"), std::string::npos);
}

TEST(AboutTest, ShowsTheProductTextsUntilClosed) {
  ProgramFixture f;
  f.Start(Counting(16));
  f.host.ExpectDialog("About", [](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(ids::about::kTitle), "Tabulon for Linux");
    EXPECT_EQ(d.Text(ids::about::kVersion), "Version: 3.0.05");
    EXPECT_EQ(d.Text(ids::about::kAuthor), "Written by the Tabulon developers");
    EXPECT_EQ(d.Text(ids::about::kCopyright), "Copyright (C) 2026 the Tabulon developers");
    EXPECT_NE(d.Text(ids::about::kSupportText).find("Help > Contents"), std::string::npos);
    EXPECT_NE(d.Text(ids::about::kSupportText).find("README"), std::string::npos);
    EXPECT_EQ(d.Text(ids::about::kSupportGroup), "Support");
    d.Command(908);  // a click on the icon does nothing
    EXPECT_FALSE(d.Ended());
    d.Click(ids::kOk);
    EXPECT_TRUE(d.Ended());
  });
  f.host.Command(Command::About);
  EXPECT_EQ(f.host.dialogsRun, std::vector<std::string>{"About"});

  // The dialog is opened a second time to see that closing the box ends it just as OK does.
  f.host.ExpectDialog("About", [](ScriptedDialog& d) {
    d.Cancel();  // the close box
    EXPECT_TRUE(d.Ended());
  });
  f.host.Command(Command::About);
}

// Ties the menus and both key tables to the command table: an item or key whose command has no row
// would do nothing when used.
TEST(DispatchTest, EveryMenuItemAndKeyHasARow) {
  for (const resources::MenuPopup& popup : resources::MainMenu()) {
    for (const resources::MenuItem* item : resources::AllItems(popup)) {
      // An item with a submenu just opens it and a separator cannot be chosen, so neither needs a
      // row.
      if (!item->separator && item->submenu.empty()) {
        EXPECT_NE(FindCommand(item->command), nullptr) << item->text;
      }
    }
  }
  for (const auto* table : {&resources::MainAccelerators(), &resources::EditAccelerators()}) {
    for (const resources::Accelerator& key : *table) EXPECT_NE(FindCommand(key.command), nullptr) << key.command;
  }
  // Port output has neither an item nor a key, yet has its row.
  EXPECT_NE(FindCommand(Command::SendPort), nullptr);
}

// A number without a row must be ignored altogether: no message, dialog, painting or new size, and
// no change to the bytes, the cursor or the window.
TEST(DispatchTest, UnknownCommandsDoNothing) {
  ProgramFixture f;
  f.Start(Counting(16));
  const int sizesBefore = f.host.postedSizes;
  // Cleared after the start, since the first painting of the window would otherwise count below.
  f.host.log.Clear();
  for (int number : {0, 1, 2, 100, 113, 131, 400, 410, 515, 24335, 24347, 65535})
    f.host.Command(static_cast<Command>(number));
  EXPECT_TRUE(f.host.messages.empty());
  EXPECT_TRUE(f.host.dialogsRun.empty());
  EXPECT_EQ(f.host.postedSizes, sizesBefore);
  EXPECT_EQ(f.host.log.paints, 0);
  EXPECT_EQ(f.Contents(), Counting(16));
  EXPECT_EQ(f.program.view.cursorOffset, 0u);
  EXPECT_TRUE(f.host.windowAlive);
}

// Keys reach the commands through the table that the focus selects.
TEST(DispatchTest, KeysFollowTheFocus) {
  ProgramFixture f;
  f.Start(Counting(200));
  KeyPress alt3;
  alt3.virtualKey = '3';
  alt3.character = '3';
  alt3.alt = true;
  f.host.SendKey(alt3);
  EXPECT_EQ(f.program.settings.lineNumbers, 1);
  EXPECT_TRUE(f.host.MenuChecked(Command::LineNumbers));

  // While a value field has the focus, Right belongs to the field's own text, but Down still moves
  // the dump's cursor by a line of 16 bytes.
  f.host.focus = Focus{Focus::Field, 300};
  KeyPress right;
  right.virtualKey = kKeyRight;
  f.host.SendKey(right);
  EXPECT_EQ(f.program.view.cursorOffset, 0u);  // Right stays with the field
  KeyPress down;
  down.virtualKey = kKeyDown;
  f.host.SendKey(down);
  EXPECT_EQ(f.program.view.cursorOffset, 16u);

  // Set again so that the last key starts from the field, whatever Down did to the focus.
  f.host.focus = Focus{Focus::Field, 300};
  KeyPress altW;
  altW.virtualKey = 'W';
  altW.character = 'W';
  altW.alt = true;
  altW.shift = true;
  f.host.SendKey(altW);
  // The order was little-endian after the start, so the change shows that Alt+Shift+W reached its
  // command from inside a field.
  EXPECT_EQ(f.program.settings.bytesSwapped, ByteOrder::BigEndian);
}

// Print and Print to File share one dialog. Each script cancels, so besides opening the right
// dialog the command must leave the bytes alone.
TEST(DispatchTest, DialogCommandsOpenTheirDialogs) {
  const struct {
    Command command;
    const char* dialog;
  } cases[] = {
      {Command::Goto, "Goto"},
      {Command::Search, "Find"},
      {Command::Replace, "Replace"},
      {Command::BlockFill, "BlockFill"},
      {Command::BlockDelete, "BlockDelete"},
      {Command::Print, "HexPrint"},
      {Command::PrintToFile, "HexPrint"},
      {Command::SendPort, "SendPort"},
      {Command::Export, "ASCII_Export"},
      {Command::SetDisplayWidth, "SetDisplayWidth"},
      {Command::About, "About"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // A fresh program for each command, so that the list of dialogs run holds just the one under
    // test.
    ProgramFixture f;
    f.Start(Counting(64), kInsertModeOn);
    f.host.ExpectDialog(c.dialog, [](ScriptedDialog& d) { d.Cancel(); });
    f.host.Command(c.command);
    EXPECT_EQ(f.host.dialogsRun, std::vector<std::string>{c.dialog});
    EXPECT_EQ(f.Contents(), Counting(64));
  }
}

// One session in which the steps build on each other: the selection is used by the inversion, the
// copy and the checksum, and the final save writes what they left. Moving or dropping a step
// changes the values expected after it.
TEST(DispatchTest, CommandsReachTheirOwners) {
  ProgramFixture f;
  f.Start(Counting(8), kInsertModeOn);

  f.host.Command(Command::InsertByte);  // Insert Byte
  // The new byte is a zero in front of the cursor's byte at offset 0, and deleting it again
  // restores the first state.
  EXPECT_EQ(f.Contents(), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  f.host.Command(Command::DeleteByte);  // Delete Byte
  EXPECT_EQ(f.Contents(), Counting(8));

  f.host.Command(Command::MoveRight);
  f.host.Command(Command::MarkStart);  // selection 1 to 2
  f.host.Command(Command::MoveRight);
  f.host.Command(Command::MarkEnd);
  // The end is the offset of the last selected byte, so 1 to 2 covers two bytes, and the inversion
  // turns 02 03 into FD FC.
  EXPECT_EQ(f.program.selection.start, 1u);
  EXPECT_EQ(f.program.selection.end, 2u);
  f.host.Command(Command::BooleanNot);  // Boolean Not
  EXPECT_EQ(f.Contents(), (Bytes{1, 0xFD, 0xFC, 4, 5, 6, 7, 8}));
  f.host.Command(Command::Copy);  // Copy
  // The program's own clipboard format starts with the number of bytes, here 2, in four bytes with
  // the least significant first; the bytes themselves follow.
  EXPECT_EQ(f.host.GetClipboardData(f.program.clipboardFormat), (Bytes{2, 0, 0, 0, 0xFD, 0xFC}));
  f.host.Command(Command::Checksum);  // Checksum
  ASSERT_EQ(f.host.messages.size(), 1u);
  EXPECT_EQ(f.host.messages[0].caption, "Tabulon Checksum");

  f.host.Command(Command::FixedLength);  // Fixed Length on
  EXPECT_EQ(f.program.document.insertMode, InsertMode::FixedLength);
  EXPECT_TRUE(f.host.MenuChecked(Command::FixedLength));
  f.host.Command(Command::ToggleEditMode);  // Toggle Edit Mode
  EXPECT_EQ(f.program.settings.asciiMode, 1);

  f.host.Command(Command::Tab);  // Tab: to the S8 field
  EXPECT_EQ(f.host.focus, (Focus{Focus::Field, 300}));
  f.host.Command(Command::Escape);  // Escape: back to the dump
  EXPECT_EQ(f.host.focus, (Focus{Focus::Dump, 0}));

  f.host.Command(Command::GotoEnd);  // end of file
  // Eight bytes end at offset 7: the cursor goes onto the last byte, not behind it.
  EXPECT_EQ(f.program.view.cursorOffset, 7u);
  f.host.Command(Command::GotoStart);  // start of file
  EXPECT_EQ(f.program.view.cursorOffset, 0u);

  f.host.Command(Command::Save);  // Save
  // The insertion and the deletion cancelled each other out, so the saved file differs from the
  // first one in the two inverted bytes alone.
  EXPECT_EQ(ReadFileBytes(f.filePath), (Bytes{1, 0xFD, 0xFC, 4, 5, 6, 7, 8}));
}

}  // namespace
}  // namespace tabulon::testing
