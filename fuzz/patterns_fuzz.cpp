// SPDX-License-Identifier: GPL-3.0-or-later
// The texts typed for searching and Block Fill: values of each format, digits of each base, and ANSI
// or Unicode text, all turned into byte patterns that agree with each other and with how the program
// shows bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "text/codepage.h"
#include "text/format.h"
#include "values/byte_patterns.h"
#include "values/value_format.h"
#include "view/base_layout.h"

using namespace tabulon;

namespace {

void Values(const std::string& typed) {
  const std::size_t widths[] = {1, 1, 2, 2, 4, 4, 4, 8};
  Bytes asStored[8];
  for (int format = kS8; format <= kFP64; ++format) {
    const Bytes little = ValueTextToBytes(typed, format, ByteOrder::LittleEndian);
    Bytes big = ValueTextToBytes(typed, format, ByteOrder::BigEndian);
    ASSERT_EQ(little.size(), widths[format - kS8]) << "format " << format;
    std::reverse(big.begin(), big.end());
    EXPECT_EQ(big, little) << "format " << format << " of \"" << typed << "\"";
    asStored[format - kS8] = little;
  }
  // The integer formats read one number and keep its low bytes.
  const Bytes& full = asStored[kS32 - kS8];
  EXPECT_EQ(asStored[kU32 - kS8], full);
  for (int format : {kS8, kU8, kS16, kU16})
    EXPECT_TRUE(std::equal(asStored[format - kS8].begin(), asStored[format - kS8].end(), full.begin()))
        << "format " << format << " of \"" << typed << "\"";
}

void Digits(const std::string& typed) {
  const BaseLayouts layouts = BuildBaseLayout(16, 12, 4, 10);
  for (int base = 0; base < 4; ++base) {
    const BaseLayout& layout = layouts[static_cast<std::size_t>(base)];
    const auto per = static_cast<std::size_t>(layout.digitsPerByte);
    std::string text = typed;
    const Bytes bytes = DigitTextToBytes(text, DigitGroupsOf(layout));
    EXPECT_EQ(text.find(' '), std::string::npos) << "base " << base;
    EXPECT_EQ(text.size() % per, 0u) << "base " << base;
    ASSERT_EQ(bytes.size(), text.size() / per) << "base " << base;
    // The rewritten text is what the field then shows; read again it gives the same bytes.
    std::string again = text;
    EXPECT_EQ(DigitTextToBytes(again, DigitGroupsOf(layout)), bytes) << "base " << base << " of \"" << typed << "\"";
    EXPECT_EQ(again, text);
    // A group of the base's own digits that names a byte is that byte, as the dump shows it.
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      const std::string group = text.substr(k * per, per);
      if (group.find_first_not_of(layout.digitSet) != std::string::npos) continue;
      if (layout.cellScanFormat != nullptr &&
          text::ScanInteger(group, text::RadixOfFormat(layout.cellScanFormat)).value_or(0) > 255)
        continue;
      EXPECT_EQ(FormatCell(layout, base, bytes[k]), group) << "base " << base << " of \"" << typed << "\"";
    }
  }
}

void Texts(const std::string& typed, std::size_t limit) {
  for (bool unicode : {false, true}) {
    const Bytes bytes = TextToBytes(typed, unicode, limit);
    EXPECT_LE(bytes.size(), limit);
    if (unicode) EXPECT_EQ(bytes.size() % 2, 0u);
  }
  // Characters of code page 1252, as a dialog hands them over: their own bytes, or their code points
  // as 16-bit units.
  // The five bytes code page 1252 leaves undefined cannot be typed and are left out.
  std::string ansi;
  for (char c : typed.substr(0, limit))
    if (std::string("\x81\x8d\x8f\x90\x9d").find(c) == std::string::npos) ansi += c;
  const std::string utf8 = text::Cp1252ToUtf8(ansi);
  EXPECT_EQ(TextToBytes(utf8, false, limit), Bytes(ansi.begin(), ansi.end()));
  const Bytes wide = TextToBytes(utf8, true, limit);
  ASSERT_EQ(wide.size(), std::min(2 * ansi.size(), limit & ~std::size_t{1}));
  const std::u32string points = text::Utf8ToCodePoints(utf8);
  ASSERT_EQ(points.size(), ansi.size());
  for (std::size_t k = 0; k < wide.size() / 2; ++k) {
    EXPECT_EQ(wide[2 * k] | wide[2 * k + 1] << 8, static_cast<int>(points[k])) << "character " << k;
    if (static_cast<std::uint8_t>(ansi[k]) < 0x80) EXPECT_EQ(points[k], static_cast<char32_t>(ansi[k]));
  }
}

void One(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::size_t limit = in.ConsumeIntegralInRange<std::size_t>(0, 300);
  const std::string typed = in.ConsumeRemainingBytesAsString();
  Values(typed);
  Digits(typed);
  Texts(typed, limit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Failures failures;
  One(data, size);
  return 0;
}
