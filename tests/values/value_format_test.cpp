// SPDX-License-Identifier: GPL-3.0-or-later
#include "values/value_format.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "platform/types.h"

namespace tabulon {
namespace {

// Checks the table of value formats and the conversions reached through it. Each row carries a
// name, a width and two functions, one from bytes to text and one from text to bytes, and both of
// these work on values with the least significant byte first. AppendValueText and StoreValueText
// go through the same conversions but take the byte order of the stored data, and SwapValueBytes
// reverses a value in place. The tests share no state, so they can run in any order.
TEST(ValueFormatRows, NameAndWidthOfEachFormatInOrder) {
  struct Case {
    ValueFormat format;
    const char* name;
    int width;
  };
  const Case cases[] = {{kS8, "S8", 1},   {kU8, "U8", 1},   {kS16, "S16", 2},   {kU16, "U16", 2},
                        {kS32, "S32", 4}, {kU32, "U32", 4}, {kFP32, "FP32", 4}, {kFP64, "FP64", 8}};
  // An assertion rather than an expectation, because the loop below indexes the table by the
  // position of each case. A format added to the table needs a case here at the same position.
  ASSERT_EQ(ValueFormatRows().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const ValueFormatRow& row = ValueFormatRows()[i];
    EXPECT_EQ(row.format, cases[i].format);
    EXPECT_EQ(row.name, cases[i].name);
    EXPECT_EQ(row.width, cases[i].width) << row.name;
    // Addresses are compared, so RowOf has to return the row inside the table itself and not an
    // equal copy.
    EXPECT_EQ(&RowOf(cases[i].format), &row) << row.name;
    EXPECT_EQ(ValueWidth(cases[i].format), cases[i].width) << row.name;
  }
}

// The bytes of a value least significant first, and the text the program shows for it.
TEST(ValueFormatRows, WriteShowsEachValueAsThePrintfConversionWritesIt) {
  struct Case {
    int format;
    Bytes value;
    const char* text;
  };
  // Integers cover the ends of their ranges: 00 80 is 0x8000, which S16 shows as -32768. Floating
  // values keep six significant digits and pad the exponent to at least three digits, so one large
  // value reads 1e+010. The sign of a NaN is shown as well.
  const Case cases[] = {
      {kS8, {0x7F}, "127"},
      {kS8, {0x80}, "-128"},
      {kU8, {0xFF}, "255"},
      {kS16, {0x00, 0x80}, "-32768"},
      {kS16, {0xFF, 0x7F}, "32767"},
      {kU16, {0xFF, 0xFF}, "65535"},
      {kS32, {0x00, 0x00, 0x00, 0x80}, "-2147483648"},
      {kS32, {0xFF, 0xFF, 0xFF, 0xFF}, "-1"},
      {kU32, {0xFF, 0xFF, 0xFF, 0xFF}, "4294967295"},
      {kFP32, {0x00, 0x00, 0x80, 0x3F}, "1"},
      {kFP32, {0xF9, 0x02, 0x15, 0x50}, "1e+010"},        // three exponent digits
      {kFP32, {0x01, 0x00, 0x00, 0x00}, "1.4013e-045"},   // the smallest subnormal
      {kFP32, {0xFF, 0xFF, 0x7F, 0x7F}, "3.40282e+038"},  // the largest single
      {kFP32, {0x00, 0x24, 0x74, 0x49}, "1e+006"},        // 1000000: exponent from 6 on
      {kFP32, {0x00, 0x20, 0xF1, 0x47}, "123456"},        // six digits, no exponent
      {kFP32, {0x00, 0x00, 0x80, 0x7F}, "inf"},
      {kFP32, {0x00, 0x00, 0x80, 0xFF}, "-inf"},
      {kFP32, {0x00, 0x00, 0xC0, 0x7F}, "nan"},
      {kFP64, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, "1"},
      {kFP64, {0x18, 0x2D, 0x44, 0x54, 0xFB, 0x21, 0x09, 0x40}, "3.14159"},  // pi
      {kFP64, {0x69, 0x1D, 0x55, 0x4D, 0x10, 0x75, 0xEF, 0xBE}, "-1.5e-005"},
      {kFP64, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0x7F}, "1.79769e+308"},
      {kFP64, {0x01, 0, 0, 0, 0, 0, 0, 0}, "4.94066e-324"},
      {kFP64, {0, 0, 0, 0, 0, 0, 0xF0, 0xFF}, "-inf"},
      {kFP64, {0, 0, 0, 0, 0, 0, 0xF8, 0xFF}, "-nan"},
  };
  for (const Case& c : cases) {
    const ValueFormatRow& row = RowOf(c.format);
    // The write function gets a bare pointer with no length, so a case with fewer bytes than the
    // width would be read past its end. The assertion stops the test before that call.
    ASSERT_EQ(c.value.size(), static_cast<std::size_t>(row.width)) << row.name << " " << c.text;
    char text[kValueTextRoom];
    // The string is built from the buffer and what write returns, so the comparison does not
    // depend on a terminating zero.
    EXPECT_EQ(std::string(text, row.write(c.value.data(), text)), c.text) << row.name;
  }
}

// A typed text and the bytes it gives, least significant first; nothing when it holds no number.
TEST(ValueFormatRows, EncodeReadsTheLeadingNumberAndCutsIntegersToTheWidth) {
  struct Case {
    int format;
    const char* text;
    std::optional<Bytes> value;
  };
  // Integers keep only the low bytes of the number read: 300 is 0x12C and leaves 2C in one byte,
  // and -32769 ends in 0x7FFF, so S16 stores FF 7F, which is 32767. Out of range is therefore no
  // failure; only a text without a leading number is.
  const Case cases[] = {
      {kS8, "127", Bytes{0x7F}},
      {kS8, "-128", Bytes{0x80}},
      {kS8, "300", Bytes{0x2C}},
      {kU8, "-1", Bytes{0xFF}},
      {kU8, "256", Bytes{0x00}},
      {kS16, "-32769", Bytes{0xFF, 0x7F}},
      {kU16, "65537", Bytes{0x01, 0x00}},
      {kS32, "2147483648", Bytes{0x00, 0x00, 0x00, 0x80}},
      {kS32, "4294967296", Bytes{0x00, 0x00, 0x00, 0x00}},  // modulo 2^32
      {kS32, "  +12abc", Bytes{0x0C, 0x00, 0x00, 0x00}},
      {kU32, "4294967295", Bytes{0xFF, 0xFF, 0xFF, 0xFF}},
      {kU32, "0x10", Bytes{0x00, 0x00, 0x00, 0x00}},  // decimal only: the number is the 0
      {kS16, "abc", std::nullopt},
      {kU32, "", std::nullopt},
      {kFP32, "1", Bytes{0x00, 0x00, 0x80, 0x3F}},
      // Just above the midpoint of 1 and the next single: read once it rounds up; by way of a double it
      // would land on the midpoint and round to even, to 1.
      {kFP32, "1.0000000596046447753906251", Bytes{0x01, 0x00, 0x80, 0x3F}},
      {kFP32, "1.000000059604644775390625", Bytes{0x00, 0x00, 0x80, 0x3F}},  // the midpoint itself: to even
      {kFP32, "3.4028235e38", Bytes{0xFF, 0xFF, 0x7F, 0x7F}},
      {kFP32, "1e39", Bytes{0x00, 0x00, 0x80, 0x7F}},  // beyond the largest single: infinity
      {kFP32, "-inf", Bytes{0x00, 0x00, 0x80, 0xFF}},
      {kFP32, "nan", Bytes{0x00, 0x00, 0xC0, 0x7F}},
      {kFP32, "x", std::nullopt},
      {kFP64, "3.14159", Bytes{0x6E, 0x86, 0x1B, 0xF0, 0xF9, 0x21, 0x09, 0x40}},
      {kFP64, "-2.5e0 tail", Bytes{0, 0, 0, 0, 0, 0, 0x04, 0xC0}},
      {kFP64, "1e+010", Bytes{0, 0, 0, 0x20, 0x5F, 0xA0, 0x02, 0x42}},  // a shown text reads back
      {kFP64, "inf", Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0x7F}},
      {kFP64, "-", std::nullopt},
  };
  for (const Case& c : cases) {
    const ValueFormatRow& row = RowOf(c.format);
    // Nine bytes are one more than the widest format, so even FP64 has a guard byte behind it that
    // shows an overrun.
    std::array<std::uint8_t, 9> value;
    value.fill(0xAA);
    const bool read = row.encode(c.text, value.data());
    EXPECT_EQ(read, c.value.has_value()) << row.name << " \"" << c.text << "\"";
    // A failed read starts from an empty value, so all nine bytes are expected to keep the filler.
    // For S8 and 300 the expectation is 2C followed by eight filler bytes.
    Bytes expected = c.value.value_or(Bytes{});
    expected.resize(value.size(), 0xAA);  // nothing beyond the width is written, nothing at all on failure
    EXPECT_EQ(Bytes(value.begin(), value.end()), expected) << row.name << " \"" << c.text << "\"";
  }
}

// Each case runs both ways: the stored bytes must give the text, and the text must give the same
// bytes again. This works only for texts that lose nothing, which is why the floating cases use 1.
TEST(ValueFormatRows, StoredValuesAreReversedInBigEndianOrderOnTheWayInAndOut) {
  struct Case {
    int format;
    ByteOrder order;
    Bytes stored;
    const char* text;
  };
  // The same two bytes 01 02 are 0x0201, or 513, with the low byte first and 0x0102, or 258, with
  // the high byte first. U8 has a single byte, so the order makes no difference to it.
  const Case cases[] = {
      {kS16, ByteOrder::LittleEndian, {0x01, 0x02}, "513"},
      {kS16, ByteOrder::BigEndian, {0x01, 0x02}, "258"},
      {kU8, ByteOrder::BigEndian, {0xC8}, "200"},
      {kS32, ByteOrder::BigEndian, {0x01, 0x02, 0x03, 0x04}, "16909060"},
      {kFP32, ByteOrder::BigEndian, {0x3F, 0x80, 0x00, 0x00}, "1"},
      {kFP64, ByteOrder::BigEndian, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}, "1"},
  };
  for (const Case& c : cases) {
    std::string shown = "x=";  // the text is appended to what the buffer holds
    AppendValueText(c.format, c.stored.data(), c.order, shown);
    EXPECT_EQ(shown, std::string("x=") + c.text) << c.format;

    // The filler behind the value shows that the reversal stays within the width of the format.
    Bytes stored(9, 0xAA);
    EXPECT_TRUE(StoreValueText(c.format, c.text, c.order, stored.data()));
    Bytes expected = c.stored;
    expected.resize(9, 0xAA);
    EXPECT_EQ(stored, expected) << c.format;
  }
  // A text with no number must leave the destination as it was, in its old order too: a swap done
  // before the text is accepted would show up here as 4 3 2 1.
  Bytes untouched{1, 2, 3, 4};
  EXPECT_FALSE(StoreValueText(kS32, "abc", ByteOrder::BigEndian, untouched.data()));
  EXPECT_EQ(untouched, (Bytes{1, 2, 3, 4}));
}

TEST(SwapValueBytesTest, ReversesEachWidthAndIsItsOwnInverse) {
  struct Case {
    int format;
    std::array<std::uint8_t, 9> swapped;  // of 1..8, with the ninth byte untouched
  };
  // One-byte formats come out unchanged. The others reverse only their own width, so S16 turns 1 2
  // into 2 1 and leaves 3 and everything after it alone.
  const Case cases[] = {
      {kS8, {1, 2, 3, 4, 5, 6, 7, 8, 9}},   {kU8, {1, 2, 3, 4, 5, 6, 7, 8, 9}},   {kS16, {2, 1, 3, 4, 5, 6, 7, 8, 9}},
      {kU16, {2, 1, 3, 4, 5, 6, 7, 8, 9}},  {kS32, {4, 3, 2, 1, 5, 6, 7, 8, 9}},  {kU32, {4, 3, 2, 1, 5, 6, 7, 8, 9}},
      {kFP32, {4, 3, 2, 1, 5, 6, 7, 8, 9}}, {kFP64, {8, 7, 6, 5, 4, 3, 2, 1, 9}},
  };
  for (const Case& c : cases) {
    std::array<std::uint8_t, 9> bytes{1, 2, 3, 4, 5, 6, 7, 8, 9};
    SwapValueBytes(bytes.data(), c.format);
    EXPECT_EQ(bytes, c.swapped) << c.format;
    // The second call works on the result of the first, so the original sequence returns only if
    // the swap undoes itself.
    SwapValueBytes(bytes.data(), c.format);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 9>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  }
}

}  // namespace
}  // namespace tabulon
