// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/format.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tabulon::text {
namespace {

// Widens a C-library exponent of two digits ("1e+10") to the three digits the program writes
// ("1e+010").
void WidenExponent(std::string& s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    // An exponent is known by the sign after its letter. Blanks from a width, before or after the
    // number, don't disturb the search, since only the first such place is changed.
    if ((s[i] == 'e' || s[i] == 'E') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      std::size_t digits = i + 2;
      std::size_t end = digits;
      while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
      // Exactly two digits get the extra zero, so "1e+10" becomes "1e+010" while "1e+100" stays as
      // it is.
      if (end - digits == 2) s.insert(digits, "0");
      return;
    }
  }
}

// The width a field had: a three-digit exponent makes the text one longer, which a right-aligned
// field absorbs from its padding, as the C library of the original platform did.
void Repad(std::string& s, std::size_t width, bool leftAlign) {
  // With "%10g" and 1e10 the widened text is "     1e+010", 11 characters for a width of 10, so
  // one leading blank goes. A field padded with zeros, or filled by its digits, has no blanks to
  // give and stays longer.
  if (s.size() <= width) return;
  std::size_t excess = s.size() - width;
  if (leftAlign) {
    std::size_t blanks = 0;
    while (blanks < excess && blanks < s.size() && s[s.size() - 1 - blanks] == ' ') ++blanks;
    s.erase(s.size() - blanks);
  } else {
    std::size_t blanks = 0;
    while (blanks < excess && blanks < s.size() && s[blanks] == ' ') ++blanks;
    s.erase(0, blanks);
  }
}

// The 32 bits an integer conversion writes. A real number is truncated; one that no 64-bit integer
// holds (or not a number) gives 0 rather than undefined behaviour.
std::uint32_t IntegerBits(const FormatArg& a) {
  if (a.kind() != FormatArg::Kind::Real) return a.integer();
  double r = a.real();
  // Written as a negated range so that a NaN, for which both comparisons are false, ends here too.
  // The bounds lie just inside 2^63 (about 9.22e18), beyond which the cast below would be
  // undefined.
  if (!(r > -9.2e18 && r < 9.2e18)) return 0;
  // Going through 64 bits gives the value modulo 2^32: -1.5 becomes -1 and then 0xFFFFFFFF, and
  // 4294967297.0 gives 1.
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(r));
}

// One conversion through the C library, as long as it comes out: a width of any size is safe.
template <typename T>
std::string Convert(const std::string& directive, T value) {
  // `value` must have the very type the directive's conversion and length letters call for,
  // because snprintf cannot check it.
  char small[128];
  int n = std::snprintf(small, sizeof small, directive.c_str(), value);
  if (n < 0) return std::string();
  const auto length = static_cast<std::size_t>(n);
  // snprintf returns the full length even when it had to cut the text, not counting the closing
  // null. So 127 characters still fit here, and from 128 on the text is made again in a buffer of
  // the right size.
  if (length < sizeof small) return std::string(small, length);
  std::string big(length + 1, '\0');
  std::snprintf(big.data(), big.size(), directive.c_str(), value);
  // Drops the extra character that held the closing null.
  big.resize(length);
  return big;
}

}  // namespace

std::string Format(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  AppendFormat(out, format, args);
  return out;
}

// Copies literal text and rebuilds each conversion as a directive of its own, without length
// letters, so that the type passed to Convert decides the size. Arguments are taken strictly in
// order, one for each conversion; "%%" takes none.
void AppendFormat(std::string& out, std::string_view format, std::initializer_list<FormatArg> args) {
  const FormatArg* arg = args.begin();
  // Gives null once the arguments have run out, which the cases below turn into 0 or an empty
  // string.
  auto next = [&]() -> const FormatArg* { return arg != args.end() ? arg++ : nullptr; };

  std::size_t i = 0;
  while (i < format.size()) {
    char c = format[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    // %[flags][width][.precision][length]conversion
    std::string directive = "%";
    std::size_t j = i + 1;
    bool leftAlign = false;
    while (j < format.size() && std::string_view("-+ #0").find(format[j]) != std::string_view::npos) {
      if (format[j] == '-') leftAlign = true;
      directive += format[j++];
    }
    // The width is kept as a number for Repad only; the C library reads it again from the
    // directive.
    std::size_t width = 0;
    while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) {
      width = width * 10 + static_cast<std::size_t>(format[j] - '0');
      directive += format[j++];
    }
    if (j < format.size() && format[j] == '.') {
      directive += format[j++];
      while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) directive += format[j++];
    }
    while (j < format.size() && (format[j] == 'l' || format[j] == 'h' || format[j] == 'L')) ++j;
    // The format ends before a conversion letter: the rest is copied as it stands from its "%",
    // length letters included, and no argument is taken.
    if (j >= format.size()) {
      out.append(format.substr(i));
      break;
    }
    char conversion = format[j];
    directive += conversion;
    i = j + 1;

    const FormatArg* a = next();
    switch (conversion) {
      case 'd':
      case 'i':
      case 'c': {
        // A wide argument needs "ll" put back before the conversion letter, so "%5d" becomes
        // "%5lld". A character is exempt and takes the low 32 bits like any other integer.
        if (a && a->wide() && conversion != 'c') {
          directive.insert(directive.size() - 1, "ll");
          out += Convert(directive, static_cast<long long>(a->wideInteger()));
          break;
        }
        // The 32 bits are read as signed whatever the argument's kind, so an unsigned 4294967295
        // prints as -1 with "%d".
        int v = a ? static_cast<int>(static_cast<std::int32_t>(IntegerBits(*a))) : 0;
        // Taken at its returned length, so "%c" of byte 0 still writes one character.
        out += Convert(directive, v);
        break;
      }
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        if (a && a->wide()) {
          // An Offset: all its 64 bits, through the C library's "ll".
          directive.insert(directive.size() - 1, "ll");
          out += Convert(directive, static_cast<unsigned long long>(a->wideInteger()));
          break;
        }
        // The same bits read as unsigned: a signed -1 gives 4294967295 with "%u" and ffffffff with
        // "%x".
        unsigned v = a ? static_cast<unsigned>(IntegerBits(*a)) : 0u;
        out += Convert(directive, v);
        break;
      }
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G': {
        // An integer argument is converted by its own signedness, so the bits 0xFFFFFFFF give -1.0
        // when signed and 4294967295.0 when unsigned. A string or a missing argument gives 0.
        double v = 0;
        if (a)
          v = a->kind() == FormatArg::Kind::Real     ? a->real()
              : a->kind() == FormatArg::Kind::Signed ? static_cast<double>(static_cast<std::int32_t>(a->integer()))
              : a->kind() == FormatArg::Kind::Unsigned
                  ? (a->wide() ? static_cast<double>(a->wideInteger()) : static_cast<double>(a->integer()))
                  : 0.0;
        std::string s = Convert(directive, v);
        // The f conversions write no exponent, so nothing can have grown. For the others the
        // exponent is widened first, because Repad measures the excess on the finished text.
        if (conversion != 'f' && conversion != 'F') {
          WidenExponent(s);
          if (width > 0) Repad(s, width, leftAlign);
        }
        out += s;
        break;
      }
      case 's': {
        // The copy supplies the closing null that "%s" reads up to, which a string_view need not
        // have. A null inside the text therefore ends it early.
        std::string value = a && a->kind() == FormatArg::Kind::String ? std::string(a->string()) : std::string();
        out += Convert(directive, value.c_str());
        break;
      }
      default:
        // An unknown letter is written back without its length letters, "%5lq" as "%5q", and has
        // still used up an argument.
        out += directive;
        break;
    }
  }
}

namespace {

// `Value` must be an unsigned type: its wrapping gives the modulo result for long numbers and for
// negative ones.
template <typename Value>
std::optional<Value> ScanUnsigned(std::string_view text, Radix radix) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  unsigned base = radix == Radix::Hex ? 16 : radix == Radix::Octal ? 8 : 10;
  auto digit = [&](char ch) -> int {
    int d = -1;
    if (ch >= '0' && ch <= '9')
      d = ch - '0';
    else if (ch >= 'a' && ch <= 'f')
      d = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F')
      d = ch - 'A' + 10;
    // A digit too large for the base ends the number just as a letter does: octal "19" reads as 1.
    return d >= 0 && static_cast<unsigned>(d) < base ? d : -1;
  };
  // The prefix is skipped only when a hex digit follows it. Otherwise the "0" itself is the
  // number, so "0xg" gives 0 rather than nothing.
  if (radix == Radix::Hex && i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      i + 2 < text.size() && digit(text[i + 2]) >= 0) {
    i += 2;
  }
  Value value = 0;
  bool any = false;
  while (i < text.size()) {
    int d = digit(text[i]);
    if (d < 0) break;
    // In 32 bits the decimal text "4294967297" wraps to 1.
    value = static_cast<Value>(value * base + static_cast<Value>(d));
    any = true;
    ++i;
  }
  // Tells a text without digits, such as "-" or a blank one, from one that really says 0.
  if (!any) return std::nullopt;
  return negative ? static_cast<Value>(Value{0} - value) : value;
}

}  // namespace

std::optional<std::uint32_t> ScanInteger(std::string_view text, Radix radix) {
  return ScanUnsigned<std::uint32_t>(text, radix);
}

std::optional<std::uint64_t> ScanInteger64(std::string_view text, Radix radix) {
  return ScanUnsigned<std::uint64_t>(text, radix);
}

Radix RadixOfFormat(std::string_view format) {
  // The whole format is searched, not just its conversion letter, so an "x" in literal text counts
  // as well.
  if (format.find('x') != std::string_view::npos || format.find('X') != std::string_view::npos) return Radix::Hex;
  if (format.find('o') != std::string_view::npos) return Radix::Octal;
  return Radix::Decimal;
}

std::optional<double> ScanReal(std::string_view text) {
  // strtod needs a closing null, which the view may lack.
  std::string copy(text);
  const char* begin = copy.c_str();
  char* end = nullptr;
  double v = std::strtod(begin, &end);
  // strtod leaves `end` at the start when it could read no number, which is the only failure
  // reported: a number too large comes back as infinity.
  if (end == begin) return std::nullopt;
  return v;
}

}  // namespace tabulon::text
