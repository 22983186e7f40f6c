// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/base_layout.h"

#include <algorithm>
#include <cstring>

#include "text/format.h"

namespace tabulon {
namespace {

// Turns a byte's place in a line into character columns and back. BuildBaseLayout takes each
// base's constants from Fixed; SetBytesPerLine then sets the width and runs Derive, so the area
// widths stay in step with it. DigitColumn and AsciiColumn place a byte from those widths, and
// ByteAtColumn inverts both, so the three must change together.
void Derive(BaseLayout& l) {
  int w = l.bytesPerLine;
  l.digitsWidth = l.digitsPerByte * w + (w - 1) / l.groupSize;
  l.asciiWidth = w + (w - 1) / l.groupSize;
  l.lineWidth = LineWidthOf(l.offsetWidth, l.digitsWidth, l.asciiWidth);
}

BaseLayout Fixed(int base) {
  BaseLayout l;
  switch (base) {
    case kOctal:
      l = {3,    4,          12,    9,     "%09lo", "         ", "%03o",        "   ",
           "%o", "01234567", "Oct", "Oct", "%lo",   "%o",        "Octal Width", 12};
      break;
    case kBinary:
      l = {8,       1,    4,     8,     "%08lx", "        ", "%8s",          "        ",
           nullptr, "01", "Bin", "Hex", "%lx",   "%x",       "Binary Width", 4};
      break;
    case kDecimal:
      l = {3,     5,     10,    8,    "%08lx",         "        ", "%03u", "   ", "%u", "0123456789",
           "Dec", "Hex", "%lx", "%x", "Decimal Width", 10};
      break;
    default:
      break;  // the Hex defaults of the record
  }
  return l;
}

}  // namespace

BaseLayouts BuildBaseLayout(int hexWidth, int octalWidth, int binaryWidth, int decimalWidth) {
  BaseLayouts layouts;
  // In the order of the base numbers, since b picks both the width and the constants.
  const int widths[4] = {hexWidth, octalWidth, binaryWidth, decimalWidth};
  for (int b = 0; b < 4; ++b) {
    layouts[static_cast<std::size_t>(b)] = Fixed(b);
    SetBytesPerLine(layouts, b, widths[b]);
  }
  return layouts;
}

void SetBytesPerLine(BaseLayouts& layouts, int base, int bytesPerLine) {
  BaseLayout& l = layouts[static_cast<std::size_t>(base)];
  l.bytesPerLine = bytesPerLine;
  Derive(l);
}

int DigitColumn(const BaseLayout& l, int j) {
  // Three blanks follow the offset, and one each full group before j: decimal byte 5 starts at 8 +
  // 3 + 15 + 1 = 27.
  return l.offsetWidth + 3 + l.digitsPerByte * j + j / l.groupSize;
}

int AsciiColumn(const BaseLayout& l, int j) {
  return l.offsetWidth + l.digitsWidth + 6 + j + j / l.groupSize;
}

std::optional<int> ByteAtColumn(const BaseLayout& l, int c) {
  int p = c - l.offsetWidth - 3;
  if (p >= 0 && p < l.digitsWidth) {
    int s = l.groupSize * l.digitsPerByte + 1;
    // The last column of a group's stride is its blank. With decimal's stride of 16, p = 15 is no
    // byte, while p = 16 gives (16 - 1) / 3 = 5.
    if ((p + 1) % s == 0) return std::nullopt;
    return (p - p / s) / l.digitsPerByte;
  }
  int q = c - l.digitsWidth - l.offsetWidth - 6;
  if (q >= 0 && q < l.asciiWidth) {
    if ((q + 1) % (l.groupSize + 1) == 0) return std::nullopt;
    return q - q / (l.groupSize + 1);
  }
  return std::nullopt;
}

std::string ByteToBinaryText(std::uint8_t b) {
  std::string t = "00000000";
  // Bit 0 lands in the last character: 5 gives "00000101".
  for (int i = 0; i < 8; ++i)
    if (b & (1u << i)) t[static_cast<std::size_t>(7 - i)] = '1';
  return t;
}

std::string FormatCell(const BaseLayout& l, int base, std::uint8_t byte) {
  if (base == kBinary) return text::Format(l.cellFormat, {ByteToBinaryText(byte)});
  return text::Format(l.cellFormat, {static_cast<std::uint32_t>(byte)});
}

DigitGroups DigitGroupsOf(const BaseLayout& layout) {
  // Binary's null scan format has to be caught before RadixOfFormat reads it.
  if (layout.cellScanFormat == nullptr) return {layout.digitsPerByte, DigitRadix::Binary};
  switch (text::RadixOfFormat(layout.cellScanFormat)) {
    case text::Radix::Hex:
      return {layout.digitsPerByte, DigitRadix::Hex};
    case text::Radix::Octal:
      return {layout.digitsPerByte, DigitRadix::Octal};
    case text::Radix::Decimal:
      break;
  }
  return {layout.digitsPerByte, DigitRadix::Decimal};
}

void ResetPendingDigits(PendingDigits& pending, const BaseLayout& layout) {
  pending.count = 0;
  std::memset(pending.text, 0, sizeof pending.text);
  // Copying one character less than the room keeps the last zero from memset as the terminator.
  std::strncpy(pending.text, layout.blankCell, sizeof pending.text - 1);
}

}  // namespace tabulon
