// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/byte_entry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "navigation/cursor.h"
#include "support/fixture.h"
#include "view/base_layout.h"

namespace tabulon::testing {
namespace {

// Sends typed text, key presses and menu commands to a program running in a ProgramFixture, then
// compares the document bytes, the cursor and the drawn text with expected values. A test starts
// the fixture with bytes and optional settings, sends its input through f.host, and reads results
// from f.program and from the rows the host shows. Three parameterized suites cover typing in four
// bases, stepping with plus and minus, and inserting or deleting; single tests cover modes,
// Backspace, the hidden key sequence and empty documents. The helpers read fixed columns of the
// status line, so a change to its layout breaks these tests too.
constexpr const char* kHiddenText =
    "Tabulon, the hex editor.\nWith thanks from the Tabulon developers\nto everyone who reads and mends bytes with it.";

// The digits between brackets on the status line.
std::string StatusDigits(const ProgramFixture& f) {
  // The two extra cells are the brackets, so hex reads 4 cells, octal and decimal 5, and binary
  // 10.
  const int width = f.program.layout().digitsPerByte + 2;
  return f.host.RowText(f.program.view.visibleLines + 5, 27, width);
}

// Returns the whole 19-cell field with its padding. Expected strings must therefore carry their
// trailing spaces, and FIXED, when shown, fills the last five cells.
std::string StatusSize(const ProgramFixture& f) {
  return f.host.RowText(f.program.view.visibleLines + 5, 43, 19);
}

// The digit cell of byte j of the first dump line as the screen shows it.
std::string CellText(const ProgramFixture& f, int j) {
  const BaseLayout& layout = f.program.layout();
  return f.host.RowText(0, DigitColumn(layout, j), layout.digitsPerByte);
}

// Builds a key press as the keyboard would deliver it, with the control code as its character: 'H'
// gives 8 and 'Q' gives 0x11. The letter must be upper case, since 'h' would give 40.
KeyPress Ctrl(char letter) {
  KeyPress key;
  key.virtualKey = letter;
  key.character = letter - 'A' + 1;
  key.ctrl = true;
  return key;
}

struct TypingCase {
  const char* name;
  const char* base;  // the "Base" setting
  const char* typed;
  int byte0;             // the first byte afterwards (it starts as 5A)
  std::uint32_t cursor;  // the cursor afterwards
  const char* statusDigits;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failures
// instead of a dump of the struct's raw bytes.
void PrintTo(const TypingCase& c, std::ostream* os) {
  *os << c.name;
}

class TypingTest : public ::testing::TestWithParam<TypingCase> {};

TEST_P(TypingTest, WritesTheByteOrKeepsTheDigits) {
  const TypingCase& c = GetParam();
  ProgramFixture f;
  // All four bytes start alike, so a write to the neighbour shows as a byte 1 that is no longer
  // 5A.
  f.Start(Bytes(4, 0x5A), SettingsText({{"Base", c.base}}));
  f.host.TypeText(c.typed);

  EXPECT_EQ(f.Contents()[0], c.byte0);
  EXPECT_EQ(f.Contents()[1], 0x5A);
  EXPECT_EQ(f.program.view.cursorOffset, c.cursor);
  // This works as a test for "was written" only while no case types the value 5A itself.
  EXPECT_EQ(f.program.document.modified, c.byte0 != 0x5A);
  EXPECT_EQ(StatusDigits(f), c.statusDigits);
  // The cell is formatted from the stored byte, so digits still waiting for completion may appear
  // on the status line but not in the dump.
  EXPECT_EQ(CellText(f, 0), FormatCell(f.program.layout(), f.program.settings.currentBase, f.Contents()[0]));
}

// A byte is written once its last digit arrives: two in hex, three in octal and decimal, eight in
// binary. Octal 400 is 256 and keeps its low byte, 00. Decimal refuses a digit that would pass 255
// but keeps those before it: 256 leaves 25 pending, and a following 0 completes 250, which is FA.
// A refused first digit, such as decimal 3, leaves nothing pending.
INSTANTIATE_TEST_SUITE_P(Bases, TypingTest,
                         ::testing::Values(TypingCase{"HexUpperCase", "0", "aB", 0xAB, 1, "[  ]"},
                                           TypingCase{"HexOneDigitShown", "0", "4", 0x5A, 0, "[4 ]"},
                                           TypingCase{"HexNonDigitIgnored", "0", "ag", 0x5A, 0, "[a ]"},
                                           TypingCase{"HexNonDigitThenDigit", "0", "agf", 0xAF, 1, "[  ]"},
                                           TypingCase{"Octal377", "1", "377", 0xFF, 1, "[   ]"},
                                           TypingCase{"Octal400WrapsToZero", "1", "400", 0x00, 1, "[   ]"},
                                           TypingCase{"OctalEightIgnored", "1", "8", 0x5A, 0, "[   ]"},
                                           TypingCase{"Decimal255", "3", "255", 0xFF, 1, "[   ]"},
                                           TypingCase{"Decimal256StopsAfter25", "3", "256", 0x5A, 0, "[25 ]"},
                                           TypingCase{"Decimal256Then0", "3", "2560", 0xFA, 1, "[   ]"},
                                           TypingCase{"Decimal199", "3", "199", 0xC7, 1, "[   ]"},
                                           TypingCase{"Decimal3FirstRefused", "3", "3", 0x5A, 0, "[   ]"},
                                           TypingCase{"Decimal26Refused", "3", "26", 0x5A, 0, "[2  ]"},
                                           TypingCase{"Binary10000001", "2", "10000001", 0x81, 1, "[        ]"},
                                           TypingCase{"BinaryFourDigitsShown", "2", "1010", 0x5A, 0, "[1010    ]"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StepCase {
  const char* name;
  int before;
  char key;
  int after;
};

void PrintTo(const StepCase& c, std::ostream* os) {
  *os << c.name;
}

class PlusMinusTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(PlusMinusTest, StepsTheByteWithWrapAndMovesOn) {
  const StepCase& c = GetParam();
  ProgramFixture f;
  // The second byte shows that a wrap does not carry: FF 11 becomes 00 11 after '+', not 00 12.
  f.Start({static_cast<std::uint8_t>(c.before), 0x11});
  f.host.TypeText("4");  // a pending digit is dropped by '+' and '-'
  f.host.TypeText(std::string(1, c.key));
  EXPECT_EQ(f.Contents(), (Bytes{static_cast<std::uint8_t>(c.after), 0x11}));
  EXPECT_EQ(f.program.view.cursorOffset, 1u);
  EXPECT_TRUE(f.program.document.modified);
  EXPECT_EQ(StatusDigits(f), "[  ]");
}

INSTANTIATE_TEST_SUITE_P(Keys, PlusMinusTest,
                         ::testing::Values(StepCase{"PlusOnFF", 0xFF, '+', 0x00},
                                           StepCase{"MinusOn00", 0x00, '-', 0xFF},
                                           StepCase{"PlusOn41", 0x41, '+', 0x42}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ByteEntryTest, TypingOnTheLastByteKeepsWritingThatByte) {
  ProgramFixture f;
  f.Start({0x5A, 0x5A});
  // Offset 1 is the last byte, so the cursor has nowhere to go after "ab" completes AB. The next
  // pair, "cd", then overwrites the same byte with CD.
  Reposition(f.program, Move::To, 1);
  f.host.TypeText("abcd");
  EXPECT_EQ(f.Contents(), (Bytes{0x5A, 0xCD}));
  EXPECT_EQ(f.program.view.cursorOffset, 1u);
}

TEST(ByteEntryTest, BackspaceTakesBackOneTypedDigitAndNeverMovesInDigitMode) {
  ProgramFixture f;
  f.Start({0x00, 0x00});
  f.host.TypeText("a");
  f.host.Command(Command::Backspace);
  EXPECT_EQ(StatusDigits(f), "[  ]");
  f.host.Command(Command::Backspace);  // nothing left to take back
  EXPECT_EQ(f.program.view.cursorOffset, 0u);
  // If the 'a' were still pending, 'b' would complete AB; getting BC proves that Backspace removed
  // it.
  f.host.TypeText("bc");
  EXPECT_EQ(f.Contents(), (Bytes{0xBC, 0x00}));
}

TEST(ByteEntryTest, AsciiModeTakesEveryCharacterAndBackspaceMovesLeft) {
  ProgramFixture f;
  f.Start(Bytes(6, 0x00), SettingsText({{"Base/ASCII Mode", "1"}}));  // FIXED length by default
  // A space is no digit in any base, yet here it is stored as 20, and 'A' is stored as the
  // character 41 rather than as a hex digit.
  f.host.TypeText(" A");
  for (char letter : {'H', 'U', 'W', 'Q'}) f.host.SendKey(Ctrl(letter));

  EXPECT_EQ(f.Contents(), (Bytes{0x20, 0x41, 0x08, 0x15, 0x17, 0x11}));
  EXPECT_TRUE(f.host.messages.empty());  // the control characters are bytes here, not the hidden keys
  // Six characters filled the six bytes, and after the last one the cursor stays on offset 5
  // instead of passing the end.
  EXPECT_EQ(f.program.view.cursorOffset, 5u);
  f.host.Command(Command::Backspace);
  EXPECT_EQ(f.program.view.cursorOffset, 4u);
  // Backspace only moves the cursor; the byte it lands on keeps its 17.
  EXPECT_EQ(f.Contents()[4], 0x17);
}

TEST(ByteEntryTest, ToggleEditModeSwitchesBetweenDigitsAndCharactersAndDropsPendingDigits) {
  ProgramFixture f;
  f.Start({0x00, 0x00});
  f.host.TypeText("4");
  f.host.Command(Command::ToggleEditMode);
  EXPECT_EQ(f.host.RowText(f.program.view.visibleLines + 5, 18, 9), "Mode:ASC ");
  // In character mode one key writes one byte, here 31, and moves to byte 1. The pending 4 from
  // digit mode plays no part.
  f.host.TypeText("1");
  EXPECT_EQ(f.Contents(), (Bytes{'1', 0x00}));
  f.host.Command(Command::ToggleEditMode);
  EXPECT_EQ(f.host.RowText(f.program.view.visibleLines + 5, 18, 9), "Mode:Hex ");
  f.host.TypeText("1");
  // Only the new digit is pending on byte 1, so neither switch brought the earlier 4 back.
  EXPECT_EQ(StatusDigits(f), "[1 ]");
}

TEST(ByteEntryTest, HiddenSequenceShowsItsMessageOnlyWhenTypedInOrder) {
  ProgramFixture f;
  f.Start({0x12, 0x34});
  for (char letter : {'H', 'H', 'U', 'W', 'Q'}) f.host.SendKey(Ctrl(letter));
  EXPECT_TRUE(f.host.messages.empty());  // the second Ctrl+H ends the attempt without starting one

  for (char letter : {'H', 'U', 'W', 'Q'}) f.host.SendKey(Ctrl(letter));
  // An assertion rather than an expectation, because the lines below index messages[0].
  ASSERT_EQ(f.host.messages.size(), 1u);
  EXPECT_EQ(f.host.messages[0].text, kHiddenText);
  EXPECT_EQ(f.host.messages[0].caption, "Tabulon");
  EXPECT_EQ(f.host.messages[0].style.icon, MessageIcon::Warning);
  // In digit mode the control keys must not reach the document, unlike in character mode, where
  // they are stored as bytes.
  EXPECT_EQ(f.Contents(), (Bytes{0x12, 0x34}));
  EXPECT_FALSE(f.program.document.modified);

  for (char letter : {'H', 'U', 'W', 'Q'}) f.host.SendKey(Ctrl(letter));
  EXPECT_EQ(f.host.messages.size(), 2u);  // counted from the start again after each showing
}

// One Insert Byte or Delete Byte command on a ten-byte document. The refusal field also picks the
// branch of the test: nullptr means the command must succeed.
struct LengthCase {
  const char* name;
  Command command;         // Insert Byte or Delete Byte
  const char* insertMode;  // the "Insert Mode" setting
  std::uint32_t cursor;
  Bytes after;  // of the document 00 01 .. 09
  std::uint32_t cursorAfter;
  const char* refusal;  // the message, or nullptr
};

void PrintTo(const LengthCase& c, std::ostream* os) {
  *os << c.name;
}

class LengthChangeTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(LengthChangeTest, InsertsDeletesOrRefusesUnderFixedLength) {
  const LengthCase& c = GetParam();
  ProgramFixture f;
  const Bytes before{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  f.Start(before, SettingsText({{"Insert Mode", c.insertMode}}));
  Reposition(f.program, Move::To, c.cursor);
  f.host.Pump();
  f.host.Command(c.command);

  EXPECT_EQ(f.Contents(), c.after);
  EXPECT_EQ(f.program.view.cursorOffset, c.cursorAfter);
  // A refused command gives one warning beep and one message box, and leaves the document
  // unmodified.
  if (c.refusal) {
    EXPECT_EQ(f.host.beeps, std::vector<BeepKind>{BeepKind::Warning});
    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_EQ(f.host.messages[0].text, c.refusal);
    EXPECT_EQ(f.host.messages[0].caption, "Tabulon");
    EXPECT_EQ(f.host.messages[0].style.icon, MessageIcon::Warning);
    EXPECT_FALSE(f.program.document.modified);
  } else {
    EXPECT_TRUE(f.host.messages.empty());
    EXPECT_TRUE(f.program.document.modified);
    // The repainted dump shows the bytes as they now stand.
    for (int j = 0; j < static_cast<int>(c.after.size()); ++j)
      EXPECT_EQ(CellText(f, j), FormatCell(f.program.layout(), kHex, c.after[static_cast<std::size_t>(j)])) << j;
  }
}

// Insert puts a 00 at the cursor and shifts the rest right, with the cursor staying on the new
// byte. Delete closes the gap and keeps the cursor offset, except on the last byte: deleting
// offset 9 leaves nine bytes, so the cursor drops to 8.
INSTANTIATE_TEST_SUITE_P(
    Commands, LengthChangeTest,
    ::testing::Values(
        LengthCase{"InsertAt3", Command::InsertByte, "1", 3, {0, 1, 2, 0, 3, 4, 5, 6, 7, 8, 9}, 3, nullptr},
        LengthCase{"InsertFixed",
                   Command::InsertByte,
                   "0",
                   3,
                   {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                   3,
                   "File is FIXED length,\nno insertion allowed!"},
        LengthCase{"DeleteAt3", Command::DeleteByte, "1", 3, {0, 1, 2, 4, 5, 6, 7, 8, 9}, 3, nullptr},
        LengthCase{"DeleteLastByte", Command::DeleteByte, "1", 9, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 8, nullptr},
        LengthCase{"DeleteFixed",
                   Command::DeleteByte,
                   "0",
                   3,
                   {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                   3,
                   "File is FIXED length,\nno deletion allowed!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ByteEntryTest, DeletingTheOnlyByteLeavesTheCursorAtZeroAndAnEmptyDocumentTakesOnlyInsert) {
  ProgramFixture f;
  // Insert mode must be on, because a fixed length would refuse the deletion.
  f.Start({0x41}, kInsertModeOn);
  f.host.Command(Command::DeleteByte);
  EXPECT_TRUE(f.Contents().empty());
  EXPECT_EQ(f.program.view.cursorOffset, 0u);
  EXPECT_EQ(f.program.view.cursorColumn, 0);
  EXPECT_EQ(f.program.view.cursorRow, 0);
  EXPECT_EQ(f.program.view.topLine, 0);

  // No byte is under the cursor: typing, '+', '-' and Delete change nothing.
  f.host.TypeText("ab+-");
  f.host.Command(Command::DeleteByte);
  EXPECT_TRUE(f.Contents().empty());
  // Digits typed with no byte under the cursor are not kept pending, so they cannot leak into a
  // byte inserted later.
  EXPECT_EQ(StatusDigits(f), "[  ]");

  f.host.Command(Command::InsertByte);
  EXPECT_EQ(f.Contents(), Bytes{0x00});
  // Typing replaces the inserted 00 rather than adding a byte, even in insert mode.
  f.host.TypeText("7f");
  EXPECT_EQ(f.Contents(), Bytes{0x7F});
}

TEST(ByteEntryTest, FixedLengthTogglesTheCheckMarkAndTheStatusLine) {
  ProgramFixture f;
  f.Start(Bytes(20, 0), kInsertModeOn);
  EXPECT_EQ(StatusSize(f), "Size:20            ");

  f.host.Command(Command::FixedLength);
  EXPECT_EQ(f.program.document.insertMode, InsertMode::FixedLength);
  EXPECT_TRUE(f.host.MenuChecked(Command::FixedLength));
  EXPECT_EQ(StatusSize(f), "Size:20       FIXED");
  f.host.Command(Command::InsertByte);
  // The size is still 20, so the menu toggle takes effect on the very next command.
  EXPECT_EQ(f.Contents().size(), 20u);

  f.host.Command(Command::FixedLength);
  EXPECT_EQ(f.program.document.insertMode, InsertMode::Inserting);
  EXPECT_FALSE(f.host.MenuChecked(Command::FixedLength));
  EXPECT_EQ(StatusSize(f), "Size:20            ");
}

// With no bytes to repaint in the dump, the status line must still be redrawn after each mode or
// length change.
TEST(ByteEntryTest, ModeAndLengthChangesShowOnTheStatusLineOfAnEmptyDocument) {
  ProgramFixture f;
  f.Start(Bytes{}, kInsertModeOn);
  const int status = f.program.view.visibleLines + 5;
  ASSERT_EQ(f.host.RowText(status, 18, 9), "Mode:Hex ");

  f.host.Command(Command::ToggleEditMode);
  EXPECT_EQ(f.host.RowText(status, 18, 9), "Mode:ASC ");
  f.host.Command(Command::FixedLength);
  EXPECT_EQ(StatusSize(f), "Size:0        FIXED");
  // Both settings are switched back, in the same order, to see that the two fields update
  // independently of each other.
  f.host.Command(Command::ToggleEditMode);
  f.host.Command(Command::FixedLength);
  EXPECT_EQ(f.host.RowText(status, 18, 9), "Mode:Hex ");
  EXPECT_EQ(StatusSize(f), "Size:0             ");
}

}  // namespace
}  // namespace tabulon::testing
