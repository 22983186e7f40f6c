// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/byte_counts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/spans.h"

namespace tabulon {

void CountBytes(std::span<const std::uint8_t> bytes, ByteCounts& counts) {
  // Eight tables, one per byte of each 64-bit word read: a run of one value (zeros, padding) would make
  // a single table wait on its own last store for every byte. 32-bit counters keep the tables in the
  // first-level cache; they are emptied into `counts` before they could overflow.
  constexpr std::size_t kFlush = std::size_t{1} << 31;
  std::array<std::array<std::uint32_t, 256>, 8> tables{};
  const std::uint8_t* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const std::size_t chunk = std::min(left, kFlush);
    const std::uint8_t* end = p + chunk;
    for (; end - p >= 8; p += 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      ++tables[0][word & 0xFF];
      ++tables[1][(word >> 8) & 0xFF];
      ++tables[2][(word >> 16) & 0xFF];
      ++tables[3][(word >> 24) & 0xFF];
      ++tables[4][(word >> 32) & 0xFF];
      ++tables[5][(word >> 40) & 0xFF];
      ++tables[6][(word >> 48) & 0xFF];
      ++tables[7][word >> 56];
    }
    for (; p < end; ++p) ++tables[0][*p];
    for (std::size_t v = 0; v < 256; ++v) {
      std::uint64_t sum = 0;
      for (auto& table : tables) {
        sum += table[v];
        table[v] = 0;
      }
      counts[v] += sum;
    }
    left -= chunk;
  }
}

ByteCounts CountRange(const Document& document, std::uint64_t offset, std::uint64_t length) {
  ByteCounts counts{};
  ForEachSpan(document, offset, length, [&](std::span<const std::uint8_t> span) {
    CountBytes(span, counts);
    return true;
  });
  return counts;
}

std::uint64_t Total(const ByteCounts& counts) {
  std::uint64_t total = 0;
  for (std::uint64_t c : counts) total += c;
  return total;
}

double Entropy(const ByteCounts& counts) {
  const std::uint64_t total = Total(counts);
  if (total == 0) return 0;
  // H = log2(N) - (1/N) * sum(c * log2(c)).
  double sum = 0;
  for (std::uint64_t c : counts)
    if (c > 1) sum += static_cast<double>(c) * std::log2(static_cast<double>(c));
  const double n = static_cast<double>(total);
  return std::clamp(std::log2(n) - sum / n, 0.0, 8.0);
}

Color EntropyColour(double bitsPerByte) {
  struct Stop {
    double at;
    Color colour;
  };
  static constexpr Stop kStops[] = {
      {0.0, {12, 14, 64}},  {2.0, {68, 36, 140}},  {4.0, {160, 50, 120}},
      {6.0, {232, 92, 52}}, {7.0, {250, 170, 40}}, {8.0, {255, 250, 190}},
  };
  const double x = std::clamp(std::isnan(bitsPerByte) ? 0.0 : bitsPerByte, 0.0, 8.0);
  std::size_t i = 1;
  while (i + 1 < std::size(kStops) && x > kStops[i].at) ++i;
  const Stop& a = kStops[i - 1];
  const Stop& b = kStops[i];
  const double t = (x - a.at) / (b.at - a.at);
  auto mix = [t](std::uint8_t from, std::uint8_t to) {
    return static_cast<std::uint8_t>(std::lround(from + (to - from) * t));
  };
  return {mix(a.colour.r, b.colour.r), mix(a.colour.g, b.colour.g), mix(a.colour.b, b.colour.b)};
}

}  // namespace tabulon
