// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/replaced_source.h"

#include <algorithm>
#include <cstring>

#include "document/spans.h"

namespace tabulon {
namespace {

ReplacedGeometry geometry = kReplacedGeometry;

// The old bytes between the hits of a run that changed the length are read in chunks this long: the
// gaps are short, and a read of the old pieces for each would cost more than the bytes.
constexpr std::size_t kOldChunkBytes = std::size_t{256} << 10;

// One chunk of old bytes for each depth: a stretch read through hits reads only shallower ones.
thread_local std::vector<std::unique_ptr<std::uint8_t[]>> oldChunks;

std::uint8_t* OldChunk(unsigned depth) {
  if (oldChunks.size() <= depth) oldChunks.resize(depth + 1);
  if (!oldChunks[depth]) oldChunks[depth].reset(new std::uint8_t[kOldChunkBytes]);
  return oldChunks[depth].get();
}

}  // namespace

void SetReplacedGeometry(ReplacedGeometry g) {
  geometry = g;
}

const ReplacedGeometry& CurrentReplacedGeometry() {
  return geometry;
}

ReplacedSource::Builder::Builder(Offset from, Offset removed,
                                 std::shared_ptr<const std::vector<std::uint8_t>> replacement)
    : from_(from), removed_(removed), shift_(geometry.windowShift), replacement_(std::move(replacement)) {}

void ReplacedSource::Builder::Reach(std::size_t window) {
  while (windowFirst_.size() <= window) windowFirst_.push_back(static_cast<std::uint32_t>(low_.size()));
}

std::shared_ptr<ReplacedSource> ReplacedSource::Builder::Finish(const PieceTree& old, Offset length) {
  std::shared_ptr<ReplacedSource> source(new ReplacedSource);
  const auto hits = static_cast<std::uint32_t>(low_.size());
  const std::size_t windows = length == 0 ? 0 : static_cast<std::size_t>(((length - 1) >> shift_) + 1);
  while (windowFirst_.size() <= windows) windowFirst_.push_back(hits);
  source->old_ = old;
  source->oldLength_ = length;
  source->removed_ = removed_;
  source->inserted_ = replacement_->size();
  source->length_ = length + Offset{hits} * source->inserted_ - Offset{hits} * removed_;
  source->shift_ = shift_;
  source->depth_ = DepthOf(old, 0, length) + 1;
  source->hits_ = hits;
  source->replacement_ = std::move(replacement_);
  if (low_.capacity() > low_.size() + low_.size() / 4) low_.shrink_to_fit();
  source->low_ = std::move(low_);
  source->windowFirst_ = std::move(windowFirst_);
  return source;
}

std::size_t ReplacedSource::IndexBytes() const {
  return sizeof(*this) + low_.capacity() * sizeof(std::uint16_t) + windowFirst_.capacity() * sizeof(std::uint32_t);
}

std::size_t ReplacedSource::WindowOf(std::uint32_t k) const {
  return static_cast<std::size_t>(std::upper_bound(windowFirst_.begin(), windowFirst_.end(), k) - windowFirst_.begin() -
                                  1);
}

std::span<const std::uint8_t> ReplacedSource::Span(Offset at, Offset length) const {
  const auto count = static_cast<std::size_t>(std::min({length, kSpanBytes, length_ - at}));
  std::uint8_t* out = MadeSpanBuffer();
  Read(at, {out, count});
  return {out, count};
}

void ReplacedSource::ReadSameLength(Offset at, std::span<std::uint8_t> out) const {
  ReadTree(old_, at, out);
  const Offset m = inserted_;
  const Offset end = at + out.size();
  const std::uint8_t* replacement = replacement_->data();
  // Only a hit from m-1 bytes before `at` on can reach into the bytes read.
  std::size_t window = static_cast<std::size_t>((at - std::min(at, m - 1)) >> shift_);
  for (std::uint32_t k = windowFirst_[window]; k < hits_; ++k) {
    while (windowFirst_[window + 1] <= k) ++window;
    const Offset hit = HitAt(k, window);
    if (hit >= end) break;
    if (hit >= at && hit + m <= end) {
      CopyFew(out.data() + (hit - at), replacement, static_cast<std::size_t>(m));
    } else if (hit + m > at) {
      const Offset from = std::max(hit, at);
      const Offset to = std::min(hit + m, end);
      std::memcpy(out.data() + (from - at), replacement + (from - hit), static_cast<std::size_t>(to - from));
    }
  }
}

void ReplacedSource::Read(Offset at, std::span<std::uint8_t> out) const {
  if (out.empty()) return;
  if (removed_ == inserted_) {
    ReadSameLength(at, out);
    return;
  }
  const Offset n = removed_;
  const Offset m = inserted_;
  // The first hit whose replacement ends past `at` (with nothing inserted: that begins past it).
  std::uint32_t k = 0;
  for (std::uint32_t high = hits_; k < high;) {
    const std::uint32_t middle = k + (high - k) / 2;
    if (NewStart(middle) + m > at)
      high = middle;
    else
      k = middle + 1;
  }
  std::size_t window = k < hits_ ? WindowOf(k) : 0;
  Offset start = k < hits_ ? NewStart(k) : length_;  // where hit k's replacement begins, or the end
  const std::uint8_t* replacement = replacement_->data();
  const Offset end = at + out.size();
  std::uint8_t* to = out.data();
  Offset o = at;
  const auto next = [&] {
    if (++k < hits_) {
      while (windowFirst_[window + 1] <= k) ++window;
      start = HitAt(k, window) + Offset{k} * m - Offset{k} * n;
    } else {
      start = length_;
    }
  };
  if (start < o) {
    // Within hit k's replacement.
    const auto count = static_cast<std::size_t>(std::min(m - (o - start), end - o));
    CopyFew(to, replacement + (o - start), count);
    to += count;
    o += count;
    next();
  }
  std::uint8_t* chunk = nullptr;
  Offset chunkFrom = 0;
  Offset chunkTo = 0;
  while (o < end) {
    // The old bytes up to hit k, from where they stood before the k hits before them moved them.
    const auto gap = static_cast<std::size_t>(std::min(start, end) - o);
    const Offset old = o + Offset{k} * n - Offset{k} * m;
    if (gap >= kOldChunkBytes / 4) {
      ReadTree(old_, old, {to, gap});
    } else if (gap > 0) {
      if (old < chunkFrom || old + gap > chunkTo || !chunk) {
        if (!chunk) chunk = OldChunk(depth_);
        chunkFrom = old;
        chunkTo = std::min(oldLength_, old + kOldChunkBytes);
        ReadTree(old_, chunkFrom, {chunk, static_cast<std::size_t>(chunkTo - chunkFrom)});
      }
      CopyFew(to, chunk + (old - chunkFrom), gap);
    }
    to += gap;
    o += gap;
    if (o == end) break;
    const auto count = static_cast<std::size_t>(std::min(m, end - o));
    CopyFew(to, replacement, count);
    to += count;
    o += count;
    next();
  }
}

}  // namespace tabulon
