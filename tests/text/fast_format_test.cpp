// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/fast_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "text/format.h"

namespace tabulon::text {
namespace {

std::string General(double value) {
  char text[kNumberTextRoom];
  return std::string(text, WriteGeneral(text, value));
}

std::string Field(const IntegerField& field, std::uint32_t value) {
  std::string text(field.MaxLength(), '\0');
  text.resize(static_cast<std::size_t>(field.Write(text.data(), value) - text.data()));
  return text;
}

constexpr std::uint32_t kIntegers[] = {
    0,       1,        7,          8,          9,          10,         15,         16,         99,         100,
    127,     128,      255,        256,        4095,       65535,      65536,      999999,     1000000,    1234567,
    9999999, 10000000, 0x7FFFFFFF, 0x80000000, 0x80000001, 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFF80, 0xDEADBEEF, 12345678};

// Every integer conversion the program writes, and the flags, widths and precisions printf knows, give
// the same text as Format on the same 32 bits.
TEST(IntegerField, WritesWhatFormatWrites) {
  const char* formats[] = {
      // the offsets, the cells, the export index and the value fields
      "%08lx", "%09lo", "%08lu", "%7lu", "%7ld", "%02x", "%03o", "%03u", "%d", "%u", "%ld", "%lu", "%lx", "%x",
      // the rest of the language of one conversion
      "%i", "%X", "%o", "%hd", "%-7d", "%-08x", "%+d", "% d", "%+ d", "%+5u", "%#x", "%#X", "%#o", "%#08x", "%#.0o",
      "%.3d", "%.0d", "%5.0u", "%08.3d", "%-+6d", "%012d", "%1d", "%20lu", "%.12x", "%0-5o", "%5x", "%12o", "%5u",
      "%0u", "%1x", "%08X", "%010lx"};
  for (const char* format : formats) {
    const std::optional<IntegerField> field = IntegerField::Parse(format);
    ASSERT_TRUE(field) << format;
    for (std::uint32_t v : kIntegers) {
      const std::string expected = Format(format, {v});
      EXPECT_EQ(Field(*field, v), expected) << format << " of " << v;
      EXPECT_LE(expected.size(), field->MaxLength()) << format;
    }
  }
}

// An offset past 32 bits in the offset columns' conversions: the same text as Format of the 64 bits.
TEST(IntegerField, WritesOffsetsOfAnySizeAsFormatDoes) {
  const std::uint64_t values[] = {
      0, 0x1F, 0xFFFFFFFF, std::uint64_t{1} << 32, 0x1FFFFFFF0, 99999999999, std::uint64_t{1} << 40, ~std::uint64_t{0}};
  for (const char* format : {"%08lx", "%09lo", "%08lu", "%012lx", "%022lo", "%020lu", "%08lX"}) {
    const std::optional<IntegerField> field = IntegerField::Parse(format);
    ASSERT_TRUE(field) << format;
    for (std::uint64_t v : values) {
      std::string text(40, '\0');
      text.resize(static_cast<std::size_t>(field->WriteWide(text.data(), v) - text.data()));
      EXPECT_EQ(text, Format(format, {v})) << format << " of " << v;
    }
  }
}

// The offsets of a dump's lines counted from a start in steps of a line's width (or of 1, the line
// numbers), across every place where digits carry: into the ninth digit and on above it, past 32 bits, past
// the field's own width, near the top of 64 bits. Each text is what Format writes for the value, and
// nothing is written past the room the counter may use.
TEST(FieldCounter, CountsAsFormatWrites) {
  const char* formats[] = {"%08lx", "%08lX", "%09lo", "%08lu", "%010lo", "%012lx", "%020lu", "%022lo"};
  const std::uint64_t steps[] = {1, 4, 10, 12, 16, 80, 077777777};
  const std::uint64_t near[] = {0,         0xFFFFFFF,  0xFFFFFFFF,     0xFFFFFFFFF,
                                077777777, 0777777777, 037777777777,   99999999,
                                999999999, 4294967295, 99999999999999, 0xFFFFFFFFFFFFFFFF};
  for (const char* format : formats) {
    const std::optional<IntegerField> field = IntegerField::Parse(format);
    ASSERT_TRUE(field) << format;
    for (std::uint64_t step : steps) {
      ASSERT_TRUE(FieldCounter::Counts(*field, step)) << format << " by " << step;
      for (std::uint64_t mark : near) {
        constexpr std::uint64_t kCounts = 300;
        // Up to the mark and past it, without running over the top of 64 bits.
        const std::uint64_t before = std::min(mark, step * (kCounts / 2));
        const std::uint64_t start = std::min(mark - before, ~std::uint64_t{0} - step * kCounts);
        FieldCounter counter(*field, start, step);
        for (std::uint64_t k = 0; k < kCounts; ++k, counter.Advance()) {
          const std::uint64_t value = start + k * step;
          char text[kCounterDigits + 8];
          std::fill(std::begin(text), std::end(text), '#');
          char* end = counter.Write(text);
          ASSERT_EQ(std::string(text, end), Format(format, {value})) << format << " by " << step << " at " << value;
          ASSERT_EQ(std::string(text + kCounterDigits, 8), "########") << format << " at " << value;
        }
      }
    }
  }
}

// What the counter cannot count is left to IntegerField: no field but the zero-padded unsigned ones of 8
// digits or more, no step of more than eight digits.
TEST(FieldCounter, CountsOnlyZeroPaddedUnsignedColumnsBySmallSteps) {
  const struct {
    const char* format;
    std::uint64_t step;
    bool counts;
  } cases[] = {
      {"%08lx", 16, true},         {"%032lx", 16, true},
      {"%08lx", 0xFFFFFFFF, true}, {"%08lx", 0x100000000, false},
      {"%09lo", 077777777, true},  {"%09lo", 0100000000, false},
      {"%08lu", 99999999, true},   {"%08lu", 100000000, false},
      {"%7lu", 1, false},          {"%8lu", 1, false},
      {"%-08lx", 1, false},        {"%08ld", 1, false},
      {"%#08lx", 1, false},        {"%.8lx", 1, false},
      {"%033lx", 1, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FieldCounter::Counts(*IntegerField::Parse(c.format), c.step), c.counts) << c.format << " by " << c.step;
}

TEST(IntegerField, RefusesWhatIsNotOneIntegerConversion) {
  for (const char* format : {"", "%", "%g", "%s", "%c", "x%d", "%d ", "%dd", "%%", "%l", "08x"})
    EXPECT_FALSE(IntegerField::Parse(format)) << format;
}

TEST(WriteDecimal, WritesWhatFormatWrites) {
  for (std::uint32_t v : kIntegers) {
    char text[kNumberTextRoom];
    EXPECT_EQ(std::string(text, WriteDecimal(text, v)), Format("%u", {v}));
    const auto s = static_cast<std::int32_t>(v);
    EXPECT_EQ(std::string(text, WriteDecimal(text, s)), Format("%d", {s}));
  }
}

double Single(std::uint32_t bits) {
  return static_cast<double>(std::bit_cast<float>(bits));
}

TEST(WriteGeneral, WritesWhatFormatWritesAtTheEdges) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double value;
    const char* text;  // what the user sees
  } cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {1.0, "1"},
      {1e10, "1e+010"},
      {1e-5, "1e-005"},
      {1e-4, "0.0001"},
      {0.000123456789, "0.000123457"},
      {123456.0, "123456"},
      {999999.0, "999999"},
      {999999.5, "1e+006"},  // rounds up into the exponent form
      {1e6, "1e+006"},
      {1234565.0, "1.23456e+006"},  // an exact tie rounds to the even digit
      {1234575.0, "1.23458e+006"},
      {0.5, "0.5"},
      {2.5e-7, "2.5e-007"},
      {1e100, "1e+100"},
      {-1e-100, "-1e-100"},
      {DBL_MAX, "1.79769e+308"},
      {-DBL_MAX, "-1.79769e+308"},
      {DBL_MIN, "2.22507e-308"},
      {std::numeric_limits<double>::denorm_min(), "4.94066e-324"},
      {std::nextafter(DBL_MIN, 0.0), "2.22507e-308"},  // the largest denormal
      {static_cast<double>(FLT_MAX), "3.40282e+038"},
      {static_cast<double>(FLT_MIN), "1.17549e-038"},
      {static_cast<double>(std::numeric_limits<float>::denorm_min()), "1.4013e-045"},
      {Single(0x007FFFFF), "1.17549e-038"},  // the largest single denormal
      {static_cast<double>(0.1f), "0.1"},
      {static_cast<double>(16777217.0f), "1.67772e+007"},
      {inf, "inf"},
      {-inf, "-inf"},
      {nan, "nan"},
      {-nan, "-nan"},
      {std::bit_cast<double>(std::uint64_t{0x7FF0000000000001}), "nan"},  // a signalling NaN
      {Single(0xFFC00001), "-nan"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(General(c.value), Format("%g", {c.value})) << c.text;
    EXPECT_EQ(General(c.value), c.text);
  }
}

// Random bit patterns as singles (the FP32 column) and as doubles (FP64), and random decimal magnitudes
// around the places where the form or the exponent width changes.
TEST(WriteGeneral, WritesWhatFormatWritesOnRandomValues) {
  std::mt19937_64 random(20261221);
  for (int i = 0; i < 20000; ++i) {
    const double single = Single(static_cast<std::uint32_t>(random()));
    ASSERT_EQ(General(single), Format("%g", {single})) << std::bit_cast<std::uint64_t>(single);
    const double real = std::bit_cast<double>(random());
    ASSERT_EQ(General(real), Format("%g", {real})) << std::bit_cast<std::uint64_t>(real);
    const int exponent = static_cast<int>(random() % 40) - 20;
    const double near = std::ldexp(static_cast<double>(random() >> 11), -53) * std::pow(10.0, exponent);
    ASSERT_EQ(General(near), Format("%g", {near})) << near;
  }
}

}  // namespace
}  // namespace tabulon::text
