// The four number bases and the arithmetic of a dump line in character columns.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "values/byte_patterns.h"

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

// The four records with the given widths; the fixed fields are the same on every call.
BaseLayouts BuildBaseLayout(int hexWidth, int octalWidth, int binaryWidth, int decimalWidth);
void SetBytesPerLine(BaseLayouts& layouts, int base, int bytesPerLine);

std::uint32_t LineCount(std::uint32_t size, const BaseLayout& layout);
int DigitColumn(const BaseLayout& layout, int j);
int AsciiColumn(const BaseLayout& layout, int j);
// The byte index within the line that a character column shows, or nothing (offset column, gaps,
// the blanks between the areas, past the character area).
std::optional<int> ByteAtColumn(const BaseLayout& layout, int column);

std::string ByteToBinaryText(std::uint8_t byte);
std::string FormatCell(const BaseLayout& layout, int base, std::uint8_t byte);
// How a text of the base's digits is cut into bytes (the Hex format of search and Block Fill).
DigitGroups DigitGroupsOf(const BaseLayout& layout);

// The digits typed so far for the byte at the cursor.
struct PendingDigits {
  char text[9] = "  ";
  int count = 0;
};

void ResetPendingDigits(PendingDigits& pending, const BaseLayout& layout);

}  // namespace tabulon
