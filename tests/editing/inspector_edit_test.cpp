// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/inspector_edit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "navigation/cursor.h"
#include "support/fixture.h"
#include "view/inspector.h"

namespace tabulon::testing {
namespace {

// Tests for editing a value in the inspector: a field gets the focus and new text, and a command
// then commits or abandons it. Enter parses the text and writes the bytes at the cursor, while Tab
// and Escape leave the document alone and let the field show the stored value again. Each test
// drives a fresh ProgramFixture through its host and then checks bytes, focus, field text or the
// modified flag. The order matters: document, cursor, focus, text, command.
constexpr Focus kDump{Focus::Dump, 0};

// Tests count fields from 0, but the focus carries the control id, for example 300 for index 0,
// 308 for index 2 and 328 for index 7.
Focus FieldFocus(int index) {
  return Focus{Focus::Field, InspectorFieldId(index)};
}

// Copies the double in the host's own byte order, so comparisons with document bytes hold only
// where that matches the order the inspector uses.
Bytes DoubleBytes(double value) {
  Bytes bytes(8);
  std::memcpy(bytes.data(), &value, 8);
  return bytes;
}

struct CommitCase {
  const char* name;
  int field;  // 0 S8 .. 7 FP64
  const char* text;
  // In the cases below "1" stores the low byte first and "0" the high byte first.
  const char* swapped;  // the "Byte Swapped" setting
  Bytes before;
  std::uint32_t cursor;
  // Same length as `before`: a commit overwrites and never grows the document.
  Bytes after;
  bool modified;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of a raw dump of the struct.
void PrintTo(const CommitCase& c, std::ostream* os) {
  *os << c.name;
}

class CommitTest : public ::testing::TestWithParam<CommitCase> {};

// The user tabs into a field, types over its text and presses Enter.
TEST_P(CommitTest, WritesTheTypedValueAtTheCursor) {
  const CommitCase& c = GetParam();
  ProgramFixture f;
  f.Start(c.before, SettingsText({{"Byte Swapped", c.swapped}}));
  Reposition(f.program, Move::To, c.cursor);
  f.host.Pump();
  f.host.focus = FieldFocus(c.field);
  f.host.SetFieldText(InspectorFieldId(c.field), c.text);
  f.host.Command(Command::Enter);

  EXPECT_EQ(f.Contents(), c.after);
  EXPECT_EQ(f.program.document.modified, c.modified);
  // Focus returns to the dump even when the text held no number and nothing was written.
  EXPECT_EQ(f.host.focus, kDump);
  EXPECT_TRUE(f.host.messages.empty());
}

// Values wider than the room left lose their tail: 1.0 is 3F F0 00 ... high byte first, so two
// free bytes receive 3F F0. 4294967297 is 2^32 + 1 and wraps to 1. 513 is 0x0201, already stored
// as 01 02, so the document stays unmodified.
INSTANTIATE_TEST_SUITE_P(
    Fields, CommitTest,
    ::testing::Values(
        CommitCase{"S16MinusTwoLittleEndian", 2, "-2", "1", {0, 0, 0, 0}, 0, {0xFE, 0xFF, 0, 0}, true},
        CommitCase{"S16MinusTwoBigEndian", 2, "-2", "0", {0, 0, 0, 0}, 0, {0xFF, 0xFE, 0, 0}, true},
        CommitCase{"U8Only200", 1, "200", "1", {0, 0, 0, 0}, 0, {0xC8, 0, 0, 0}, true},
        CommitCase{"U8MinusOne", 1, "-1", "1", {0, 0, 0, 0}, 1, {0, 0xFF, 0, 0}, true},
        CommitCase{"FP32OneLittleEndian", 6, "1", "1", {0, 0, 0, 0, 9}, 0, {0x00, 0x00, 0x80, 0x3F, 9}, true},
        CommitCase{"FP32OneBigEndian", 6, "1", "0", {0, 0, 0, 0, 9}, 0, {0x3F, 0x80, 0x00, 0x00, 9}, true},
        // Just above the midpoint between 1 and the next single: read straight to the nearest single,
        // not rounded twice by way of a double (which would land on 1).
        CommitCase{"FP32RoundsOnceToTheNearestSingle",
                   6,
                   "1.0000000596046447753906250001",
                   "1",
                   {0, 0, 0, 0},
                   0,
                   {0x01, 0x00, 0x80, 0x3F},
                   true},
        CommitCase{"FP64CutAtTheEnd", 7, "1", "1", {9, 9, 0xAA, 0xAA, 0xAA}, 2, {9, 9, 0, 0, 0}, true},
        CommitCase{"FP64BigEndianCutAtTheEnd", 7, "1", "0", {9, 0xAA, 0xAA}, 1, {9, 0x3F, 0xF0}, true},
        CommitCase{"S32BlanksAndTrailingText", 4, "  12abc", "1", {1, 2, 3, 4}, 0, {12, 0, 0, 0}, true},
        CommitCase{"U32Wraps", 5, "4294967297", "1", {0, 0, 0, 0}, 0, {1, 0, 0, 0}, true},
        CommitCase{"TextWithoutNumber", 4, "abc", "1", {1, 2, 3, 4}, 0, {1, 2, 3, 4}, false},
        CommitCase{"FP64WithoutNumber", 7, "x1", "1", {1, 2, 3, 4}, 0, {1, 2, 3, 4}, false},
        CommitCase{"ValueAlreadyThere", 3, "513", "1", {1, 2, 3, 4}, 0, {1, 2, 3, 4}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InspectorEditTest, OutOfRangeNumberIsCutAndTheFieldShowsWhatWasStored) {
  ProgramFixture f;
  f.Start({0, 0, 0, 0});
  f.host.focus = FieldFocus(0);
  f.host.SetFieldText(300, "300");
  f.host.Command(Command::Enter);
  // 300 is 0x12C; only the low byte 0x2C, decimal 44, fits the one-byte field.
  EXPECT_EQ(f.Contents(), (Bytes{0x2C, 0, 0, 0}));
  EXPECT_EQ(f.host.GetFieldText(300), "44");
}

TEST(InspectorEditTest, PiAsShownIsStoredAsTyped) {
  ProgramFixture f;
  f.Start(DoubleBytes(3.14159265358979));
  // The field shows six significant digits, so committing the untouched text replaces the more
  // precise stored value.
  EXPECT_EQ(f.host.GetFieldText(328), "3.14159");
  f.host.focus = FieldFocus(7);
  f.host.Command(Command::Enter);  // Enter on the text as shown
  EXPECT_EQ(f.Contents(), DoubleBytes(3.14159));
  EXPECT_TRUE(f.program.document.modified);
}

TEST(InspectorEditTest, EnterInTheDumpChangesNothing) {
  ProgramFixture f;
  f.Start({1, 2, 3, 4});
  // Focus is still on the dump, so Enter must not pick up this text.
  f.host.SetFieldText(300, "99");  // a field text that is not being edited
  f.host.Command(Command::Enter);
  EXPECT_EQ(f.Contents(), (Bytes{1, 2, 3, 4}));
  EXPECT_FALSE(f.program.document.modified);
  EXPECT_EQ(f.host.focus, kDump);
}

TEST(InspectorEditTest, TabCyclesThroughTheFieldsAndBackToTheDump) {
  ProgramFixture f;
  f.Start({0x5A, 0, 0, 0});
  for (int i = 0; i < kInspectorFieldCount; ++i) {
    f.host.Command(Command::Tab);
    EXPECT_EQ(f.host.focus, FieldFocus(i));
  }
  f.host.Command(Command::Tab);
  EXPECT_EQ(f.host.focus, kDump);

  // Typed text that was not committed gives way to the value again.
  f.host.focus = FieldFocus(0);
  f.host.SetFieldText(300, "12");
  f.host.Command(Command::Tab);
  // 90 is the stored 0x5A, not the typed 12.
  EXPECT_EQ(f.host.GetFieldText(300), "90");
  EXPECT_EQ(f.host.focus, FieldFocus(1));
  EXPECT_EQ(f.Contents(), (Bytes{0x5A, 0, 0, 0}));

  // With the focus outside both dump and fields, Tab must not pull it into the cycle.
  f.host.focus = Focus{Focus::Other, 0};
  f.host.Command(Command::Tab);
  EXPECT_EQ(f.host.focus, (Focus{Focus::Other, 0}));
}

TEST(InspectorEditTest, EscapeAbandonsTheEdit) {
  ProgramFixture f;
  f.Start({0x01, 0x02});
  f.host.focus = FieldFocus(2);
  f.host.SetFieldText(308, "7");
  f.host.Command(Command::Escape);
  EXPECT_EQ(f.host.focus, kDump);
  // Bytes 01 02 read low byte first give 0x0201, which is 513.
  EXPECT_EQ(f.host.GetFieldText(308), "513");
  EXPECT_EQ(f.Contents(), (Bytes{0x01, 0x02}));
  EXPECT_FALSE(f.program.document.modified);
}

}  // namespace
}  // namespace tabulon::testing
