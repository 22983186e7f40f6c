// SPDX-License-Identifier: GPL-3.0-or-later
// What a typed pattern of Block Fill or a search is read as.
#pragma once

namespace tabulon {

// One of the eight value formats (in the order of the value-format table), the digits of the current
// base, or text.
enum PatternFormat : int {
  kFormatS8,
  kFormatU8,
  kFormatS16,
  kFormatU16,
  kFormatS32,
  kFormatU32,
  kFormatFP32,
  kFormatFP64,
  kFormatDigits,
  kFormatText,
};
inline constexpr int kPatternFormatCount = 10;

}  // namespace tabulon
