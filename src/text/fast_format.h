// The conversions that the export and the dump write millions of times, written straight into the
// caller's buffer: no format text is read and no string is made per number. Each gives the same
// characters as `Format` with the conversion it names.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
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

 private:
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

}  // namespace tabulon::text
