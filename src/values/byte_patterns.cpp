// SPDX-License-Identifier: GPL-3.0-or-later
#include "values/byte_patterns.h"

#include <cstdint>

#include "text/codepage.h"
#include "text/format.h"

namespace tabulon {

// Eight bytes hold the widest format, and only the first ValueWidth of them are returned. The
// zeros are the result for a text without a number because StoreValueText writes nothing when it
// fails.
Bytes ValueTextToBytes(const std::string& text, int valueFormat, ByteOrder order) {
  std::uint8_t bytes[8] = {};
  StoreValueText(valueFormat, text, order, bytes);  // a text without a number leaves the zeros
  return Bytes(bytes, bytes + ValueWidth(valueFormat));
}

// `digitsPerByte` must be at least 1, as the length is divided by it. Only the space character is
// removed; other blanks stay and count as digits.
Bytes DigitTextToBytes(std::string& text, DigitGroups groups) {
  std::string digits;
  digits.reserve(text.size());
  for (char ch : text)
    if (ch != ' ') digits.push_back(ch);
  // Zeros go at the end, so hex "ABC" at two digits a byte becomes "ABC0" and gives AB C0, not 0A
  // BC.
  const auto per = static_cast<std::size_t>(groups.digitsPerByte);
  while (digits.size() % per != 0) digits.push_back('0');
  text = digits;

  const text::Radix radix = groups.radix == DigitRadix::Hex     ? text::Radix::Hex
                            : groups.radix == DigitRadix::Octal ? text::Radix::Octal
                                                                : text::Radix::Decimal;
  Bytes bytes;
  bytes.reserve(digits.size() / per);
  for (std::size_t at = 0; at < digits.size(); at += per) {
    const std::string_view group = std::string_view(digits).substr(at, per);
    if (groups.radix == DigitRadix::Binary) {
      bytes.push_back(BinaryTextToByte(group));
    } else {
      const std::uint32_t value = text::ScanInteger(group, radix).value_or(0);
      // Only the low eight bits are kept: the decimal group "300" gives 44.
      bytes.push_back(static_cast<std::uint8_t>(value));
    }
  }
  return bytes;
}

std::uint8_t BinaryTextToByte(std::string_view text) {
  unsigned v = 0;
  for (int i = 0; i < 8; ++i) {
    // Character k stands for bit 7 - k, so a short text fills from the top: "101" gives 0xA0.
    const auto k = static_cast<std::size_t>(7 - i);
    if (k < text.size() && text[k] == '1') v |= 1u << i;
  }
  return static_cast<std::uint8_t>(v);
}

Bytes TextToBytes(const std::string& utf8, bool unicode, std::size_t limit) {
  Bytes bytes;
  if (!unicode) {
    std::string ansi = text::Utf8ToCp1252(utf8);
    // One byte is one character in this code page, so a plain cut never splits one.
    if (ansi.size() > limit) ansi.resize(limit);
    bytes.assign(ansi.begin(), ansi.end());
    return bytes;
  }
  for (char32_t point : text::Utf8ToCodePoints(utf8)) {
    std::uint32_t units[2];
    std::size_t count = 1;
    if (point > 0xFFFF && point <= 0x10FFFF) {
      // The 20 bits above 0x10000 are split into two tens: U+1F600 leaves 0xF600, which gives the
      // units D83D and DE00.
      std::uint32_t v = static_cast<std::uint32_t>(point) - 0x10000;
      units[0] = 0xD800 + (v >> 10);
      units[1] = 0xDC00 + (v & 0x3FF);
      count = 2;
    } else {
      units[0] = static_cast<std::uint32_t>(point) & 0xFFFF;
    }
    // Checked before anything is written, so a surrogate pair goes in whole or not at all. The
    // first character that does not fit ends the text, even if a shorter one follows.
    if (bytes.size() + 2 * count > limit) break;
    for (std::size_t i = 0; i < count; ++i) {
      bytes.push_back(static_cast<std::uint8_t>(units[i]));
      bytes.push_back(static_cast<std::uint8_t>(units[i] >> 8));
    }
  }
  return bytes;
}

}  // namespace tabulon
