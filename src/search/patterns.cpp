#include "search/patterns.h"

#include <cstdlib>
#include <cstring>

#include "shell/program.h"
#include "text/codepage.h"
#include "text/format.h"
#include "view/base_layout.h"
#include "view/inspector.h"

namespace tabulon {

Bytes ValueTextToBytes(const Program& program, const std::string& text, int valueFormat) {
  const int width = ValueWidth(valueFormat);
  std::uint8_t bytes[8] = {};
  if (valueFormat == kFP32) {
    // Read straight into a single, as the value fields do: by way of a double, a text near the midpoint
    // of two singles would round twice and give the other one.
    const char* begin = text.c_str();
    char* end = nullptr;
    float value = std::strtof(begin, &end);
    if (end == begin) value = 0;
    std::memcpy(bytes, &value, sizeof value);
  } else if (valueFormat == kFP64) {
    double value = text::ScanReal(text).value_or(0.0);
    std::memcpy(bytes, &value, sizeof value);
  } else {
    // Two's complement modulo 2^32, cut to the width by keeping the low bytes.
    std::uint32_t value = text::ScanInteger(text, text::Radix::Decimal).value_or(0);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  // The host is little-endian; the stored order is the swapped one unless Bytes Swapped is on.
  if (program.settings.bytesSwapped == 0) SwapValueBytes(bytes, valueFormat);
  return Bytes(bytes, bytes + width);
}

Bytes DigitTextToBytes(const Program& program, std::string& text) {
  const BaseLayout& layout = program.layout();
  std::string digits;
  digits.reserve(text.size());
  for (char ch : text)
    if (ch != ' ') digits.push_back(ch);
  const auto per = static_cast<std::size_t>(layout.digitsPerByte);
  while (digits.size() % per != 0) digits.push_back('0');
  text = digits;

  Bytes bytes;
  bytes.reserve(digits.size() / per);
  for (std::size_t at = 0; at < digits.size(); at += per) {
    std::string group = digits.substr(at, per);
    if (layout.cellScanFormat == nullptr) {
      bytes.push_back(BinaryTextToByte(group));
    } else {
      // Read as far as the group's leading digits go; a group that starts with no digit gives 0.
      std::uint32_t value = text::ScanInteger(group, text::RadixOfFormat(layout.cellScanFormat)).value_or(0);
      bytes.push_back(static_cast<std::uint8_t>(value));
    }
  }
  return bytes;
}

Bytes TextToBytes(const std::string& utf8, bool unicode, std::size_t limit) {
  Bytes bytes;
  if (!unicode) {
    std::string ansi = text::Utf8ToCp1252(utf8);
    if (ansi.size() > limit) ansi.resize(limit);
    bytes.assign(ansi.begin(), ansi.end());
    return bytes;
  }
  for (char32_t point : text::Utf8ToCodePoints(utf8)) {
    std::uint32_t units[2];
    std::size_t count = 1;
    if (point > 0xFFFF && point <= 0x10FFFF) {
      std::uint32_t v = static_cast<std::uint32_t>(point) - 0x10000;
      units[0] = 0xD800 + (v >> 10);
      units[1] = 0xDC00 + (v & 0x3FF);
      count = 2;
    } else {
      units[0] = static_cast<std::uint32_t>(point) & 0xFFFF;
    }
    if (bytes.size() + 2 * count > limit) break;
    for (std::size_t i = 0; i < count; ++i) {
      bytes.push_back(static_cast<std::uint8_t>(units[i]));
      bytes.push_back(static_cast<std::uint8_t>(units[i] >> 8));
    }
  }
  return bytes;
}

}  // namespace tabulon
