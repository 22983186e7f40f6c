// SPDX-License-Identifier: GPL-3.0-or-later
// The four number bases: the record of a dump line in each, and the digits typed so far.
#pragma once

#include <array>
#include <cstdint>

#include "state/document_state.h"

namespace tabulon {

enum DisplayBase : int { kHex = 0, kOctal = 1, kBinary = 2, kDecimal = 3 };

inline constexpr int kMinLineWidth = 63;
inline constexpr const char* kDecimalOffsetFormat = "%08lu";
inline constexpr const char* kDecimalBlankOffset = "        ";

struct BaseLayout {
  int digitsPerByte = 2;
  int groupSize = 8;
  int bytesPerLine = 16;
  int offsetWidth = 8;
  const char* offsetFormat = "%08lx";
  const char* blankOffset = "        ";
  const char* cellFormat = "%02x";
  const char* blankCell = "  ";
  const char* cellScanFormat = "%x";  // nullptr for Binary, read by BinaryTextToByte
  const char* digitSet = "0123456789abcdef";
  const char* baseName = "Hex";
  const char* radixName = "Hex";
  const char* entryFormat = "%lx";
  const char* skipEntryFormat = "%x";
  const char* settingsKey = "Hex Width";
  int defaultBytesPerLine = 16;
  // Derived from bytesPerLine.
  int digitsWidth = 0;
  int asciiWidth = 0;
  int lineWidth = 0;
  // For a document past 4 GiB (FitOffsetColumn): the digits every offset text of the column, and the
  // cursor's of the status line, are padded to with zeros; 0 below, where the formats alone write them.
  int columnDigits = 0;
  int cursorDigits = 0;
};

// The width of a dump line in characters: never below kMinLineWidth.
inline int LineWidthOf(int offsetWidth, int digitsWidth, int asciiWidth) {
  return offsetWidth + digitsWidth + asciiWidth + 5 > kMinLineWidth ? offsetWidth + digitsWidth + asciiWidth + 5
                                                                    : kMinLineWidth;
}

// Below this size every offset fits 32 bits and the offset texts are the formats' own.
inline constexpr Offset kWideOffsetSize = (Offset{1} << 32) + 1;

// The digits a number takes in a radix.
inline int DigitCount(Offset value, unsigned radix) {
  int digits = 1;
  for (; value >= radix; value /= radix) ++digits;
  return digits;
}

// The radix of a base's offsets: octal for Octal, hex for the others.
inline unsigned OffsetRadix(const BaseLayout& layout) {
  for (const char* c = layout.offsetFormat; *c != '\0'; ++c)
    if (*c == 'o') return 8;
  return 16;
}

// A base's layout for a document of `size` bytes. Past 4 GiB the offset column is as wide as the last
// line's number or the last byte's offset needs (whichever the column shows), and never narrower than
// the base's own; every offset text is padded with zeros to it, so that the column stays straight.
inline BaseLayout FitOffsetColumn(const BaseLayout& base, Offset size, bool decimalAddresses, bool lineNumbers) {
  if (size < kWideOffsetSize) return base;
  BaseLayout l = base;
  const Offset last = size - 1;
  const unsigned radix = decimalAddresses ? 10 : OffsetRadix(base);
  const int ownDigits = decimalAddresses ? 8 : base.offsetWidth;
  l.cursorDigits = DigitCount(last, radix) > ownDigits ? DigitCount(last, radix) : ownDigits;
  const int shown = lineNumbers ? DigitCount(last / static_cast<Offset>(base.bytesPerLine), 10) : l.cursorDigits;
  l.columnDigits = shown > (lineNumbers ? 8 : ownDigits) ? shown : (lineNumbers ? 8 : ownDigits);
  l.offsetWidth = l.columnDigits > base.offsetWidth ? l.columnDigits : base.offsetWidth;
  l.lineWidth = LineWidthOf(l.offsetWidth, l.digitsWidth, l.asciiWidth);
  return l;
}

using BaseLayouts = std::array<BaseLayout, 4>;

// The lines a document of `size` bytes takes; the document keeps ViewState::lineCount at it.
inline Offset LineCount(Offset size, const BaseLayout& layout) {
  auto w = static_cast<Offset>(layout.bytesPerLine);
  return size / w + (size % w != 0 ? 1 : 0);
}

// The four records with the given widths; the fixed fields are the same on every call. Built in
// view/base_layout.cpp; declared here because a new program starts with the default widths.
BaseLayouts BuildBaseLayout(int hexWidth, int octalWidth, int binaryWidth, int decimalWidth);

// The digits typed so far for the byte at the cursor.
struct PendingDigits {
  char text[9] = "  ";
  int count = 0;
};

}  // namespace tabulon
