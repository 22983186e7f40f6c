// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/inspector.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "navigation/cursor.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

using FieldTexts = std::array<std::string, kInspectorFieldCount>;

// Checks the texts of the inspector's value fields against the bytes at the cursor. Each test
// starts a program on a few bytes, moves the cursor with Reposition and reads the fields back
// through the host, in the order of their index. The fields must be filled anew on every move,
// whatever they held before.
FieldTexts Fields(const TestHost& host) {
  FieldTexts texts;
  for (int i = 0; i < kInspectorFieldCount; ++i)
    texts[static_cast<std::size_t>(i)] = host.GetFieldText(InspectorFieldId(i));
  return texts;
}

TEST(InspectorTest, ShowsTheEightValuesAtTheCursorInEitherByteOrder) {
  struct Case {
    Bytes bytes;
    std::uint32_t cursor;
    int bytesSwapped;
    FieldTexts expected;  // S8, U8, S16, U16, S32, U32, FP32, FP64
  };
  // With the cursor on the last byte 12, the value is filled up with zeros first and then read in
  // the chosen order. S16 is thus 0x0012, or 18, with the low byte first and 0x1200, or 4608, with
  // the high byte first.
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 6, 7, 8}, 0, 1, {"1", "1", "513", "513", "67305985", "67305985", "1.53999e-036", "5.4476e-270"}},
      {{1, 2, 3, 4, 5, 6, 7, 8},
       0,
       0,
       {"1", "1", "258", "258", "16909060", "16909060", "2.38794e-038", "8.20788e-304"}},
      // 32-bit semantics: no 64-bit sign extension of U32; the missing bytes past the end are zeros.
      {{0xFF, 0xFF, 0xFF, 0xFE},
       0,
       1,
       {"-1", "255", "-1", "65535", "-16777217", "4278190079", "-1.70141e+038", "2.11371e-314"}},
      {{0, 0, 0x80, 0x3F, 0, 0, 0xF0, 0x3F}, 0, 1, {"0", "0", "0", "0", "1065353216", "1065353216", "1", "1"}},
      {{0x18, 0x2D, 0x44, 0x54, 0xFB, 0x21, 0x09, 0x40},
       0,
       1,
       {"24", "24", "11544", "11544", "1413754136", "1413754136", "3.37028e+012", "3.14159"}},
      {{0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18},
       0,
       0,
       {"64", "64", "16393", "16393", "1074340347", "1074340347", "2.1427", "3.14159"}},
      // The cursor on the last byte 12.
      {{0xAA, 0x12}, 1, 1, {"18", "18", "18", "18", "18", "18", "2.52234e-044", "8.89318e-323"}},
      {{0xAA, 0x12}, 1, 0, {"18", "18", "4608", "4608", "301989888", "301989888", "4.03897e-028", "5.5329e-222"}},
  };
  for (const Case& c : cases) {
    // A fresh program for each case, because the byte order comes from the settings text handed
    // over at the start.
    ProgramFixture run;
    run.Start(c.bytes, SettingsText({{"Byte Swapped", std::to_string(c.bytesSwapped)}}));
    Reposition(run.program, Move::To, c.cursor);
    EXPECT_EQ(Fields(run.host), c.expected) << "swapped " << c.bytesSwapped << " cursor " << c.cursor;
  }
}

TEST(InspectorTest, FieldsFollowTheCursorAndDropUncommittedText) {
  ProgramFixture run;
  run.Start({0x80, 0x7F, 0x00});
  EXPECT_EQ(run.host.GetFieldText(InspectorFieldId(0)), "-128");
  // Text is put into the S16 field without being committed. After the move the field shows 7F 00
  // read low byte first, which is 127, and the document stays unmodified, so the typed number was
  // not stored on the way.
  run.host.SetFieldText(InspectorFieldId(2), "12345");
  Reposition(run.program, Move::Right);
  EXPECT_EQ(run.host.GetFieldText(InspectorFieldId(0)), "127");
  EXPECT_EQ(run.host.GetFieldText(InspectorFieldId(2)), "127");
  EXPECT_EQ(run.program.document.modified, false);
}

}  // namespace
}  // namespace tabulon::testing
