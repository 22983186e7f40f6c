// SPDX-License-Identifier: GPL-3.0-or-later
// The finder run over the document through its read point: span by span, with the windows that
// straddle two spans tested in a small stitched buffer, so that no span is ever copied whole.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/long_work.h"
#include "search/finder.h"
#include "state/document_state.h"

namespace tabulon {

// One scanner serves the scans of one pass over a document that does not change meanwhile (a change
// of the bytes needs a new scanner). It keeps the span it last looked at, so that the many short scans
// of a run of dense hits do not look their span up again each time; it lets go of that span before
// anything else may read the document (a read of its own, the progress hook, which lets the window
// paint), since a span is only good until the next read.
class SpanScanner {
 public:
  // `progress` is told the windows tested so far about every kSlice of them, between two spans; once
  // it says false the scanner is cancelled and every scan finds nothing.
  SpanScanner(const Document& document, const Finder& finder, ProgressHook progress = {});

  // The lowest window start c in first..last whose window matches; every window there must lie within
  // the document (last + length <= size).
  std::optional<Offset> Forward(Offset first, Offset last) {
    // The common case of a run of dense hits: the next one within the span held.
    if (Holds(first) && SpanEnd() - first >= finder_.length() && first <= last) {
      const Offset inner = std::min<Offset>(last, SpanEnd() - finder_.length());
      const std::int64_t hit = finder_.Forward(span_.data(), static_cast<std::int64_t>(first - spanAt_),
                                               static_cast<std::int64_t>(inner - spanAt_));
      if (hit >= 0) {
        const Offset at = spanAt_ + static_cast<Offset>(hit);
        tested_ += at - first + 1;
        return at;
      }
      tested_ += inner - first + 1;
      if (inner == last) return std::nullopt;
      first = inner + 1;
    }
    return ForwardAcross(first, last);
  }
  // The highest c in last..first (first >= last) whose window matches, under the same rule.
  std::optional<Offset> Backward(Offset first, Offset last);
  // The bytes at..at+out.size()-1, which lie within the document.
  void Read(Offset at, std::span<std::uint8_t> out);

  bool cancelled() const { return cancelled_; }

  static constexpr std::uint64_t kSlice = std::uint64_t{1} << 20;

  // A test's seam: when set, a span starting at `at` reaches at most cut(at) bytes (at least 1), so
  // that a test can put span boundaries wherever it wants over any document.
  using SpanCut = std::uint64_t (*)(Offset at);
  static void SetSpanCut(SpanCut cut);

 private:
  // Forward from where the held span does not reach or holds no further hit.
  std::optional<Offset> ForwardAcross(Offset first, Offset last);
  bool Holds(Offset at) const { return !span_.empty() && at >= spanAt_ && at - spanAt_ < span_.size(); }
  Offset SpanEnd() const { return spanAt_ + span_.size(); }
  // Holds the span from `at` on, at most `length` bytes of it.
  void Fetch(Offset at, std::uint64_t length);
  // The windows first..last that begin in the held span and reach past its end, tested in a stitched
  // copy of their bytes: the lowest (or highest) hit. Lets go of the span.
  std::optional<Offset> Edge(Offset first, Offset last, bool highest);
  // Tells the hook when a slice has been tested since it was last told; false once cancelled.
  bool Report();

  const Document& document_;
  const Finder& finder_;
  ProgressHook progress_;
  std::span<const std::uint8_t> span_;
  Offset spanAt_ = 0;
  std::uint64_t tested_ = 0;
  std::uint64_t nextReport_ = kSlice;
  bool cancelled_ = false;
};

}  // namespace tabulon
