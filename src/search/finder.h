// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a byte pattern in a run of bytes, forward or backward, exactly or with the letters a to z
// folded to their capitals.
#pragma once

#include <array>
#include <cstdint>

namespace tabulon {

// A pattern prepared once for many scans. Two of its bytes, the rarest by a fixed table of how often
// bytes occur in files, are looked for 16 windows at a time; only the windows holding both are compared
// whole.
class Finder {
 public:
  // `pattern` must outlive the finder; `length` is at least 1.
  Finder(const std::uint8_t* pattern, std::uint32_t length, bool fold);

  std::uint32_t length() const { return length_; }
  // Whether the window of length() bytes equals the pattern.
  bool Matches(const std::uint8_t* window) const;
  // Whether the first `count` bytes (at most length()) equal those of the pattern.
  bool MatchesStart(const std::uint8_t* bytes, std::uint32_t count) const;
  // The lowest c in first..last whose window matches, or -1. Every window there must lie within `bytes`.
  std::int64_t Forward(const std::uint8_t* bytes, std::int64_t first, std::int64_t last) const;
  // The highest c in last..first (first >= last) whose window matches, or -1.
  std::int64_t Backward(const std::uint8_t* bytes, std::int64_t first, std::int64_t last) const;

 private:
  const std::uint8_t* pattern_;
  std::uint32_t length_;
  bool fold_;
  // The two anchors: their positions in the pattern, the bits that folding ignores (0x20 for a letter
  // when folding, else 0) and the byte that remains with those bits set.
  std::uint32_t at_[2] = {0, 0};
  std::uint8_t ignore_[2] = {0, 0};
  std::uint8_t want_[2] = {0, 0};
  std::array<std::uint8_t, 256> folded_pattern_{};  // the pattern folded, for Matches
};

}  // namespace tabulon
