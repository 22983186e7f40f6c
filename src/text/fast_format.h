// SPDX-License-Identifier: GPL-3.0-or-later
// The conversions that the export and the dump write millions of times, written straight into the
// caller's buffer: no format text is read and no string is made per number. Each gives the same
// characters as `Format` with the conversion it names.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace tabulon::text {

// Room enough for any number below: "-2147483648" is 11 characters, "%g" at most 13
// ("-1.79769e+308"); the writers may use this many characters of scratch room.
inline constexpr std::size_t kNumberTextRoom = 24;

// "%d" and "%u". Each returns the end of what it wrote.
inline char* WriteDecimal(char* out, std::int32_t value) {
  return std::to_chars(out, out + kNumberTextRoom, value).ptr;
}
inline char* WriteDecimal(char* out, std::uint32_t value) {
  return std::to_chars(out, out + kNumberTextRoom, value).ptr;
}

// "%g": six significant digits, trailing zeros dropped, an exponent below -4 or from 6 on written with
// at least three digits ("1e+010"); "inf", "-inf", "nan" and "-nan" as the C library writes them.
// `out` needs kNumberTextRoom characters.
char* WriteGeneral(char* out, double value);

// "%08x" (or "%08X" with `upper`): all eight hex digits of 32 bits at once. Each nibble is spread into
// a byte of its own, then turned into its digit. Writes exactly 8 characters; returns their end.
inline char* WriteHex8(char* out, std::uint32_t value, bool upper) {
  std::uint64_t x = value;
  x = ((x & 0xFFFF0000u) << 16) | (x & 0xFFFFu);
  x = ((x & 0x0000FF000000FF00u) << 8) | (x & 0x000000FF000000FFu);
  x = ((x & 0x00F000F000F000F0u) << 4) | (x & 0x000F000F000F000Fu);
  const std::uint64_t letters = ((x + 0x0606060606060606u) >> 4) & 0x0101010101010101u;  // nibbles from 10
  x += 0x3030303030303030u + letters * (upper ? 'A' - '0' - 10 : 'a' - '0' - 10);
  // The most significant digit comes first.
  x = __builtin_bswap64(x);
  std::memcpy(out, &x, 8);
  return out + 8;
}

// One printf integer conversion, read once and then written without printf:
// "%[flags][width][.precision][length]conversion" with the flags "-+ #0", the lengths "l", "h" and
// "L" dropped, and the conversions d, i, u, x, X and o on 32 bits as `Format` takes them.
class IntegerField {
 public:
  // Nothing when `format` is anything but exactly one such conversion.
  static std::optional<IntegerField> Parse(std::string_view format);

  // The most characters Write can give.
  std::size_t MaxLength() const;
  // Writes `value` (for d and i its 32 bits as a signed number); returns the end.
  char* Write(char* out, std::uint32_t value) const;
  // The same for an Offset: all its 64 bits for the unsigned conversions padded on the left only, which
  // the offset columns are; any other conversion takes the low 32 bits as Write does. MaxLength counts
  // 32 bits: a caller of a wider value gives the field a width that holds it.
  char* WriteWide(char* out, std::uint64_t value) const;
  // The conversion is "%08x" or "%08X" (any length letters), which WriteHex8 writes.
  bool IsEightHexDigits() const {
    return plain_ && zeroPad_ && width_ == 8 && (conversion_ == 'x' || conversion_ == 'X');
  }
  bool UpperCase() const { return conversion_ == 'X'; }

 private:
  friend class FieldCounter;
  IntegerField() = default;

  char conversion_ = 'd';
  bool leftAlign_ = false;
  bool zeroPad_ = false;
  bool plus_ = false;
  bool space_ = false;
  bool alternate_ = false;
  std::size_t width_ = 0;
  std::optional<std::size_t> precision_;
  // An unsigned conversion padded on the left only ("%08lx", "%7lu"), which the dump offsets and the
  // export index are: written digit by digit without the general path.
  bool plain_ = false;
};

// The texts of one field for a value, the value plus a step, plus two steps and so on, as the offsets
// of a dump's lines are: each is made from the one before by adding the step's digits with their
// carries, as a counter's wheels turn, so that a line's offset costs no division. Each text is what
// WriteWide writes for its value.
//
// The lowest eight digits are the bytes of one word, the lowest digit in the lowest byte, each held
// biased by 256 - radix while it is added to: a digit that reaches the radix then carries into the next
// byte by the word's own addition. Only a carry out of the eighth digit touches the digits above, kept
// as text.
inline constexpr std::size_t kCounterDigits = 32;
class FieldCounter {
 public:
  // An unsigned conversion padded with zeros to 8 to kCounterDigits digits (the offset columns), and a
  // step of at most eight digits.
  static bool Counts(const IntegerField& field, std::uint64_t step);
  // `field` and `step` must be such that Counts.
  FieldCounter(const IntegerField& field, std::uint64_t value, std::uint64_t step);

  // Writes the current value's text and returns its end. All kCounterDigits characters from `out` may
  // be written over.
  char* Write(char* out) const {
    std::memcpy(out, high_ + kCounterDigits - length_, kCounterDigits);
    // The low digits as characters, the highest first: 0-9, then a-f (or A-F) from 10.
    const std::uint64_t letters = ((low_ + 0x0606060606060606u) >> 4) & 0x0101010101010101u;
    const std::uint64_t text = __builtin_bswap64(low_ + 0x3030303030303030u + letters * letterGap_);
    std::memcpy(out + length_ - 8, &text, 8);
    return out + length_;
  }
  // The next value: the current one plus the step.
  void Advance() {
    const std::uint64_t sum = low_ + biasedStep_;
    // Each byte that did not carry still holds its bias, and its top bit; one that did holds its digit.
    const std::uint64_t kept = (sum >> 7) & 0x0101010101010101u;
    low_ = sum - kept * bias_;
    if ((sum >> 63) == 0) CarryHigh();
  }

 private:
  void CarryHigh();

  std::uint64_t low_ = 0;         // the lowest eight digits, a byte each, unbiased
  std::uint64_t biasedStep_ = 0;  // the step's digits, each plus 256 - radix
  std::uint64_t bias_ = 0;        // 256 - radix
  std::uint64_t letterGap_ = 0;   // from '0' + 10 to the letter of 10
  unsigned radix_ = 16;
  std::size_t width_ = 8;
  std::size_t length_ = 8;  // of the text: the width or the digits, whichever is more
  // Every digit's character right-aligned at kCounterDigits (the lowest eight as they were last
  // carried out of), zeros before them, and room after them for Write's copy.
  char high_[2 * kCounterDigits] = {};
  const char* digitSet_ = nullptr;
};

}  // namespace tabulon::text
