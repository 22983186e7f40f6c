// SPDX-License-Identifier: GPL-3.0-or-later
// Typed texts to the byte strings that searching and Block Fill work on: a typed value, digits of a
// number base, or text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/types.h"
#include "values/value_format.h"

namespace tabulon {

// The 1, 2, 4 or 8 bytes of the number typed in `text` for a ValueFormat (300..307), in `order`.
// Integers are cut to the width of the format; a text that does not begin with a number gives 0.
Bytes ValueTextToBytes(const std::string& text, int valueFormat, ByteOrder order);

// How a digit text is cut into bytes: so many digits a byte, read in one radix.
enum class DigitRadix { Hex, Octal, Binary, Decimal };
struct DigitGroups {
  int digitsPerByte = 2;
  DigitRadix radix = DigitRadix::Hex;
};

// The bytes written in `text` as digit groups. The text is rewritten: blanks removed and zeros
// appended up to a whole number of bytes. A group holding a character that is no digit of the radix
// is read as far as its leading digits go (a group without any gives 0); a binary group by
// BinaryTextToByte.
Bytes DigitTextToBytes(std::string& text, DigitGroups groups);

// Eight binary digits to a byte: the first character is bit 7, the last bit 0; a "1" sets its bit,
// any other character (or a missing one) leaves it clear.
std::uint8_t BinaryTextToByte(std::string_view text);

// The bytes of a typed text (UTF-8 from the dialogs): its code page 1252 bytes, or with `unicode`
// each character's code point as a 16-bit unit, low byte first (a character above U+FFFF as its
// UTF-16 surrogate pair, as a UTF-16 file holds it). The result is cut at `limit` bytes, after the
// last whole character that fits.
Bytes TextToBytes(const std::string& utf8, bool unicode, std::size_t limit = 256);

}  // namespace tabulon
