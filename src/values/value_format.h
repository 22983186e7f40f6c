// SPDX-License-Identifier: GPL-3.0-or-later
// The eight value formats in one table: how many bytes each takes, how its bytes read as text and
// how a typed text becomes its bytes. The inspector fields, their write-back, the ASCII export,
// Block Fill and the search patterns all go through these rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "state/byte_order.h"
#include "state/pattern_format.h"

namespace tabulon {

enum ValueFormat : int { kS8 = 300, kU8, kS16, kU16, kS32, kU32, kFP32, kFP64 };
inline constexpr int kValueFormatCount = 8;

// The value format of a pattern format below kFormatDigits: the two follow the same order.
constexpr int ValueFormatOf(PatternFormat format) {
  return kS8 + static_cast<int>(format);
}
// The room a value's text may take while it is written (the longest, "-1.79769e+308", is shorter).
inline constexpr std::size_t kValueTextRoom = 24;

struct ValueFormatRow {
  ValueFormat format;
  std::string_view name;  // "S8" .. "FP64"
  int width;              // 1, 2, 4 or 8 bytes
  // Writes the text of the value whose `width` bytes, least significant first, start at `value`, to
  // `out`, which has room for kValueTextRoom characters; returns the end of the text.
  char* (*write)(const std::uint8_t* value, char* out);
  // Writes the leading number of `text` as `width` bytes, least significant first, to `value`.
  // False, with `value` untouched, when the text does not begin with a number.
  bool (*encode)(const std::string& text, std::uint8_t* value);
};

// The rows in the order of the formats, S8 first.
const std::array<ValueFormatRow, kValueFormatCount>& ValueFormatRows();
// The row of a format (300..307).
const ValueFormatRow& RowOf(int format);

// 1, 2, 4 or 8 bytes.
int ValueWidth(int format);
// Reverses the value's bytes in place (its own inverse). Applied on the way in and out when the bytes
// lie in BigEndian order.
void SwapValueBytes(std::uint8_t* bytes, int format);

// Writes the text of the value whose bytes lie at `stored` (ValueWidth(format) of them) in `order` to
// `out`, which has room for kValueTextRoom characters; returns the end of the text.
char* WriteValueText(int format, const std::uint8_t* stored, ByteOrder order, char* out);
// The same text appended to `out`.
void AppendValueText(int format, const std::uint8_t* stored, ByteOrder order, std::string& out);
// Writes the value typed in `text` over the first ValueWidth(format) bytes of `stored`, in `order`.
// False, with nothing written, when the text does not begin with a number.
bool StoreValueText(int format, const std::string& text, ByteOrder order, std::uint8_t* stored);

}  // namespace tabulon
