// SPDX-License-Identifier: GPL-3.0-or-later
// The byte counts and the entropy against a plain model.
#include "analysis/byte_counts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "document/spans.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

ByteCounts ModelCounts(const std::uint8_t* p, std::size_t n) {
  ByteCounts counts{};
  for (std::size_t i = 0; i < n; ++i) ++counts[p[i]];
  return counts;
}

Bytes RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(n);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

TEST(ByteCounts, CountEveryLengthAsAPlainLoopDoes) {
  // Lengths round the 8-byte words of the counting loop, and runs of one value.
  for (std::size_t n : {0u, 1u, 3u, 15u, 16u, 17u, 31u, 64u, 100003u}) {
    const Bytes random = RandomBytes(n, static_cast<unsigned>(n));
    ByteCounts counts{};
    CountBytes(random, counts);
    EXPECT_EQ(counts, ModelCounts(random.data(), n)) << n;
    const Bytes same(n, 0xA5);
    ByteCounts sameCounts{};
    CountBytes(same, sameCounts);
    EXPECT_EQ(sameCounts[0xA5], n);
    EXPECT_EQ(Total(sameCounts), n);
  }
  // Counting adds to what is there.
  ByteCounts twice{};
  CountBytes(BytesOf("ab"), twice);
  CountBytes(BytesOf("a"), twice);
  EXPECT_EQ(twice['a'], 2u);
  EXPECT_EQ(twice['b'], 1u);
}

TEST(ByteCounts, EntropyOfKnownSpreads) {
  struct Case {
    const char* name;
    int values;  // how many values occur, each equally often
    double bits;
  };
  for (const Case& c :
       {Case{"one value", 1, 0.0}, Case{"two", 2, 1.0}, Case{"sixteen", 16, 4.0}, Case{"all 256", 256, 8.0}}) {
    ByteCounts counts{};
    for (int v = 0; v < c.values; ++v) counts[static_cast<std::size_t>(v * (256 / c.values))] = 1000;
    EXPECT_NEAR(Entropy(counts), c.bits, 1e-9) << c.name;
  }
  EXPECT_EQ(Entropy(ByteCounts{}), 0.0);
  // 3/4 and 1/4: 0.811 bits.
  ByteCounts skewed{};
  skewed[0] = 3;
  skewed[1] = 1;
  EXPECT_NEAR(Entropy(skewed), -(0.75 * std::log2(0.75) + 0.25 * std::log2(0.25)), 1e-12);
}

TEST(ByteCounts, ColourScaleRunsFromDarkToLight) {
  EXPECT_EQ(EntropyColour(0), (Color{12, 14, 64}));
  EXPECT_EQ(EntropyColour(8), (Color{255, 250, 190}));
  // Outside the range: its ends.
  EXPECT_EQ(EntropyColour(-1), EntropyColour(0));
  EXPECT_EQ(EntropyColour(9), EntropyColour(8));
  auto lightness = [](Color c) { return 299 * c.r + 587 * c.g + 114 * c.b; };
  int previous = -1;
  for (int step = 0; step <= 80; ++step) {
    const int now = lightness(EntropyColour(step / 10.0));
    EXPECT_GT(now, previous) << step / 10.0;
    previous = now;
  }
}

class CountRangeTest : public LoadedDocument {};

TEST_F(CountRangeTest, ReadsTheDocumentSpanBySpan) {
  // Over three spans, from an offset inside the first to past the end.
  const Bytes bytes = RandomBytes(3 * kSpanBytes + 77, 7);
  Hold(bytes);
  EXPECT_EQ(CountRange(program.document, 0, bytes.size()), ModelCounts(bytes.data(), bytes.size()));
  EXPECT_EQ(CountRange(program.document, 5, 2 * kSpanBytes), ModelCounts(bytes.data() + 5, 2 * kSpanBytes));
  EXPECT_EQ(CountRange(program.document, 10, UINT64_MAX), ModelCounts(bytes.data() + 10, bytes.size() - 10));
  EXPECT_EQ(Total(CountRange(program.document, bytes.size(), 10)), 0u);
}

}  // namespace
}  // namespace tabulon::testing
