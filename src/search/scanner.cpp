// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/scanner.h"

#include <algorithm>
#include <cstring>

#include "document/spans.h"
#include "state/search_state.h"

namespace tabulon {
namespace {

SpanScanner::SpanCut spanCut = nullptr;

// A backward scan first walks this many windows below where it stands, then twice as many at each
// further walk: a hit close below costs little, a long way down costs few walks.
constexpr std::uint64_t kFirstWalk = std::uint64_t{64} << 10;

std::int64_t Index(Offset offset) {
  return static_cast<std::int64_t>(offset);
}

}  // namespace

void SpanScanner::SetSpanCut(SpanCut cut) {
  spanCut = cut;
}

SpanScanner::SpanScanner(const Document& document, const Finder& finder, ProgressHook progress)
    : document_(document), finder_(finder), progress_(std::move(progress)) {}

void SpanScanner::Fetch(Offset at, std::uint64_t length) {
  std::uint64_t limit = std::min(length, kSpanBytes);
  if (spanCut) limit = std::min(limit, std::max<std::uint64_t>(spanCut(at), 1));
  span_ = SpanAt(document_, at, limit);
  spanAt_ = at;
}

void SpanScanner::Read(Offset at, std::span<std::uint8_t> out) {
  if (Holds(at) && SpanEnd() - at >= out.size()) {
    std::memcpy(out.data(), span_.data() + (at - spanAt_), out.size());
    return;
  }
  span_ = {};
  ReadBytes(document_, at, out);
}

bool SpanScanner::Report() {
  if (!progress_ || tested_ < nextReport_) return true;
  nextReport_ = tested_ + kSlice;
  span_ = {};  // the window may paint meanwhile
  if (!progress_(tested_)) cancelled_ = true;
  return !cancelled_;
}

std::optional<Offset> SpanScanner::Edge(Offset first, Offset last, bool highest) {
  const Offset n = finder_.length();
  std::uint8_t stitched[2 * kSearchPatternLimit];
  const std::size_t own = static_cast<std::size_t>(SpanEnd() - first);
  const std::size_t wanted = static_cast<std::size_t>(last - first + n);
  std::memcpy(stitched, span_.data() + (first - spanAt_), own);
  const Offset end = SpanEnd();
  span_ = {};
  const std::size_t got = own + ReadBytes(document_, end, std::span<std::uint8_t>(stitched + own, wanted - own));
  if (got < n) return std::nullopt;  // the document ended early: no window there lies within it
  const std::int64_t lastWindow = std::min(Index(last - first), static_cast<std::int64_t>(got - n));
  const std::int64_t hit =
      highest ? finder_.Backward(stitched, lastWindow, 0) : finder_.Forward(stitched, 0, lastWindow);
  if (hit < 0) return std::nullopt;
  return first + static_cast<Offset>(hit);
}

std::optional<Offset> SpanScanner::ForwardAcross(Offset first, Offset last) {
  if (cancelled_ || first > last) return std::nullopt;
  const Offset n = finder_.length();
  Offset c = first;
  while (c <= last) {
    if (!Holds(c)) {
      if (!Report()) return std::nullopt;
      Fetch(c, last + n - c);
      if (span_.empty()) return std::nullopt;
    }
    const Offset end = SpanEnd();
    if (end - c >= n) {
      // The windows wholly inside the span.
      const Offset inner = std::min(last, end - n);
      const std::int64_t hit = finder_.Forward(span_.data(), Index(c - spanAt_), Index(inner - spanAt_));
      if (hit >= 0) {
        tested_ += spanAt_ + static_cast<Offset>(hit) - c + 1;
        return spanAt_ + static_cast<Offset>(hit);
      }
      tested_ += inner - c + 1;
      c = inner + 1;
      if (c > last || c >= end) continue;
    }
    // The windows that begin in this span and end in a later one.
    const Offset edgeLast = std::min(last, end - 1);
    tested_ += edgeLast - c + 1;
    if (const std::optional<Offset> hit = Edge(c, edgeLast, false)) return hit;
    c = edgeLast + 1;
  }
  return std::nullopt;
}

std::optional<Offset> SpanScanner::Backward(Offset first, Offset last) {
  if (cancelled_ || first < last) return std::nullopt;
  const Offset n = finder_.length();
  Offset top = first;
  std::uint64_t walk = kFirstWalk;
  for (;;) {
    if (Holds(top) && SpanEnd() - top >= n) {
      // Every window from top down to the span's start lies in the held span.
      const Offset low = std::max(last, spanAt_);
      const std::int64_t hit = finder_.Backward(span_.data(), Index(top - spanAt_), Index(low - spanAt_));
      if (hit >= 0) {
        tested_ += top - (spanAt_ + static_cast<Offset>(hit)) + 1;
        return spanAt_ + static_cast<Offset>(hit);
      }
      tested_ += top - low + 1;
      if (low == last) return std::nullopt;
      top = low - 1;
      continue;
    }
    // Spans come only forward from an offset: walk up from below through the spans that hold the
    // windows from..top, keeping the highest hit; the last span walked holds it.
    if (!Report()) return std::nullopt;
    const Offset from = top - std::min<Offset>(walk - 1, top - last);
    std::optional<Offset> best;
    Offset bestSpan = 0;
    for (Offset c = from; c <= top;) {
      Fetch(c, top + n - c);
      if (span_.empty()) return best;
      const Offset end = SpanEnd();
      std::optional<Offset> found;
      Offset next = c;
      if (end - c >= n) {
        const Offset inner = std::min(top, end - n);
        const std::int64_t hit = finder_.Backward(span_.data(), Index(inner - c), 0);
        if (hit >= 0) found = c + static_cast<Offset>(hit);
        next = inner + 1;
      }
      if (next <= top && next < end) {
        const Offset edgeLast = std::min(top, end - 1);
        if (const std::optional<Offset> hit = Edge(next, edgeLast, true)) found = hit;
        next = edgeLast + 1;
      }
      if (found) {
        best = found;
        bestSpan = c;
      }
      c = next;
    }
    tested_ += top - from + 1;
    if (best) {
      // The next scan goes on below the hit: hold its span again.
      Fetch(bestSpan, *best + n - bestSpan);
      return best;
    }
    if (from == last) return std::nullopt;
    top = from - 1;
    walk = std::min(walk * 2, kSlice);
  }
}

}  // namespace tabulon
