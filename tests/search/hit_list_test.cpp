// SPDX-License-Identifier: GPL-3.0-or-later
// The compact list of a replace run's hits gives back every offset it was given, in order and from the
// last to the first, whatever their steps, and costs about a byte a hit for the close hits of a dense run
// and next to nothing for hits end to end.
#include "state/hit_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace tabulon {
namespace {

std::vector<std::uint64_t> ReadAll(const HitList& list, bool reversed) {
  std::vector<std::uint64_t> hits;
  HitList::Reader reader(list, reversed);
  for (std::uint64_t hit = 0; reader.Next(hit);) hits.push_back(hit);
  return hits;
}

// The same in batches of changing sizes, one hit read alone now and then between them.
std::vector<std::uint64_t> ReadInBatches(const HitList& list, bool reversed) {
  std::vector<std::uint64_t> hits;
  HitList::Reader reader(list, reversed);
  std::vector<std::uint64_t> batch(5000);
  for (std::size_t round = 0;; ++round) {
    const std::size_t want = std::size_t{1} + (round * 977) % batch.size();
    const std::size_t got = reader.Next(std::span<std::uint64_t>(batch.data(), want));
    hits.insert(hits.end(), batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(got));
    if (got < want) return hits;
    std::uint64_t hit = 0;
    if (round % 3 == 0 && reader.Next(hit)) hits.push_back(hit);
  }
}

TEST(HitList, GivesBackEveryHitBothWays) {
  std::mt19937_64 random(4242);
  struct Case {
    std::string name;
    std::vector<std::uint64_t> hits;
  };
  std::vector<Case> cases = {{"none", {}}, {"one", {7}}, {"the ends of 64 bits", {0, ~0ull, 1, ~0ull - 1, 1ull << 63}}};
  // Past several blocks: rising by small steps, falling, steps of every length, and one that wanders.
  Case rising{"rising", {}}, falling{"falling", {}}, wide{"steps of every length", {}}, wandering{"wandering", {}};
  std::uint64_t at = 3;
  for (int k = 0; k < 50000; ++k) rising.hits.push_back(at += 1 + random() % 30);
  for (int k = 0; k < 50000; ++k) falling.hits.push_back(at -= 1 + random() % 30);
  at = 0;
  for (int k = 0; k < 20000; ++k) wide.hits.push_back(at += random() >> (random() % 64));
  for (int k = 0; k < 20000; ++k) wandering.hits.push_back(random() >> (random() % 64));
  // Rows of equal steps (hits end to end), short and long, past the hits a block holds, rising and falling.
  Case rows{"rows", {}};
  at = 1u << 30;
  for (const int length : {1, 2, 3, 4, 5, 200000, 7, 65535, 65536, 65537, 2, 100}) {
    const std::uint64_t step = 1 + random() % 3;
    const bool up = random() % 2 == 0;
    for (int k = 0; k < length; ++k) rows.hits.push_back(up ? at += step : at -= step);
  }
  for (Case* c : {&rising, &falling, &wide, &wandering, &rows}) cases.push_back(*c);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HitList list;
    for (const std::uint64_t hit : c.hits) list.push_back(hit);
    ASSERT_EQ(list.size(), c.hits.size());
    EXPECT_EQ(list.empty(), c.hits.empty());
    EXPECT_EQ(ReadAll(list, false), c.hits);
    std::vector<std::uint64_t> reversed(c.hits.rbegin(), c.hits.rend());
    EXPECT_EQ(ReadAll(list, true), reversed);
    EXPECT_EQ(ReadInBatches(list, false), c.hits);
    EXPECT_EQ(ReadInBatches(list, true), reversed);
    EXPECT_EQ(list.ToVector(), c.hits);
    if (!c.hits.empty()) {
      EXPECT_EQ(list.front(), c.hits.front());
      EXPECT_EQ(list.back(), c.hits.back());
    }
    // A copy reads the same and grows on as the original would.
    HitList copy = list;
    EXPECT_EQ(copy, list);
    copy.push_back(12345);
    list.push_back(12345);
    EXPECT_EQ(ReadAll(copy, true), ReadAll(list, true));
  }
}

TEST(HitList, CloseHitsCostAboutAByteEachAndRowsOfThemAlmostNothing) {
  HitList list;
  constexpr std::uint64_t kHits = 1'000'000;
  for (std::uint64_t k = 0; k < kHits; ++k) list.push_back(1000 + k * 25 + k % 3);
  EXPECT_LT(list.MemoryBytes(), kHits * 11 / 10);
  HitList falling;
  for (std::uint64_t k = 0; k < kHits; ++k) falling.push_back(kHits * 60 - k * 60 - k % 2);
  EXPECT_LT(falling.MemoryBytes(), kHits * 22 / 10);
  // Hits end to end: a few bytes for each block of them.
  HitList row;
  for (std::uint64_t k = 0; k < kHits; ++k) row.push_back(k * 2);
  EXPECT_LT(row.MemoryBytes(), kHits / 100);
}

}  // namespace
}  // namespace tabulon
