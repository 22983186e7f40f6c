// SPDX-License-Identifier: GPL-3.0-or-later
#include "values/value_format.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "text/fast_format.h"
#include "text/format.h"

namespace tabulon {
namespace {

// The value of `width` bytes, least significant first.
std::uint64_t Bits(const std::uint8_t* value, int width) {
  std::uint64_t bits = 0;
  // Starts at the highest byte, so the bytes 34 12 give 0x1234 on a host of any byte order.
  for (int i = width - 1; i >= 0; --i) bits = (bits << 8) | value[i];
  return bits;
}

char* WriteS8(const std::uint8_t* v, char* out) {
  // The step through int8_t brings in the sign: byte 0xFF becomes -1, where WriteU8 gives 255.
  return text::WriteDecimal(out, static_cast<std::int32_t>(static_cast<std::int8_t>(v[0])));
}
char* WriteU8(const std::uint8_t* v, char* out) {
  return text::WriteDecimal(out, static_cast<std::uint32_t>(v[0]));
}
char* WriteS16(const std::uint8_t* v, char* out) {
  // Cut to 16 bits before widening so that bit 15 becomes the sign: FE FF is written as -2.
  return text::WriteDecimal(out, static_cast<std::int32_t>(static_cast<std::int16_t>(Bits(v, 2))));
}
char* WriteU16(const std::uint8_t* v, char* out) {
  return text::WriteDecimal(out, static_cast<std::uint32_t>(Bits(v, 2)));
}
char* WriteS32(const std::uint8_t* v, char* out) {
  return text::WriteDecimal(out, static_cast<std::int32_t>(static_cast<std::uint32_t>(Bits(v, 4))));
}
char* WriteU32(const std::uint8_t* v, char* out) {
  return text::WriteDecimal(out, static_cast<std::uint32_t>(Bits(v, 4)));
}
char* WriteFP32(const std::uint8_t* v, char* out) {
  const auto bits = static_cast<std::uint32_t>(Bits(v, 4));
  float single;
  // The bits are copied, not converted: a cast would turn the integer's value into a float.
  // Widening to double afterwards is exact, so the digits written are those of the single.
  std::memcpy(&single, &bits, sizeof single);
  return text::WriteGeneral(out, static_cast<double>(single));
}
char* WriteFP64(const std::uint8_t* v, char* out) {
  const std::uint64_t bits = Bits(v, 8);
  double real;
  std::memcpy(&real, &bits, sizeof real);
  return text::WriteGeneral(out, real);
}

// Integers are read as 32-bit two's complement and cut to the width by keeping the low bytes.
template <int Width>
bool EncodeInteger(const std::string& text, std::uint8_t* v) {
  // The signed and unsigned formats share this: "-1" stores FF FF at width 2, and "300" at width 1
  // keeps 0x2C, which is 44.
  const std::optional<std::uint32_t> integer = text::ScanInteger(text, text::Radix::Decimal);
  if (!integer) return false;
  for (int k = 0; k < Width; ++k) v[k] = static_cast<std::uint8_t>(*integer >> (8 * k));
  return true;
}
bool EncodeFP32(const std::string& text, std::uint8_t* v) {
  // Read straight into a single: by way of a double, a text near the midpoint of two singles would
  // round twice and could give the other one.
  const char* begin = text.c_str();
  char* end = nullptr;
  const float single = std::strtof(begin, &end);
  // Nothing was read, so `v` is left untouched, as in the other encoders.
  if (end == begin) return false;
  std::memcpy(v, &single, sizeof single);
  return true;
}
bool EncodeFP64(const std::string& text, std::uint8_t* v) {
  const std::optional<double> real = text::ScanReal(text);
  if (!real) return false;
  std::memcpy(v, &*real, sizeof(double));
  return true;
}

// The host is little-endian: a float's or double's own bytes are least significant first.
static_assert(std::endian::native == std::endian::little);
// AppendValueText hands its kValueTextRoom buffer to the writers, and these may use
// kNumberTextRoom characters as scratch room.
static_assert(kValueTextRoom >= text::kNumberTextRoom);

// RowOf finds a row by its distance from kS8, so the rows must stand in the order of the format
// numbers without gaps. Each width must match the bytes its writer reads and its encoder stores,
// since the callers copy just that many.
constexpr std::array<ValueFormatRow, kValueFormatCount> kRows{{
    {kS8, "S8", 1, WriteS8, EncodeInteger<1>},
    {kU8, "U8", 1, WriteU8, EncodeInteger<1>},
    {kS16, "S16", 2, WriteS16, EncodeInteger<2>},
    {kU16, "U16", 2, WriteU16, EncodeInteger<2>},
    {kS32, "S32", 4, WriteS32, EncodeInteger<4>},
    {kU32, "U32", 4, WriteU32, EncodeInteger<4>},
    {kFP32, "FP32", 4, WriteFP32, EncodeFP32},
    {kFP64, "FP64", 8, WriteFP64, EncodeFP64},
}};

}  // namespace

const std::array<ValueFormatRow, kValueFormatCount>& ValueFormatRows() {
  return kRows;
}

// `format` must be one of the numbers in the table: the index is not checked.
const ValueFormatRow& RowOf(int format) {
  return kRows[static_cast<std::size_t>(format - kS8)];
}

int ValueWidth(int format) {
  return RowOf(format).width;
}

// Reverses the value in place. Doing it twice restores the bytes, so the same call serves both
// reading and storing; a value of one byte is unchanged.
void SwapValueBytes(std::uint8_t* bytes, int format) {
  const int width = ValueWidth(format);
  for (int i = 0; i < width / 2; ++i) std::swap(bytes[i], bytes[width - 1 - i]);
}

// The row writers expect the least significant byte first, so a big-endian value is turned round
// in a local copy and `stored` stays as it is. `out` needs kNumberTextRoom characters, and no
// closing null is written.
char* WriteValueText(int format, const std::uint8_t* stored, ByteOrder order, char* out) {
  const ValueFormatRow& row = RowOf(format);
  std::uint8_t value[8];
  std::memcpy(value, stored, static_cast<std::size_t>(row.width));
  if (order == ByteOrder::BigEndian) SwapValueBytes(value, format);
  return row.write(value, out);
}

void AppendValueText(int format, const std::uint8_t* stored, ByteOrder order, std::string& out) {
  char text[kValueTextRoom];
  // The returned end closes the range to append, as the text has no null to mark it.
  out.append(text, WriteValueText(format, stored, order, text));
}

// The text is encoded into a local value first, so a text without a number returns false with
// `stored` unchanged. On success exactly the format's width is written.
bool StoreValueText(int format, const std::string& text, ByteOrder order, std::uint8_t* stored) {
  const ValueFormatRow& row = RowOf(format);
  std::uint8_t value[8];
  if (!row.encode(text, value)) return false;
  // The encoders give the least significant byte first, so the swap comes after encoding and
  // before the copy.
  if (order == ByteOrder::BigEndian) SwapValueBytes(value, format);
  std::memcpy(stored, value, static_cast<std::size_t>(row.width));
  return true;
}

}  // namespace tabulon
