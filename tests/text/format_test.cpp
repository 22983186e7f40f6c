// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/format.h"

#include <gtest/gtest.h>

#include <limits>

namespace tabulon::text {
namespace {

// Checks number formatting and reading against tables of literal results: Format turns typed
// arguments into text, and the Scan functions turn typed text back into numbers. The integer
// formatting tests share this row type, while the other tables declare their own. Rows are checked
// with EXPECT, so one failing row does not hide the ones after it, and the streamed format or
// input names the row that failed.
struct FormatCase {
  const char* format;
  // The C++ type given in the row sets the width and sign: "%08lx" takes a 32-bit or a 64-bit
  // value here, so keep the explicit casts when adding rows.
  FormatArg arg;
  const char* expected;
};

// A width is a minimum and never cuts digits: 4294967295 under "%08lu" keeps all ten.
TEST(Format, WritesThirtyTwoBitValuesWhateverTheLengthModifier) {
  const FormatCase cases[] = {
      {"%08lx", std::uint32_t{0x1F}, "0000001f"},
      {"%09lo", std::uint32_t{8}, "000000010"},
      {"%08lu", std::uint32_t{4294967295u}, "4294967295"},
      {"%ld", std::int32_t{-1}, "-1"},
      {"%lu", std::uint32_t{0xFFFFFFFFu}, "4294967295"},
      {"%d", std::int32_t{-128}, "-128"},
      {"%02x", std::uint32_t{10}, "0a"},
      {"%03o", std::uint32_t{255}, "377"},
      {"%03u", std::uint32_t{7}, "007"},
      {"%8s", "1010", "    1010"},
      {"Size:%-8ld FIXED", std::int32_t{1024}, "Size:1024     FIXED"},
      {"%7ld", std::int32_t{0}, "      0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.format, {c.arg}), c.expected) << c.format;
}

// All bits set takes 22 octal digits, a leading 1 for the top bit and 21 sevens for the other 63,
// well past the width of 9.
TEST(Format, WritesAllSixtyFourBitsOfAnOffset) {
  const FormatCase cases[] = {
      {"%08lx", std::uint64_t{0x1F}, "0000001f"},  // as the 32 bits of a small one
      {"%08lx", std::uint64_t{1} << 32, "100000000"},
      {"%09lo", ~std::uint64_t{0}, "1777777777777777777777"},
      {"%08lu", ~std::uint64_t{0}, "18446744073709551615"},
      {"Size:%-8lu FIXED", std::uint64_t{8} << 30, "Size:8589934592 FIXED"},
      {"%lx", std::uint64_t{0xFEDCBA9876543210}, "fedcba9876543210"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.format, {c.arg}), c.expected) << c.format;
}

// Six significant digits are kept, so 1234567 rounds to 1.23457e+006. 0.0001 stays in plain form,
// while 1.5e-5 takes the exponent form.
TEST(Format, GeneralFloatingPointHasAThreeDigitExponent) {
  const std::pair<double, const char*> cases[] = {
      {1.0, "1"},           {3.14159265358979, "3.14159"}, {1e10, "1e+010"},     {1.5e-5, "1.5e-005"},
      {123456.0, "123456"}, {1234567.0, "1.23457e+006"},   {-0.0001, "-0.0001"}, {1e100, "1e+100"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(Format("%g", {value}), expected) << value;
  EXPECT_EQ(Format("%lg", {1e10}), "1e+010");
  EXPECT_EQ(Format("[%-15s]", {Format("%g", {1e10})}), "[1e+010         ]");
}

TEST(Format, CharacterConversionWritesTheByteEvenWhenZero) {
  std::string s = Format("%c", {std::int32_t{0}});
  // The size is what proves the zero byte was written, because s[0] of an empty std::string also
  // reads as '\0'.
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0], '\0');
  EXPECT_EQ(Format("%s%c %s", {"ab", std::int32_t{','}, "cd"}), "ab, cd");
}

TEST(Format, FieldsWiderThanAnyFixedBufferComeOutWhole) {
  // Widths beyond a few hundred characters once read past a stack buffer (ASan) or came out cut.
  const std::string wide = Format("%600c", {std::int32_t{'x'}});
  // The width counts the character itself, hence 599 blanks before the x.
  EXPECT_EQ(wide, std::string(599, ' ') + "x");
  EXPECT_EQ(Format("%-700c|", {std::int32_t{'y'}}), "y" + std::string(699, ' ') + "|");
  EXPECT_EQ(Format("%1000d", {std::int32_t{-5}}), std::string(998, ' ') + "-5");
  EXPECT_EQ(Format("%800.3f", {2.5}).size(), 800u);
}

// Blanks, a sign and, for Hex only, a 0x prefix may precede the digits. Reading stops at the first
// character outside the radix, so "0x1F" in Decimal gives 0, while "89" in Octal has no digit at
// all and gives nullopt.
TEST(Scan, ReadsTheLeadingIntegerByTheEntryRules) {
  struct Case {
    const char* text;
    Radix radix;
    std::optional<std::uint32_t> expected;
  } cases[] = {
      {"100", Radix::Hex, 256},
      {"  1f", Radix::Hex, 31},
      {"0x1F", Radix::Hex, 31},
      {"0X1f", Radix::Hex, 31},
      {"0x1F", Radix::Decimal, 0},
      {"-1", Radix::Hex, 0xFFFFFFFFu},
      {"-5", Radix::Decimal, static_cast<std::uint32_t>(-5)},
      {"100", Radix::Octal, 64},
      {"12abc", Radix::Decimal, 12},
      {"abc", Radix::Decimal, std::nullopt},
      {"", Radix::Hex, std::nullopt},
      {" @5", Radix::Decimal, std::nullopt},
      {"\t\n 7", Radix::Decimal, 7},
      {"89", Radix::Octal, std::nullopt},
      {"+42", Radix::Decimal, 42},
      {"g", Radix::Hex, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ScanInteger(c.text, c.radix), c.expected) << c.text;
}

TEST(Scan, ReadsSixtyFourBitsForTheOffsetsOfAnySize) {
  const struct {
    const char* text;
    Radix radix;
    std::optional<std::uint64_t> value;
  } cases[] = {
      {"4294967296", Radix::Decimal, std::uint64_t{1} << 32},
      {"0x1fffffff0", Radix::Hex, std::uint64_t{0x1fffffff0}},
      {"1777777777777777777777", Radix::Octal, ~std::uint64_t{0}},
      {"18446744073709551615", Radix::Decimal, ~std::uint64_t{0}},
      {"18446744073709551616", Radix::Decimal, 0},  // modulo 2^64, as the 32-bit reading is modulo 2^32
      {"-1", Radix::Decimal, ~std::uint64_t{0}},
      {"  ffffffffff rest", Radix::Hex, std::uint64_t{0xffffffffff}},
      {"x", Radix::Hex, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ScanInteger64(c.text, c.radix), c.value) << c.text;
  // 4294967296 is 2^32, whose low 32 bits are zero, so the result is 0 and not nullopt.
  EXPECT_EQ(ScanInteger("4294967296", Radix::Decimal), 0u) << "the 32-bit reading is unchanged";
}

TEST(Scan, RadixFollowsTheConversion) {
  EXPECT_EQ(RadixOfFormat("%lx"), Radix::Hex);
  EXPECT_EQ(RadixOfFormat("%o"), Radix::Octal);
  EXPECT_EQ(RadixOfFormat("%ld"), Radix::Decimal);
  EXPECT_EQ(RadixOfFormat("%u"), Radix::Decimal);
}

// Exact comparison is intended: the scanned text must yield the same double as the literal.
TEST(Scan, ReadsFloatingPoint) {
  EXPECT_EQ(ScanReal("1"), 1.0);
  EXPECT_EQ(ScanReal("  3.14159xyz"), 3.14159);
  EXPECT_EQ(ScanReal("-2.5e3"), -2500.0);
  EXPECT_EQ(ScanReal("abc"), std::nullopt);
  EXPECT_EQ(ScanReal(""), std::nullopt);
}

}  // namespace
}  // namespace tabulon::text
