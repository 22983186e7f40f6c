// SPDX-License-Identifier: GPL-3.0-or-later
// Number scanning and formatting: every number the program writes reads back as itself, scanning any
// text agrees with the C library where both are defined, and any format the program could be given
// stays within its buffers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "text/format.h"

using namespace tabulon;
namespace th = tabulon::testing;
using text::Format;
using text::Radix;
using text::ScanInteger;

namespace {

// A printf directive built from the input: flags, width, precision, a length modifier, a conversion.
std::string Directive(FuzzedDataProvider& in, char conversion) {
  std::string d = "%";
  const std::string flags = in.ConsumeBytesAsString(in.ConsumeIntegralInRange(0, 3));
  for (char c : flags) d += "-+ #0"[static_cast<unsigned char>(c) % 5];
  // Fields wider than any buffer a conversion might start with.
  const int width = in.ConsumeIntegralInRange(-1, 2000);
  if (width >= 0) d += std::to_string(width);
  if (in.ConsumeBool()) d += "." + std::to_string(in.ConsumeIntegralInRange(0, 600));
  d += in.PickValueInArray({"", "l", "h", "ll"});
  d += conversion;
  return d;
}

void One(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::uint32_t value = in.ConsumeIntegral<std::uint32_t>();
  const double real = in.ConsumeFloatingPoint<double>();

  // Written and read back in each radix, with the program's own formats.
  EXPECT_EQ(ScanInteger(Format("%ld", {static_cast<std::int32_t>(value)}), Radix::Decimal), value);
  EXPECT_EQ(ScanInteger(Format("%lu", {value}), Radix::Decimal), value);
  EXPECT_EQ(ScanInteger(Format("%08lx", {value}), Radix::Hex), value);
  EXPECT_EQ(ScanInteger(Format("%lo", {value}), Radix::Octal), value);
  const std::string g = Format("%lg", {real});
  const std::optional<double> back = text::ScanReal(g);
  ASSERT_TRUE(back.has_value()) << g;
  if (std::isnan(real)) {
    EXPECT_TRUE(std::isnan(*back)) << g;
  } else if (real != 0 && std::isfinite(real)) {
    // Six significant digits.
    EXPECT_LE(std::fabs(*back - real), std::fabs(real) * 1e-5) << g;
  }

  // A format of the input's making: integers agree with the C library, and every "e" exponent has
  // three digits.
  const char conversion = in.PickValueInArray({'d', 'i', 'u', 'x', 'X', 'o', 'c', 'e', 'E', 'g', 'G', 'f', 's'});
  const std::string directive = Directive(in, conversion);
  const std::string word = in.ConsumeRandomLengthString(64);
  const std::string out = conversion == 's'                                            ? Format(directive, {word})
                          : std::string("eEgGf").find(conversion) != std::string::npos ? Format(directive, {real})
                                                                                       : Format(directive, {value});
  if (std::string("diuxXo").find(conversion) != std::string::npos) {
    std::string plain = directive;
    for (const char* length : {"ll", "l", "h"})
      if (auto at = plain.find(length); at != std::string::npos) plain.erase(at, std::string(length).size());
    char expected[4096];
    std::snprintf(expected, sizeof expected, plain.c_str(), value);
    EXPECT_EQ(out, expected) << directive;
  }
  if ((conversion == 'e' || conversion == 'E') && std::isfinite(real)) {
    const std::size_t e = out.find_first_of("eE");
    ASSERT_NE(e, std::string::npos) << directive << " gave " << out;
    std::size_t digits = 0;
    while (e + 2 + digits < out.size() && std::isdigit(static_cast<unsigned char>(out[e + 2 + digits]))) ++digits;
    EXPECT_EQ(digits, 3u) << directive << " gave " << out;
  }

  // Any text: the leading integer as strtoll reads it (within its range), modulo 2^32.
  const std::string textInput = in.ConsumeRemainingBytesAsString();
  for (Radix radix : {Radix::Decimal, Radix::Hex, Radix::Octal}) {
    const int base = radix == Radix::Hex ? 16 : radix == Radix::Octal ? 8 : 10;
    const std::optional<std::uint32_t> scanned = ScanInteger(textInput, radix);
    errno = 0;
    const char* begin = textInput.c_str();
    char* end = nullptr;
    const long long c = std::strtoll(begin, &end, base);
    // strtoll stops at a NUL.
    if (errno == ERANGE || textInput.find('\0') != std::string::npos) continue;
    if (end == begin) {
      EXPECT_FALSE(scanned.has_value()) << "radix " << base << " of \"" << textInput << "\"";
    } else {
      ASSERT_TRUE(scanned.has_value()) << "radix " << base << " of \"" << textInput << "\"";
      EXPECT_EQ(*scanned, static_cast<std::uint32_t>(static_cast<unsigned long long>(c)))
          << "radix " << base << " of \"" << textInput << "\"";
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Failures failures;
  One(data, size);
  return 0;
}
