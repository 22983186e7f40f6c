// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/block.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "navigation/cursor.h"
#include "resources/dialog_ids.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

// The tests compare these refusal texts whole, so the line breaks inside them count as much as the
// words.
constexpr const char* kFillRange = "Block Fill range exceeds\nthe size of the file.";
// A count of zero gets this same text, as the CountZero row expects.
constexpr const char* kFillCount =
    "Block Fill Count is negative or was\nspecified as an offset less than the\nstarting offset.";
constexpr const char* kDeleteRange = "Block Delete range exceeds\nthe size of the file.";

// One row of the fill table. The strings are typed into the dialog as they stand, and a null
// message marks a fill that must succeed. Only then is the expected content compared, so a refused
// row leaves it empty.
struct FillCase {
  const char* name;
  int format;  // the format button clicked
  const char* text;
  const char* offset;  // hexadecimal, as the offset's radix button reads it
  const char* count;   // decimal, or "@" and an end offset
  const char* swapped;
  Bytes after;          // of 16 bytes of 5A, or empty when refused
  const char* message;  // the refusal, or nullptr
};

// GoogleTest finds this overload through the namespace of FillCase, so it has to stay beside the
// type. A failure then names the row instead of dumping the raw bytes of the struct.
void PrintTo(const FillCase& c, std::ostream* os) {
  *os << c.name;
}

class BlockFillTest : public ::testing::TestWithParam<FillCase> {};

// Each row runs the whole command through a scripted dialog, and the script is registered before
// the command that opens it. A refusal has to leave the dialog open, the bytes as they were and
// the document unmodified.
TEST_P(BlockFillTest, FillsWholePatternsOrRefusesAndStaysOpen) {
  const FillCase& c = GetParam();
  ProgramFixture f;
  const Bytes before(16, 0x5A);
  f.Start(before, SettingsText({{"Byte Swapped", c.swapped}}));  // FIXED length: filling keeps the length
  bool endedByOk = false;
  f.host.ExpectDialog("BlockFill", [&](ScriptedDialog& d) {
    d.Click(c.format);
    d.Type(ids::block_fill::kText, c.text);
    d.Type(ids::range::kOffset, c.offset);
    d.Type(ids::range::kCount, c.count);
    d.Ok();
    // Taken before the Cancel below, which would end the dialog as well and hide whether OK had
    // been accepted.
    endedByOk = d.Ended();
    // A refused dialog is still open here and has to be closed for the command to return.
    if (!d.Ended()) d.Cancel();
  });
  f.host.Command(Command::BlockFill);

  if (c.message) {
    EXPECT_FALSE(endedByOk);
    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_EQ(f.host.messages[0].text, c.message);
    EXPECT_EQ(f.host.messages[0].caption, "Tabulon Block Fill");
    EXPECT_EQ(f.host.messages[0].style.icon, MessageIcon::Warning);
    EXPECT_EQ(f.Contents(), before);
    EXPECT_FALSE(f.program.document.modified);
  } else {
    EXPECT_TRUE(endedByOk);
    EXPECT_TRUE(f.host.messages.empty());
    EXPECT_EQ(f.Contents(), c.after);
    EXPECT_TRUE(f.program.document.modified);
  }
}

// Overlays part on a copy, so the shared k5A passed in stays as it is. The copy does not grow the
// buffer: at plus the size of part must not exceed the size of bytes.
Bytes With(Bytes bytes, std::size_t at, const Bytes& part) {
  std::copy(part.begin(), part.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  return bytes;
}

// Has to match the 16 bytes that the test body loads, since the expected contents are built from
// it.
const Bytes k5A(16, 0x5A);

// Swapped "1" puts the low byte first, so S16 1 is 01 00. "@9" from offset 0 spans ten bytes,
// which hold two whole S32 values, so eight bytes change. Digits "12 3" become 1230, the bytes 12
// 30. The limits are tried from both sides: FP64 at 8 ends exactly at 16, while S32 at hexadecimal
// d would end at 17 and four S16 at a would end at 18. "@5" from 8 must be refused for wide items
// too, where a division rounding toward zero would turn the negative length into 0.
INSTANTIATE_TEST_SUITE_P(
    Patterns, BlockFillTest,
    ::testing::Values(
        FillCase{"S16OneThreeTimes", ids::format::kS16, "1", "0", "3", "1", With(k5A, 0, {1, 0, 1, 0, 1, 0}), nullptr},
        FillCase{"S16OneBigEndian", ids::format::kS16, "1", "0", "2", "0", With(k5A, 0, {0, 1, 0, 1}), nullptr},
        FillCase{"AsciiAbAtTen", ids::format::kText, "ab", "a", "3", "1", With(k5A, 10, {'a', 'b', 'a', 'b', 'a', 'b'}),
                 nullptr},
        FillCase{"S32MinusOneToEndOffset9", ids::format::kS32, "-1", "0", "@9", "1", With(k5A, 0, Bytes(8, 0xFF)),
                 nullptr},
        FillCase{"HexDigits", ids::format::kDigits, "12 3", "4", "2", "1", With(k5A, 4, {0x12, 0x30, 0x12, 0x30}),
                 nullptr},
        FillCase{"FP64UpToTheLastByte", ids::format::kFP64, "1", "8", "1", "1",
                 With(k5A, 8, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}), nullptr},
        FillCase{"OneBytePastTheEnd", ids::format::kS32, "7", "d", "1", "1", {}, kFillRange},
        FillCase{"LastRepetitionPastTheEnd", ids::format::kS16, "7", "a", "4", "1", {}, kFillRange},
        FillCase{"OffsetAtTheSize", ids::format::kS8, "7", "10", "1", "1", {}, kFillRange},
        FillCase{"EndBeforeOffsetOneByte", ids::format::kS8, "7", "8", "@5", "1", {}, kFillCount},
        FillCase{"EndBeforeOffsetEightBytes", ids::format::kFP64, "7", "8", "@5", "1", {}, kFillCount},
        FillCase{"CountZero", ids::format::kU8, "7", "4", "0", "1", {}, kFillCount},
        FillCase{"EmptyText", ids::format::kText, "", "0", "1", "1", {}, "Block Fill text is empty."},
        FillCase{"DigitsWithoutDigits", ids::format::kDigits, "   ", "0", "1", "1", {}, "Block Fill text is empty."}),
    [](const auto& info) { return std::string(info.param.name); });

// The dialog is opened twice in one program, because the second opening shows what the first one
// stored.
TEST(BlockFillDialogTest, RemembersItsChoicesAndNamesTheDigitsButtonAfterTheBase) {
  ProgramFixture f;
  f.Start(Bytes(16, 0), SettingsText({{"Base", "1"}}));  // Octal
  f.host.ExpectDialog("BlockFill", [&](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(ids::format::kDigits), "Oct");
    EXPECT_TRUE(d.Checked(ids::format::kS8));
    d.Click(ids::format::kDigits);
    d.Type(ids::block_fill::kText, "1 2");
    d.Type(ids::range::kCount, "1");
    d.Ok();
  });
  f.host.Command(Command::BlockFill);
  // "1 2" is closed up to "12" and filled to the three octal digits of a byte: 120 octal is 80, or
  // 0x50.
  EXPECT_EQ(f.Contents()[0], 0x50);  // "120" in octal
  EXPECT_EQ(f.Contents()[1], 0x00);

  f.host.ExpectDialog("BlockFill", [&](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(ids::block_fill::kText), "120");  // blanks removed, zeros appended
    EXPECT_TRUE(d.Checked(ids::format::kDigits));
    d.Cancel();
  });
  f.host.Command(Command::BlockFill);
}

// The count must survive although OK was refused and the dialog was then cancelled.
TEST(BlockFillDialogTest, AnEmptyPatternIsRefusedButTheTypedCountIsRemembered) {
  ProgramFixture f;
  f.Start(Bytes(16, 0));
  f.host.ExpectDialog("BlockFill", [&](ScriptedDialog& d) {
    d.Click(ids::format::kText);  // ASCII, with no text
    d.Type(ids::range::kCount, "7");
    d.Ok();
    EXPECT_FALSE(d.Ended());
    d.Cancel();
  });
  f.host.Command(Command::BlockFill);
  ASSERT_EQ(f.host.messages.size(), 1u);
  EXPECT_EQ(f.host.messages[0].text, "Block Fill text is empty.");
  f.host.ExpectDialog("BlockFill", [&](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(ids::range::kCount), "7");
    d.Cancel();
  });
  f.host.Command(Command::BlockFill);
  // Neither opening may have filled anything.
  EXPECT_EQ(f.Contents(), Bytes(16, 0));
}

TEST(BlockFillDialogTest, PutsTheCursorLineAtTheTopAfterwardsEvenOnCancel) {
  ProgramFixture f;
  f.Start(Bytes(4096, 0));
  for (int i = 0; i < 3; ++i) Reposition(f.program, Move::Down);
  f.host.Pump();
  // Without this starting point the final check could pass with no scrolling by the command.
  ASSERT_EQ(f.program.view.topLine, 0);
  f.host.ExpectDialog("BlockFill", [](ScriptedDialog& d) { d.Cancel(); });
  f.host.Command(Command::BlockFill);
  // Three lines down at 16 bytes a line is offset 48. The cursor itself must not move; only the
  // view does.
  EXPECT_EQ(f.program.view.cursorOffset, 48u);
  EXPECT_EQ(f.program.view.topLine, 3);
}

// No dialog script is registered, as the refusal has to come before any dialog opens. The message
// carries the plain program caption, unlike refusals made inside the dialog.
TEST(BlockDeleteTest, FixedLengthRefusesWithoutTheDialog) {
  ProgramFixture f;
  f.Start(Bytes(8, 1));
  f.host.Command(Command::BlockDelete);
  EXPECT_TRUE(f.host.dialogsRun.empty());
  EXPECT_EQ(f.host.beeps, std::vector<BeepKind>{BeepKind::Warning});
  ASSERT_EQ(f.host.messages.size(), 1u);
  EXPECT_EQ(f.host.messages[0].text, "File is FIXED length,\nno deletion allowed!");
  EXPECT_EQ(f.host.messages[0].caption, "Tabulon");
  EXPECT_EQ(f.Contents(), Bytes(8, 1));
}

// Each byte holds its own offset, modulo 256, so a deletion at the wrong place shows in the
// contents and not just in the length.
Bytes Counting(std::size_t n) {
  Bytes bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

// Offset 22 plus 10 bytes reaches exactly the end at 32, the largest count allowed there. What
// remains is 0 to 21, so the cursor and the selection's end move from 31 to 21, while the start at
// 5 still exists and stays.
TEST(BlockDeleteTest, DeletingTheLastBytesBringsCursorAndSelectionToTheNewEnd) {
  ProgramFixture f;
  f.Start(Counting(32), kInsertModeOn);
  Reposition(f.program, Move::To, 31);
  f.program.selection = {5, 31};
  f.host.ExpectDialog("BlockDelete", [](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(ids::range::kOffset), "5");  // the selection's start and length
    // Selection ends are inclusive: 31 - 5 + 1 = 27.
    EXPECT_EQ(d.Text(ids::range::kCount), "27");
    d.Type(ids::range::kOffset, "16");  // hexadecimal: 22
    d.Type(ids::range::kCount, "10");
    d.Ok();
  });
  f.host.Command(Command::BlockDelete);
  EXPECT_EQ(f.Contents(), Counting(22));
  EXPECT_TRUE(f.program.document.modified);
  EXPECT_EQ(f.program.view.cursorOffset, 21u);
  EXPECT_EQ(f.program.selection.start, 5u);
  EXPECT_EQ(f.program.selection.end, 21u);
}

// Offset 22 plus 11 bytes is 33, one more than the file holds. Together with the test above this
// fixes the limit to the byte.
TEST(BlockDeleteTest, RangeBeyondTheEndIsRefusedAndTheDialogStaysOpen) {
  ProgramFixture f;
  f.Start(Counting(32), kInsertModeOn);
  f.host.ExpectDialog("BlockDelete", [](ScriptedDialog& d) {
    d.Type(ids::range::kOffset, "16");
    d.Type(ids::range::kCount, "11");
    d.Ok();
    EXPECT_FALSE(d.Ended());
    d.Cancel();
  });
  f.host.Command(Command::BlockDelete);
  ASSERT_EQ(f.host.messages.size(), 1u);
  EXPECT_EQ(f.host.messages[0].text, kDeleteRange);
  EXPECT_EQ(f.host.messages[0].caption, "Tabulon Block Delete");
  EXPECT_EQ(f.Contents(), Counting(32));
}

// OK is pressed without typing, so the range comes from the selection 0 to 19, all 20 bytes. An
// empty document has no last byte to move to, and with unsigned offsets size minus one would wrap,
// so zero must be handled apart.
TEST(BlockDeleteTest, DeletingEverythingLeavesCursorAndSelectionAtZero) {
  ProgramFixture f;
  f.Start(Counting(20), kInsertModeOn);
  Reposition(f.program, Move::To, 19);
  f.program.selection = {0, 19};
  f.host.ExpectDialog("BlockDelete", [](ScriptedDialog& d) { d.Ok(); });
  f.host.Command(Command::BlockDelete);
  EXPECT_TRUE(f.Contents().empty());
  EXPECT_EQ(f.program.view.cursorOffset, 0u);
  EXPECT_EQ(f.program.view.topLine, 0);
  EXPECT_EQ(f.program.selection.start, 0u);
  EXPECT_EQ(f.program.selection.end, 0u);
}

// The selection runs from start to end inclusive, and the message holds all three sums as decimal
// text.
struct ChecksumCase {
  const char* name;
  Bytes bytes;
  std::uint32_t start, end;
  const char* message;
};

void PrintTo(const ChecksumCase& c, std::ostream* os) {
  *os << c.name;
}

class ChecksumTest : public ::testing::TestWithParam<ChecksumCase> {};

// The command only reads: contents and the modified flag are checked along with the sums.
TEST_P(ChecksumTest, ShowsTheThreeSums) {
  const ChecksumCase& c = GetParam();
  ProgramFixture f;
  f.Start(c.bytes);
  f.program.selection = {c.start, c.end};
  f.host.Command(Command::Checksum);
  ASSERT_EQ(f.host.messages.size(), 1u);
  EXPECT_EQ(f.host.messages[0].text, c.message);
  EXPECT_EQ(f.host.messages[0].caption, "Tabulon Checksum");
  EXPECT_EQ(f.host.messages[0].style.icon, MessageIcon::None);
  EXPECT_EQ(f.Contents(), c.bytes);
  EXPECT_FALSE(f.program.document.modified);
}

const Bytes k1To8{1, 2, 3, 4, 5, 6, 7, 8};

// Words start inside the selection but may read beyond it, low byte first, with zeros after the
// end of the file. For 0 to 4 the 32 bit sum adds 0x04030201 and 0x08070605, giving 201984006, and
// the 16 bit sum is 513 + 1027 + 1541 = 3081. At offset 5 the bytes 6, 7, 8 and a zero make
// 0x00080706, or 526086. Each sum wraps at its own width: eight times 255 is 2040, which leaves
// 248 in 8 bits.
INSTANTIATE_TEST_SUITE_P(
    Selections, ChecksumTest,
    ::testing::Values(
        ChecksumCase{"WordsReachPastTheSelection", k1To8, 0, 4,
                     "32 bit Checksum = 201984006\n16 bit Checksum = 3081\n 8 bit Checksum = 15\n"},
        ChecksumCase{"OneByte", k1To8, 5, 5, "32 bit Checksum = 526086\n16 bit Checksum = 1798\n 8 bit Checksum = 6\n"},
        ChecksumCase{"PastTheEndCountsZero", k1To8, 6, 7,
                     "32 bit Checksum = 2055\n16 bit Checksum = 2055\n 8 bit Checksum = 15\n"},
        ChecksumCase{"EndBeforeStart", k1To8, 5, 2, "32 bit Checksum = 0\n16 bit Checksum = 0\n 8 bit Checksum = 0\n"},
        ChecksumCase{"SumsWrap", Bytes(8, 0xFF), 0, 7,
                     "32 bit Checksum = 4294967294\n16 bit Checksum = 65532\n 8 bit Checksum = 248\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct NotCase {
  const char* name;
  std::uint32_t start, end;
  Bytes after;  // of 00 FF 0F
};

void PrintTo(const NotCase& c, std::ostream* os) {
  *os << c.name;
}

class BooleanNotTest : public ::testing::TestWithParam<NotCase> {};

// Inversion works in place on an inclusive range, so a selection with equal ends still changes one
// byte.
TEST_P(BooleanNotTest, InvertsTheSelectedBytes) {
  const NotCase& c = GetParam();
  ProgramFixture f;
  f.Start({0x00, 0xFF, 0x0F});  // FIXED length: the length does not change
  f.program.selection = {c.start, c.end};
  f.host.Command(Command::BooleanNot);
  EXPECT_EQ(f.Contents(), c.after);
  // An end before the start selects nothing, and such a command must not mark the document as
  // modified.
  EXPECT_EQ(f.program.document.modified, c.after != (Bytes{0x00, 0xFF, 0x0F}));
}

INSTANTIATE_TEST_SUITE_P(Selections, BooleanNotTest,
                         ::testing::Values(NotCase{"All", 0, 2, {0xFF, 0x00, 0xF0}},
                                           NotCase{"OneByte", 1, 1, {0x00, 0x00, 0x0F}},
                                           NotCase{"EndBeforeStart", 2, 1, {0x00, 0xFF, 0x0F}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tabulon::testing
