// SPDX-License-Identifier: GPL-3.0-or-later
// A stretch of the document after a replace run, as its old pieces read through the run's hits: the
// bytes between the hits come from the old pieces as they are read, each hit's removed bytes give way
// to the replacement. So a replace-all over a large stretch holds its hits' offsets (about two bytes a
// hit) rather than a new copy of every byte between them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "document/pieces.h"

namespace tabulon {

// When a replaced stretch is read through its hits rather than copied out: not when its bytes are
// fewer than `smallest` (a copy costs less than the source), nor over a gap of more than `widestGap`
// bytes without a hit (the old pieces there stay as they are, read without a copy), nor over more
// than `deepest` stretches read this way already. Hits are found in windows of 2^windowShift bytes.
struct ReplacedGeometry {
  std::uint64_t smallest = std::uint64_t{64} << 10;
  std::uint64_t widestGap = std::uint64_t{1} << 20;
  unsigned deepest = 8;
  unsigned windowShift = 16;
};
inline constexpr ReplacedGeometry kReplacedGeometry{};
// For tests: small values let a small document take every path.
void SetReplacedGeometry(ReplacedGeometry geometry);
const ReplacedGeometry& CurrentReplacedGeometry();

// Whether so many hits over so many bytes stand too close to be read through: their offsets would
// take over a quarter of the bytes, and a copy of the bytes costs little more.
inline bool TooDense(std::uint64_t hits, std::uint64_t bytes) {
  return hits * sizeof(std::uint16_t) > bytes / 4;
}

class ReplacedSource final : public ByteSource {
 public:
  // A stretch's hits gathered in order: offsets in the old document, each `removed` bytes long, apart.
  class Builder {
   public:
    Builder(Offset from, Offset removed, std::shared_ptr<const std::vector<std::uint8_t>> replacement);
    void Add(Offset hit) {
      const Offset within = hit - from_;
      const auto window = static_cast<std::size_t>(within >> shift_);
      if (window >= windowFirst_.size()) [[unlikely]]
        Reach(window);
      low_.push_back(static_cast<std::uint16_t>(within & ((Offset{1} << shift_) - 1)));
    }
    Offset from() const { return from_; }
    std::size_t hits() const { return low_.size(); }
    // The source for the old pieces [from, from+length) of `old`, the stretch's last hit within it.
    std::shared_ptr<ReplacedSource> Finish(const PieceTree& old, Offset length);

   private:
    void Reach(std::size_t window);
    Offset from_;
    Offset removed_;
    unsigned shift_;
    std::shared_ptr<const std::vector<std::uint8_t>> replacement_;
    std::vector<std::uint16_t> low_;
    std::vector<std::uint32_t> windowFirst_;
  };

  std::span<const std::uint8_t> Span(Offset at, Offset length) const override;
  void Read(Offset at, std::span<std::uint8_t> out) const override;
  unsigned Depth() const override { return depth_; }

  // The bytes of the stretch as the run left it.
  Offset length() const { return length_; }
  std::uint32_t hits() const { return hits_; }
  // The memory its hits hold.
  std::size_t IndexBytes() const;

 private:
  ReplacedSource() = default;
  Offset HitAt(std::uint32_t k, std::size_t window) const { return (static_cast<Offset>(window) << shift_) | low_[k]; }
  std::size_t WindowOf(std::uint32_t k) const;
  // Where hit k's replacement begins in the stretch as the run left it.
  Offset NewStart(std::uint32_t k) const {
    return HitAt(k, WindowOf(k)) + Offset{k} * inserted_ - Offset{k} * removed_;
  }
  void ReadSameLength(Offset at, std::span<std::uint8_t> out) const;

  PieceTree old_;
  Offset oldLength_ = 0;
  Offset length_ = 0;
  Offset removed_ = 0;
  Offset inserted_ = 0;
  unsigned shift_ = 16;
  unsigned depth_ = 1;
  std::uint32_t hits_ = 0;
  std::shared_ptr<const std::vector<std::uint8_t>> replacement_;
  std::vector<std::uint16_t> low_;          // each hit's offset within its window
  std::vector<std::uint32_t> windowFirst_;  // the first hit at or after each window, and the count at the end
};

}  // namespace tabulon
