// SPDX-License-Identifier: GPL-3.0-or-later
// Span boundaries wherever a test wants them, over any document, through the scanner's seam: so that
// every search and replace path meets windows that straddle two spans or more.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "search/scanner.h"

namespace tabulon::testing {

class ShortSpans {
 public:
  // Boundaries at the offsets given (each one begins a span).
  explicit ShortSpans(std::vector<Offset> boundaries) {
    boundaries_ = std::move(boundaries);
    period_ = 0;
    SpanScanner::SetSpanCut(&Cut);
  }
  // Boundaries scattered at random, about one in `period` offsets (1: every byte is a span of its own).
  ShortSpans(std::uint32_t period, std::uint32_t seed) {
    boundaries_.clear();
    period_ = period;
    seed_ = seed;
    SpanScanner::SetSpanCut(&Cut);
  }
  ~ShortSpans() { SpanScanner::SetSpanCut(nullptr); }
  ShortSpans(const ShortSpans&) = delete;
  ShortSpans& operator=(const ShortSpans&) = delete;

 private:
  // The span from `at` reaches to the next boundary.
  static std::uint64_t Cut(Offset at) {
    if (period_ == 0) {
      std::uint64_t cut = UINT64_MAX;
      for (Offset b : boundaries_)
        if (b > at) cut = std::min(cut, b - at);
      return cut;
    }
    for (Offset b = at + 1;; ++b) {
      std::uint64_t h = (b ^ seed_) * 0x9E3779B97F4A7C15u;
      h ^= h >> 29;
      if (h % period_ == 0 || b - at >= 64u * period_) return b - at;
    }
  }

  static inline std::vector<Offset> boundaries_;
  static inline std::uint32_t period_ = 0;
  static inline std::uint32_t seed_ = 0;
};

}  // namespace tabulon::testing
