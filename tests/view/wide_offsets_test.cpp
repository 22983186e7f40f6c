// SPDX-License-Identifier: GPL-3.0-or-later
// Offsets past 32 bits: the offset column as wide as the last offset needs in every base and
// numbering, and the status line fitted to its window, for documents of 4 GiB, 1 TiB and 2^64 - 1 bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/layout_state.h"
#include "view/base_layout.h"
#include "view/paint.h"

namespace tabulon {
namespace {

constexpr Offset kGiB4 = Offset{1} << 32;
constexpr Offset kTiB = Offset{1} << 40;
constexpr Offset kLargest = ~Offset{0};

enum Numbering { kOwn, kDecimalOffsets, kLineNumbers };

TEST(WideOffsets, TheColumnTakesTheDigitsOfTheLastOffsetInEveryBase) {
  const struct {
    const char* name;
    int base;
    Offset size;
    Numbering numbering;
    int width;          // the offset column, in characters
    const char* first;  // the first line's offset text
    const char* last;   // the last line's
    int lineWidth;
  } cases[] = {
      // Up to 4 GiB every offset fits 32 bits: the base's own column, as the formats write it.
      {"Hex4GiB", kHex, kGiB4, kOwn, 8, "00000000", "fffffff0", 63},
      {"Octal4GiB", kOctal, kGiB4, kOwn, 9, "000000000", "37777777774", 66},
      {"HexPast4GiB", kHex, kGiB4 + 1, kOwn, 9, "000000000", "100000000", 64},
      {"Hex1TiB", kHex, kTiB, kOwn, 10, "0000000000", "fffffffff0", 65},
      {"HexLargest", kHex, kLargest, kOwn, 16, "0000000000000000", "fffffffffffffff0", 71},
      {"OctalPast4GiB", kOctal, kGiB4 + 1, kOwn, 11, "00000000000", "37777777774", 68},
      {"OctalLargest", kOctal, kLargest, kOwn, 22, "0000000000000000000000", "1777777777777777777774", 79},
      {"Binary1TiB", kBinary, kTiB, kOwn, 10, "0000000000", "fffffffffc", 63},
      {"Decimal1TiB", kDecimal, kTiB, kOwn, 10, "0000000000", "fffffffffa", 63},
      {"DecimalOffsetsPast4GiB", kHex, kGiB4 + 1, kDecimalOffsets, 10, "0000000000", "4294967296", 65},
      {"DecimalOffsetsLargest", kHex, kLargest, kDecimalOffsets, 20, "00000000000000000000", "18446744073709551600",
       75},
      {"OctalDecimalOffsetsPast4GiB", kOctal, kGiB4 + 1, kDecimalOffsets, 10, "0000000000", "4294967292", 67},
      {"LineNumbers1TiB", kHex, kTiB, kLineNumbers, 11, "00000000000", "68719476735", 66},
      {"LineNumbersPast4GiB", kHex, kGiB4 + 1, kLineNumbers, 9, "000000000", "268435456", 64},
  };
  const BaseLayouts layouts = BuildBaseLayout(16, 12, 4, 10);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BaseLayout l = FitOffsetColumn(layouts[static_cast<std::size_t>(c.base)], c.size,
                                         c.numbering == kDecimalOffsets, c.numbering == kLineNumbers);
    EXPECT_EQ(l.offsetWidth, c.width);
    EXPECT_EQ(l.lineWidth, c.lineWidth);
    // The cells and characters move right with the column; a click finds them there.
    EXPECT_EQ(DigitColumn(l, 0), c.width + 3);
    EXPECT_EQ(ByteAtColumn(l, c.width + 3), 0);
    EXPECT_EQ(ByteAtColumn(l, c.width + 2), std::nullopt);
    EXPECT_EQ(AsciiColumn(l, 0), c.width + l.digitsWidth + 6);

    const Offset lastLine = (c.size - 1) / static_cast<Offset>(l.bytesPerLine);
    const char* format = c.numbering == kOwn ? l.offsetFormat : kDecimalOffsetFormat;
    const Offset lastValue = c.numbering == kLineNumbers ? lastLine : lastLine * static_cast<Offset>(l.bytesPerLine);
    EXPECT_EQ(PaddedOffset(format, 0, l.columnDigits), c.first);
    EXPECT_EQ(PaddedOffset(format, lastValue, l.columnDigits), c.last);
  }
}

// What the status line shows, as the user reads it: each text at its column.
std::string Shown(const std::vector<StatusText>& texts) {
  std::string line;
  for (const StatusText& t : texts) {
    if (line.size() < static_cast<std::size_t>(t.column) + t.text.size())
      line.resize(static_cast<std::size_t>(t.column) + t.text.size(), ' ');
    line.replace(static_cast<std::size_t>(t.column), t.text.size(), t.text);
  }
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

TEST(WideOffsets, TheStatusLineFitsItsWindowShorteningOnlyWhatDoesNotFit) {
  const struct {
    const char* name;
    StatusFields fields;
    int room;  // the columns the window shows
    const char* shown;
  } cases[] = {
      // Where it fits, every field at its own column, as always.
      {"SmallFile",
       {"0000001f", "Hex ", "[3 ]", true, true, 1024, false},
       63,
       "Cursor:0000001f   Mode:Hex [3 ]       Mod  Size:1024     FIXED"},
      {"BelowAGigabyte",
       {"0000001f", "Hex ", "[  ]", false, false, 999999999, false},
       63,
       "Cursor:0000001f   Mode:Hex [  ]            Size:999999999"},
      // 1.5 GB ran one column past the fitted window: the fields close up.
      {"OnePointFiveGB",
       {"0000001f", "Hex ", "[  ]", true, true, 1500000000, false},
       63,
       "Cursor:0000001f Mode:Hex [  ] Mod Size:1500000000 FIXED"},
      {"OnePointFiveGBInAWiderWindow",
       {"0000001f", "Hex ", "[  ]", true, true, 1500000000, false},
       64,
       "Cursor:0000001f   Mode:Hex [  ]       Mod  Size:1500000000 FIXED"},
      // 8 GiB: nine digits of offset still leave two blanks, and the column's extra character fits it.
      {"EightGiB",
       {"1fffffff0", "Hex ", "[  ]", true, true, Offset{8} << 30, true},
       64,
       "Cursor:1fffffff0  Mode:Hex [  ]       Mod  Size:8589934592 FIXED"},
      {"OneTiB",
       {"ffffffffff", "Oct ", "[   ]", false, true, kTiB, true},
       65,
       "Cursor:ffffffffff Mode:Oct [   ]     Size:1099511627776 FIXED"},
      {"Largest",
       {"fffffffffffffffe", "Hex ", "[  ]", true, true, kLargest, true},
       71,
       "Cursor:fffffffffffffffe Mode:Hex [  ] Mod Size:15.9 EiB FIXED"},
      {"LargestInsertingInAWideWindow",
       {"fffffffffffffffe", "Hex ", "[  ]", true, false, kLargest, true},
       90,
       "Cursor:fffffffffffffffe  Mode:Hex [  ]       Mod  Size:18446744073709551615"},
      {"LargestInBinary",
       {"fffffffffffffffe", "Bin ", "[        ]", true, true, kLargest, true},
       63,
       "fffffffffffffffe Bin [        ] Mod 15.9 EiB FIXED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<StatusText> texts = LayStatusLine(c.fields, c.room);
    const std::string shown = Shown(texts);
    EXPECT_EQ(shown, c.shown);
    EXPECT_LE(shown.size(), static_cast<std::size_t>(c.room));
  }
}

}  // namespace
}  // namespace tabulon
