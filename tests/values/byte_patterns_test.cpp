// SPDX-License-Identifier: GPL-3.0-or-later
#include "values/byte_patterns.h"

#include <gtest/gtest.h>

#include "state/program.h"
#include "support/test_host.h"
#include "view/base_layout.h"
#include "view/inspector.h"

namespace tabulon {
namespace {

class SearchPatterns : public ::testing::Test {
 protected:
  testing::TestHost host;
  Program program{host};
};

TEST_F(SearchPatterns, TypedValuesGiveTheirBytesInBothOrders) {
  struct Case {
    int format;
    const char* text;
    int swapped;
    Bytes bytes;
  };
  const Case cases[] = {
      {kS8, "300", 1, {0x2C}},
      {kU8, "-1", 0, {0xFF}},
      {kS16, "1", 1, {0x01, 0x00}},
      {kS16, "1", 0, {0x00, 0x01}},
      {kU16, "65537", 1, {0x01, 0x00}},
      {kS32, "-2", 1, {0xFE, 0xFF, 0xFF, 0xFF}},
      {kS32, "12abc", 1, {12, 0, 0, 0}},
      {kS32, "abc", 0, {0, 0, 0, 0}},
      {kU32, "  0x10", 0, {0, 0, 0, 0}},  // decimal only: the 0 before the x is the number
      {kU32, "4294967295", 0, {0xFF, 0xFF, 0xFF, 0xFF}},
      {kFP32, "1", 1, {0x00, 0x00, 0x80, 0x3F}},
      {kFP32, "1", 0, {0x3F, 0x80, 0x00, 0x00}},
      {kFP32, "x", 1, {0, 0, 0, 0}},
      // Just above the midpoint of 1 and the next single: read as a single it rounds up, not to even.
      {kFP32, "1.0000000596046447753906251", 1, {0x01, 0x00, 0x80, 0x3F}},
      {kFP64, "1", 1, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {kFP64, "-2.5e0 tail", 0, {0xC0, 0x04, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    program.settings.bytesSwapped = c.swapped != 0 ? ByteOrder::LittleEndian : ByteOrder::BigEndian;
    EXPECT_EQ(ValueTextToBytes(c.text, c.format, ValueByteOrder(program)), c.bytes)
        << c.format << " \"" << c.text << "\"";
  }
}

TEST_F(SearchPatterns, DigitTextsAreGroupedByTheBaseAndRewritten) {
  struct Case {
    int base;
    const char* text;
    Bytes bytes;
    const char* rewritten;
  };
  const Case cases[] = {
      {kHex, "A", {0xA0}, "A0"},
      {kHex, "12 34 5", {0x12, 0x34, 0x50}, "123450"},
      {kHex, "fF", {0xFF}, "fF"},
      {kHex, "", {}, ""},
      {kHex, "   ", {}, ""},
      // Groups with characters that are no digits are read as far as their leading digits go.
      {kHex, "1G", {0x01}, "1G"},
      {kHex, "G1", {0x00}, "G1"},
      {kOctal, "101777", {0x41, 0xFF}, "101777"},
      {kDecimal, "065066", {0x41, 0x42}, "065066"},
      {kDecimal, "1", {0x64}, "100"},
      {kDecimal, "300", {0x2C}, "300"},
      {kBinary, "10000001", {0x81}, "10000001"},
      {kBinary, "1", {0x80}, "10000000"},
      {kBinary, "1111 0000 01", {0xF0, 0x40}, "1111000001000000"},
  };
  for (const Case& c : cases) {
    program.settings.currentBase = c.base;
    std::string text = c.text;
    EXPECT_EQ(DigitTextToBytes(text, DigitGroupsOf(program.layout())), c.bytes) << c.base << " \"" << c.text << "\"";
    EXPECT_EQ(text, c.rewritten) << c.base << " \"" << c.text << "\"";
  }
}

TEST_F(SearchPatterns, TextsGiveCodePageBytesOrSixteenBitUnits) {
  struct Case {
    const char* utf8;
    bool unicode;
    Bytes bytes;
  };
  const Case cases[] = {
      {"AB", false, {0x41, 0x42}},
      {"A b", false, {0x41, 0x20, 0x62}},
      {"\u20AC\u00E9", false, {0x80, 0xE9}},
      {"AB", true, {0x41, 0x00, 0x42, 0x00}},
      {"\u20AC\u00E9", true, {0xAC, 0x20, 0xE9, 0x00}},
      {"\u0416", true, {0x16, 0x04}},                  // no code page 1252 byte, still its own code point
      {"\U0001F600", true, {0x3D, 0xD8, 0x00, 0xDE}},  // a surrogate pair, as UTF-16 holds it
      {"", true, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToBytes(c.utf8, c.unicode), c.bytes) << c.utf8 << " " << c.unicode;
}

TEST_F(SearchPatterns, LongUnicodeTextIsCutAtWholeCharactersWithinTheStore) {
  Bytes bytes = TextToBytes(std::string(200, 'x'), true);
  ASSERT_EQ(bytes.size(), 256u);
  EXPECT_EQ(bytes[254], 'x');
  EXPECT_EQ(bytes[255], 0);

  // 127 characters take 254 bytes; the pair that follows does not fit and is not split.
  Bytes cut = TextToBytes(std::string(127, 'x') + "\U0001F600", true);
  EXPECT_EQ(cut.size(), 254u);
}

}  // namespace
}  // namespace tabulon
