// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/spans.h"

#include <array>
#include <cstring>
#include <memory>

#include "document/pieces.h"

namespace tabulon {
namespace {

// Where this thread read last: the next read in the same piece finds it at once.
struct LastPiece {
  std::uint64_t stamp = 0;
  Offset start = 0;
  const PieceNode* node = nullptr;
};
thread_local LastPiece last;

// The buffers of made spans, taken in turn. Eight, since a flipped piece over a replaced stretch
// takes two for one span.
struct MadeSpans {
  std::array<std::unique_ptr<std::uint8_t[]>, 8> buffers;
  std::size_t next = 0;
};
thread_local MadeSpans madeSpans;

// The span this thread was handed last: a short read inside it (a value, a line) is a copy and no more.
struct LastSpan {
  std::uint64_t stamp = 0;
  Offset start = 0;
  std::span<const std::uint8_t> bytes;
};
thread_local LastSpan lastSpan;

}  // namespace

std::uint8_t* MadeSpanBuffer() {
  std::unique_ptr<std::uint8_t[]>& buffer = madeSpans.buffers[madeSpans.next];
  madeSpans.next = (madeSpans.next + 1) % madeSpans.buffers.size();
  if (!buffer) buffer.reset(new std::uint8_t[kSpanBytes]);
  return buffer.get();
}

std::span<const std::uint8_t> SpanAt(const Document& document, std::uint64_t offset, std::uint64_t length) {
  if (offset >= document.size || length == 0 || !document.pieces) return {};
  const PieceNode* node = nullptr;
  Offset start = 0;
  if (last.stamp == document.stamp && last.node && offset >= last.start &&
      offset - last.start < last.node->piece.length) {
    node = last.node;
    start = last.start;
  } else {
    node = FindPiece(document.pieces, offset, start);
    if (!node) return {};
    last = {document.stamp, start, node};
  }
  const Piece& piece = node->piece;
  const Offset within = offset - start;
  const Offset wanted = std::min(length, piece.length - within);
  if (!piece.inverted) {
    // The source hands out as much as its span holds for the same price: all of it is kept for the
    // short reads that follow (the values of an export, the lines of a dump), only `wanted` returned.
    const std::span<const std::uint8_t> span =
        piece.source->Span(piece.from + within, std::min(piece.length - within, kSpanBytes));
    lastSpan = {document.stamp, offset, span};
    return span.first(static_cast<std::size_t>(std::min<Offset>(wanted, span.size())));
  }
  std::uint8_t* out = MadeSpanBuffer();
  const std::size_t count = static_cast<std::size_t>(std::min(wanted, kSpanBytes));
  std::size_t done = 0;
  while (done < count) {
    const std::span<const std::uint8_t> span = piece.source->Span(piece.from + within + done, count - done);
    for (std::size_t k = 0; k < span.size(); ++k) out[done + k] = static_cast<std::uint8_t>(~span[k]);
    done += span.size();
  }
  lastSpan = {document.stamp, offset, {out, count}};
  return {out, count};
}

std::size_t ReadBytes(const Document& document, Offset at, std::span<std::uint8_t> out) {
  if (lastSpan.stamp == document.stamp && at >= lastSpan.start && at - lastSpan.start < lastSpan.bytes.size() &&
      out.size() <= lastSpan.bytes.size() - (at - lastSpan.start) && document.stamp != 0) {
    std::memcpy(out.data(), lastSpan.bytes.data() + (at - lastSpan.start), out.size());
    return out.size();
  }
  std::size_t done = 0;
  while (done < out.size()) {
    const std::span<const std::uint8_t> span = SpanAt(document, at + done, out.size() - done);
    if (span.empty()) break;
    std::memcpy(out.data() + done, span.data(), span.size());
    done += span.size();
  }
  return done;
}

std::uint8_t ByteAt(const Document& document, Offset at) {
  TABULON_ASSERT(at < document.size, "the offset must lie within the document");
  if (lastSpan.stamp == document.stamp && at >= lastSpan.start && at - lastSpan.start < lastSpan.bytes.size() &&
      document.stamp != 0)
    return lastSpan.bytes[at - lastSpan.start];
  const std::span<const std::uint8_t> span = SpanAt(document, at, 4096);
  return span.empty() ? 0 : span[0];
}

}  // namespace tabulon
