// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/fast_format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

namespace tabulon::text {

// Turns numbers into text in the caller's buffer, each writer returning the end of what it wrote.
// An integer format is parsed once into an IntegerField, whose Write then serves 32-bit values
// without reading the format again; WriteWide handles larger ones and falls back on Write.
// FieldCounter is for a value that grows by a fixed step: it holds the low eight digits one to a
// byte in a 64-bit word and the digits above them as text. Its constructor checks nothing, so ask
// Counts first whether the field and the step suit it.
char* WriteGeneral(char* out, double value) {
  // The standard library's general form with a precision is printf's "%.6g" in the "C" locale, down to
  // the rounding of the last digit; only the exponent is one digit shorter than the program writes.
  char* end = std::to_chars(out, out + kNumberTextRoom, value, std::chars_format::general, 6).ptr;
  // "e+NN" ends the text when the exponent has two digits; one of three or more is left as it is.
  if (end - out >= 4 && end[-4] == 'e') {
    // The last digit moves first so that it is not overwritten: "1e+10" becomes "1e+010", one
    // character longer.
    end[0] = end[-1];
    end[-1] = end[-2];
    end[-2] = '0';
    ++end;
  }
  return end;
}

// Accepts a text that is one integer conversion and nothing else. "%08lx" gives zero padding,
// width 8 and conversion x, with the l skipped.
std::optional<IntegerField> IntegerField::Parse(std::string_view format) {
  IntegerField field;
  std::size_t i = 0;
  if (format.size() < 2 || format[i++] != '%') return std::nullopt;
  for (; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '-')
      field.leftAlign_ = true;
    else if (c == '0')
      field.zeroPad_ = true;
    else if (c == '+')
      field.plus_ = true;
    else if (c == ' ')
      field.space_ = true;
    else if (c == '#')
      field.alternate_ = true;
    else
      break;
  }
  // Without digits this returns 0, so "%.x" has a precision of 0, which Write treats differently
  // from having none.
  auto number = [&] {
    std::size_t n = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9')
      n = n * 10 + static_cast<std::size_t>(format[i++] - '0');
    return n;
  };
  field.width_ = number();
  if (i < format.size() && format[i] == '.') {
    ++i;
    field.precision_ = number();
  }
  while (i < format.size() && (format[i] == 'l' || format[i] == 'h' || format[i] == 'L')) ++i;
  // The conversion letter must be the last character; text after it makes the format unusable
  // here.
  if (i + 1 != format.size() || std::string_view("diuxXo").find(format[i]) == std::string_view::npos)
    return std::nullopt;
  field.conversion_ = format[i];
  // Plain means unsigned with nothing but a width and perhaps zero padding. Write's short paths
  // and the 64-bit path of WriteWide depend on it.
  field.plain_ = !field.leftAlign_ && !field.plus_ && !field.space_ && !field.alternate_ && !field.precision_ &&
                 field.conversion_ != 'd' && field.conversion_ != 'i';
  return field;
}

std::size_t IntegerField::MaxLength() const {
  // A sign or "0x", and the 11 octal digits of 32 bits.
  return std::max(width_, precision_.value_or(0) + 2) + 13;
}

char* IntegerField::WriteWide(char* out, std::uint64_t value) const {
  // In a format that is not plain, a value past 32 bits is cut to its low 32 bits.
  if (value <= UINT32_MAX || !plain_) return Write(out, static_cast<std::uint32_t>(value));
  const unsigned radix = conversion_ == 'o' ? 8 : conversion_ == 'u' ? 10 : 16;
  const char* digitSet = conversion_ == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  // 64 bits take at most 22 octal digits. The value is above UINT32_MAX here, so there is at least
  // one digit.
  char digits[24];
  char* d = digits + sizeof digits;
  for (std::uint64_t m = value; m != 0; m /= radix) *--d = digitSet[m % radix];
  const auto count = static_cast<std::size_t>(digits + sizeof digits - d);
  if (width_ > count) out = std::fill_n(out, width_ - count, zeroPad_ ? '0' : ' ');
  return std::copy_n(d, count, out);
}

char* IntegerField::Write(char* out, std::uint32_t value) const {
  // Eight hex digits cover 32 bits, so no digits need counting: a width of 10 just puts two zeros
  // in front.
  if (plain_ && zeroPad_ && width_ >= 8 && (conversion_ == 'x' || conversion_ == 'X'))
    return WriteHex8(std::fill_n(out, width_ - 8, '0'), value, conversion_ == 'X');
  if (plain_) {
    // The | 1 makes 0 count as one bit and so get one digit. 0x1F3 has 9 bits, which gives three
    // digits in hex and three in octal.
    const int bits = 32 - std::countl_zero(value | 1);
    std::size_t count = 0;
    if (conversion_ == 'o')
      count = static_cast<std::size_t>((bits + 2) / 3);
    else if (conversion_ == 'u')
      for (std::uint32_t m = value; m != 0 || count == 0; m /= 10) ++count;
    else
      count = static_cast<std::size_t>((bits + 3) / 4);
    // With the count known, the end is fixed and the text is filled from right to left, digits
    // first and then padding down to `out`. A width smaller than the count cuts nothing.
    char* const end = out + std::max(width_, count);
    char* d = end;
    if (conversion_ == 'x' || conversion_ == 'X') {
      const char* digitSet = conversion_ == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
      for (std::uint32_t m = value; count != 0; --count, m >>= 4) *--d = digitSet[m & 15];
    } else if (conversion_ == 'o') {
      for (std::uint32_t m = value; count != 0; --count, m >>= 3) *--d = static_cast<char>('0' + (m & 7));
    } else {
      for (std::uint32_t m = value; count != 0; --count, m /= 10) *--d = static_cast<char>('0' + m % 10);
    }
    const char pad = zeroPad_ ? '0' : ' ';
    while (d != out) *--d = pad;
    return end;
  }

  const bool isSigned = conversion_ == 'd' || conversion_ == 'i';
  std::string_view prefix;
  std::uint32_t magnitude = value;
  if (isSigned) {
    const auto v = static_cast<std::int32_t>(value);
    if (v < 0) {
      prefix = "-";
      // Unsigned subtraction also holds for the lowest value: 0x80000000 stays 2147483648, where
      // negating the signed number would overflow.
      magnitude = 0u - value;
    } else if (plus_) {
      prefix = "+";
    } else if (space_) {
      prefix = " ";
    }
  } else if (alternate_ && value != 0 && (conversion_ == 'x' || conversion_ == 'X')) {
    // As in printf, 0 gets no prefix.
    prefix = conversion_ == 'x' ? "0x" : "0X";
  }

  // Each radix has its own loop, so that the divisions are shifts and multiplications.
  char digits[16];
  // The 11 octal digits of 32 bits are the longest case and fit. A magnitude of 0 leaves the loops
  // with no digit at all.
  char* d = digits + sizeof digits;
  if (conversion_ == 'x' || conversion_ == 'X') {
    const char* digitSet = conversion_ == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    for (std::uint32_t m = magnitude; m != 0; m >>= 4) *--d = digitSet[m & 15];
  } else if (conversion_ == 'o') {
    for (std::uint32_t m = magnitude; m != 0; m >>= 3) *--d = static_cast<char>('0' + (m & 7));
  } else {
    for (std::uint32_t m = magnitude; m != 0; m /= 10) *--d = static_cast<char>('0' + m % 10);
  }
  std::size_t count = static_cast<std::size_t>(digits + sizeof digits - d);
  // A value of 0 has one digit, or none at a precision of 0.
  if (magnitude == 0 && precision_ != std::size_t{0}) {
    *--d = '0';
    count = 1;
  }
  // The precision is a least number of digits: 0xAB at a precision of 5 gets three zeros.
  std::size_t zeros = precision_ && *precision_ > count ? *precision_ - count : 0;
  // "#" with o makes the first digit a 0.
  if (alternate_ && conversion_ == 'o' && zeros == 0 && (count == 0 || *d != '0')) zeros = 1;

  std::size_t length = prefix.size() + zeros + count;
  // Zero padding goes between the sign and the digits, so it is added to `zeros`, not to the
  // blanks: "%+06d" writes 42 as "+00042". A precision or left alignment switches it off.
  if (zeroPad_ && !leftAlign_ && !precision_ && width_ > length) {
    zeros += width_ - length;
    length = width_;
  }
  const std::size_t blanks = width_ > length ? width_ - length : 0;
  if (!leftAlign_) out = std::fill_n(out, blanks, ' ');
  out = std::copy(prefix.begin(), prefix.end(), out);
  out = std::fill_n(out, zeros, '0');
  out = std::copy_n(d, count, out);
  if (leftAlign_) out = std::fill_n(out, blanks, ' ');
  return out;
}

// The step must fit in eight digits of the radix, because it is added to the low eight digits
// only; eight divisions leave 0 just then.
bool FieldCounter::Counts(const IntegerField& field, std::uint64_t step) {
  if (!field.plain_ || !field.zeroPad_ || field.width_ < 8 || field.width_ > kCounterDigits) return false;
  const unsigned radix = field.conversion_ == 'o' ? 8 : field.conversion_ == 'u' ? 10 : 16;
  for (int i = 0; i < 8; ++i) step /= radix;
  return step == 0;
}

FieldCounter::FieldCounter(const IntegerField& field, std::uint64_t value, std::uint64_t step)
    : radix_(field.conversion_ == 'o'   ? 8
             : field.conversion_ == 'u' ? 10
                                        : 16),
      width_(field.width_),
      length_(field.width_),
      digitSet_(field.conversion_ == 'X' ? "0123456789ABCDEF" : "0123456789abcdef") {
  // A digit, a step digit and this bias together pass 255 exactly when the two digits reach the
  // radix, so the carry runs into the next byte. In hex, 9 + 8 + 240 is 257: it carries and leaves
  // 1.
  bias_ = 256 - radix_;
  // The distance from '9' + 1 to the first letter: 39 for 'a', 7 for 'A'.
  letterGap_ = static_cast<std::uint64_t>(field.conversion_ == 'X' ? 'A' - '0' - 10 : 'a' - '0' - 10);
  std::fill(std::begin(high_), std::end(high_), '0');
  std::size_t digits = 0;
  // The lowest digit goes to the end of `high_` and to the lowest byte of `low_`: hex 0x12 makes
  // `low_` 0x0102. A value of 0 leaves the zeros already there.
  for (std::size_t i = 0; value != 0; ++i, value /= radix_) {
    const auto digit = static_cast<unsigned>(value % radix_);
    high_[kCounterDigits - 1 - i] = digitSet_[digit];
    if (i < 8) low_ |= std::uint64_t{digit} << (8 * i);
    digits = i + 1;
  }
  length_ = std::max(width_, digits);
  // Every byte gets the bias, even where the step's digit is 0, or a carry would stop there. A hex
  // step of 16 gives 0xF0F0F0F0F0F0F1F0.
  for (std::size_t i = 0; i < 8; ++i, step /= radix_) biasedStep_ |= (step % radix_ + bias_) << (8 * i);
}

void FieldCounter::CarryHigh() {
  // The eighth digit carried: the digits above it take the 1, as text.
  std::size_t i = 8;
  for (; i < kCounterDigits; ++i) {
    char& c = high_[kCounterDigits - 1 - i];
    // The text is its own store, so the digit's value is looked up from its character.
    const auto digit = static_cast<unsigned>(std::string_view(digitSet_).find(c)) + 1;
    c = digitSet_[digit == radix_ ? 0 : digit];
    if (digit != radix_) break;
  }
  // `i` is the place that took the carry last. A field of width 8 that carries into its ninth
  // digit has i = 8 and grows to 9; a carry within the present length changes nothing.
  length_ = std::max(length_, i + 1);
}

}  // namespace tabulon::text
