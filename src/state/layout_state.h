// SPDX-License-Identifier: GPL-3.0-or-later
// The four number bases: the record of a dump line in each, and the digits typed so far.
#pragma once

#include <array>
#include <cstdint>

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
};

using BaseLayouts = std::array<BaseLayout, 4>;

// The lines a document of `size` bytes takes; the document keeps ViewState::lineCount at it.
inline std::uint32_t LineCount(std::uint32_t size, const BaseLayout& layout) {
  auto w = static_cast<std::uint32_t>(layout.bytesPerLine);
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
