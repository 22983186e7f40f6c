// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/base_layout.h"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

// Checks how a line of the dump is laid out in each of the four bases, starting from the bytes per
// line given for hex, octal, binary and decimal. The widths built first fix the columns of digits
// and characters, and ByteAtColumn has to lead back from those columns to the byte. Line counts
// and the texts of single cells are checked on the same layouts.
TEST(BaseLayout, DefaultWidthsGiveTheDerivedColumns) {
  BaseLayouts l = BuildBaseLayout(16, 12, 4, 10);
  // Hex needs 32 digits and one gap, so 33 columns. Its last column is 11 + 33 + 3 + 17 - 1 = 63.
  // Binary and decimal would end at 55 and are raised to 63; octal ends at 66 because its offsets
  // take nine digits.
  const int digits[] = {33, 38, 35, 31}, ascii[] = {17, 14, 7, 11}, line[] = {63, 66, 63, 63};
  for (int b = 0; b < 4; ++b) {
    EXPECT_EQ(l[b].digitsWidth, digits[b]) << b;
    EXPECT_EQ(l[b].asciiWidth, ascii[b]) << b;
    EXPECT_EQ(l[b].lineWidth, line[b]) << b;
  }
  EXPECT_EQ(l[kOctal].offsetWidth, 9);
  EXPECT_STREQ(l[kOctal].radixName, "Oct");
  EXPECT_STREQ(l[kBinary].radixName, "Hex");
  EXPECT_STREQ(l[kDecimal].baseName, "Dec");
}

TEST(BaseLayout, NarrowHexLineIsRaisedToTheMinimumWidth) {
  BaseLayouts built = BuildBaseLayout(8, 12, 4, 10);
  BaseLayouts set = BuildBaseLayout(16, 12, 4, 10);
  SetBytesPerLine(set, kHex, 8);
  // Building with 8 bytes and changing to 8 later must give the same layout. Eight bytes have no
  // gap in the middle, hence 16 and 8; the line would end at 37 without the minimum.
  for (const BaseLayouts* l : {&built, &set}) {
    EXPECT_EQ((*l)[kHex].digitsWidth, 16);
    EXPECT_EQ((*l)[kHex].asciiWidth, 8);
    EXPECT_EQ((*l)[kHex].lineWidth, 63);
  }
  EXPECT_EQ(set[kOctal].bytesPerLine, 12);
}

TEST(BaseLayout, ColumnsOfHexAndBinaryLines) {
  BaseLayouts l = BuildBaseLayout(16, 12, 4, 10);
  EXPECT_EQ(DigitColumn(l[kHex], 0), 11);
  EXPECT_EQ(DigitColumn(l[kHex], 7), 25);
  // Byte 8 starts after the middle gap: 11 + 8 * 2 + 1 = 28. The characters follow the same rule,
  // 47 + 8 + 1 = 56.
  EXPECT_EQ(DigitColumn(l[kHex], 8), 28);
  EXPECT_EQ(DigitColumn(l[kHex], 15), 42);
  EXPECT_EQ(AsciiColumn(l[kHex], 0), 47);
  EXPECT_EQ(AsciiColumn(l[kHex], 7), 54);
  EXPECT_EQ(AsciiColumn(l[kHex], 8), 56);
  EXPECT_EQ(AsciiColumn(l[kHex], 15), 63);
  // A binary cell is eight digits and a blank, so cells lie nine columns apart, while their
  // characters lie two apart.
  const int cells[] = {11, 20, 29, 38}, chars[] = {49, 51, 53, 55};
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(DigitColumn(l[kBinary], j), cells[j]);
    EXPECT_EQ(AsciiColumn(l[kBinary], j), chars[j]);
  }
}

TEST(BaseLayout, ByteAtColumnInvertsTheLayoutAndIgnoresGaps) {
  BaseLayouts l = BuildBaseLayout(16, 12, 4, 10);
  const std::pair<int, std::optional<int>> cases[] = {
      {0, std::nullopt},
      {7, std::nullopt},
      {10, std::nullopt},
      {11, 0},
      {12, 0},
      {13, 1},
      {26, 7},
      {27, std::nullopt},
      {28, 8},
      {43, 15},
      {44, std::nullopt},
      {46, std::nullopt},
      {47, 0},
      {54, 7},
      {55, std::nullopt},
      {56, 8},
      {63, 15},
      {64, std::nullopt},
  };
  for (const auto& [column, byte] : cases) EXPECT_EQ(ByteAtColumn(l[kHex], column), byte) << column;
  for (int j = 0; j < 16; ++j) {
    EXPECT_EQ(ByteAtColumn(l[kHex], DigitColumn(l[kHex], j)), j);
    EXPECT_EQ(ByteAtColumn(l[kHex], AsciiColumn(l[kHex], j)), j);
  }
  for (int b = 1; b < 4; ++b)
    for (int j = 0; j < l[b].bytesPerLine; ++j) {
      // The last digit of a cell is tested here, so every base must map the whole width of a cell
      // to its byte and not just the first column.
      EXPECT_EQ(ByteAtColumn(l[b], DigitColumn(l[b], j) + l[b].digitsPerByte - 1), j) << b;
      EXPECT_EQ(ByteAtColumn(l[b], AsciiColumn(l[b], j)), j) << b;
    }
}

TEST(BaseLayout, LineCountRoundsUp) {
  BaseLayouts l = BuildBaseLayout(16, 12, 4, 10);
  const std::pair<std::uint32_t, std::uint32_t> hex[] = {{0, 0}, {1, 1}, {16, 1}, {17, 2}, {32, 2}, {33, 3}};
  for (auto [size, lines] : hex) EXPECT_EQ(LineCount(size, l[kHex]), lines) << size;
  EXPECT_EQ(LineCount(1024, l[kDecimal]), 103u);
}

TEST(BaseLayout, BinaryTexts) {
  EXPECT_EQ(ByteToBinaryText(0xA5), "10100101");
  EXPECT_EQ(ByteToBinaryText(0), "00000000");
  EXPECT_EQ(BinaryTextToByte("10100101"), 0xA5);
  // A character other than 1 counts as a zero bit but keeps its place, so a partly typed cell has
  // its digits at the high end: a single 1 followed by blanks is 0x80.
  EXPECT_EQ(BinaryTextToByte("1010010x"), 0xA4);
  EXPECT_EQ(BinaryTextToByte("1       "), 0x80);
}

TEST(BaseLayout, CellTextsOfEachBase) {
  BaseLayouts l = BuildBaseLayout(16, 12, 4, 10);
  EXPECT_EQ(FormatCell(l[kHex], kHex, 10), "0a");
  EXPECT_EQ(FormatCell(l[kOctal], kOctal, 10), "012");
  EXPECT_EQ(FormatCell(l[kBinary], kBinary, 10), "00001010");
  EXPECT_EQ(FormatCell(l[kDecimal], kDecimal, 10), "010");
  PendingDigits p;
  p.count = 2;
  // Resetting clears the count and fills the text with blanks to the cell width of the given base,
  // eight for binary.
  ResetPendingDigits(p, l[kBinary]);
  EXPECT_EQ(p.count, 0);
  EXPECT_STREQ(p.text, "        ");
}

}  // namespace
}  // namespace tabulon
