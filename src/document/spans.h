// SPDX-License-Identifier: GPL-3.0-or-later
// The read point of the document's bytes: a range copied out, one byte, or its bytes as contiguous
// spans in order for the scans. Code outside document/ reads the bytes only through here, so how the
// document holds them stays its own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "state/document_state.h"

namespace tabulon {

// Copies the bytes at..at+out.size()-1 into out, cut at the document's end; the number copied.
std::size_t ReadBytes(const Document& document, Offset at, std::span<std::uint8_t> out);
// The byte at `at`, which must lie within the document.
std::uint8_t ByteAt(const Document& document, Offset at);

// A span is at most this long, so a scan can stop, report or yield between spans.
inline constexpr std::uint64_t kSpanBytes = std::uint64_t{1} << 20;

// Room for kSpanBytes of a span that is made rather than found (a flipped piece's, a replaced
// stretch's): a buffer of a small ring kept per thread, so that a span stays valid while its thread
// reads a few more.
std::uint8_t* MadeSpanBuffer();

// The bytes from `offset` on, at most `length` of them and at most to the end of one contiguous span;
// empty at or past the end of the document.
std::span<const std::uint8_t> SpanAt(const Document& document, std::uint64_t offset, std::uint64_t length);

// Calls visit(span) for the bytes offset..offset+length-1 (cut at the document's end) in order; visit
// returns false to stop. False when it stopped.
template <typename Visit>
bool ForEachSpan(const Document& document, std::uint64_t offset, std::uint64_t length, Visit&& visit) {
  const std::uint64_t end = offset + std::min<std::uint64_t>(length, UINT64_MAX - offset);
  while (offset < end) {
    const std::span<const std::uint8_t> span = SpanAt(document, offset, std::min(end - offset, kSpanBytes));
    if (span.empty()) break;
    if (!visit(span)) return false;
    offset += span.size();
  }
  return true;
}

}  // namespace tabulon
