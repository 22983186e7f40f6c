// SPDX-License-Identifier: GPL-3.0-or-later
// printf- and scanf-style conversions with 32-bit semantics on every machine. A C `long` is 64 bits
// here, so the program never hands its numbers to the C library's "%ld" directly: every "l", "h" and
// "ll" length modifier in a format is dropped and integers travel as 32-bit values, but for a 64-bit
// argument (an Offset), which is written with all its 64 bits.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace tabulon::text {

class FormatArg {
 public:
  enum class Kind { Signed, Unsigned, Real, String };
  FormatArg(std::int32_t v) : kind_(Kind::Signed), integer_(static_cast<std::uint32_t>(v)) {}
  FormatArg(std::uint32_t v) : kind_(Kind::Unsigned), integer_(v) {}
  FormatArg(std::uint64_t v) : kind_(Kind::Unsigned), integer_(v), wide_(true) {}
  FormatArg(double v) : kind_(Kind::Real), real_(v) {}
  FormatArg(const char* v) : kind_(Kind::String), string_(v) {}
  FormatArg(std::string_view v) : kind_(Kind::String), string_(v) {}
  FormatArg(const std::string& v) : kind_(Kind::String), string_(v) {}

  Kind kind() const { return kind_; }
  std::uint32_t integer() const { return static_cast<std::uint32_t>(integer_); }
  // All 64 bits of a wide argument.
  std::uint64_t wideInteger() const { return integer_; }
  bool wide() const { return wide_; }
  double real() const { return real_; }
  std::string_view string() const { return string_; }

 private:
  Kind kind_;
  std::uint64_t integer_ = 0;
  bool wide_ = false;
  double real_ = 0;
  std::string_view string_;
};

// Formats like printf. Integer conversions (d i u x X o c) take the argument's 32 bits as int or
// unsigned; e, f, g take a double, and the exponent of e and g is written with three digits
// ("1e+010"); s takes a string. A missing argument formats as 0 or as an empty string.
std::string Format(std::string_view format, std::initializer_list<FormatArg> args);
// The same, appended to `out`: callers that write many numbers keep one buffer.
void AppendFormat(std::string& out, std::string_view format, std::initializer_list<FormatArg> args);

enum class Radix { Decimal, Hex, Octal };

// Reads the leading integer of a text the way scanf's %d/%u (Decimal), %x (Hex) and %o (Octal) do:
// blanks are skipped, an optional sign follows, Hex takes an optional "0x"/"0X", and reading stops at
// the first character that is no digit of the radix. The value is taken modulo 2^32 (a negative number
// gives its two's complement). Nothing when the text holds no digit there.
std::optional<std::uint32_t> ScanInteger(std::string_view text, Radix radix);
// The same modulo 2^64, for offsets and counts of a document of any size.
std::optional<std::uint64_t> ScanInteger64(std::string_view text, Radix radix);

// The radix of a scanf integer conversion: "%x"/"%lx" Hex, "%o"/"%lo" Octal, anything else Decimal.
Radix RadixOfFormat(std::string_view format);

// Reads the leading floating-point number of a text as scanf's %f/%lf do (blanks skipped, sign,
// digits, fraction, exponent, "inf", "nan"). Nothing when the text does not begin with a number.
std::optional<double> ScanReal(std::string_view text);

}  // namespace tabulon::text
