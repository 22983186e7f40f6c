// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/codepage.h"

namespace tabulon::text {
namespace {

// 0x80..0x9F of code page 1252; 0 marks the five undefined bytes.
constexpr char32_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Indexed by the byte itself, 0x00 to 0x1F. Byte 0 maps to a space, so it shows as a blank cell.
constexpr char32_t kCp437Low[32] = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Indexed by the byte less 0x80. No entry is 0, so unlike the 1252 table a lookup here needs no
// fallback.
constexpr char32_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// The value's range picks the length, and each trailing byte carries six bits. U+20AC takes three
// bytes: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C, which is E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The code page's own character for a byte, or 0 when it has none (undefined bytes).
char32_t Cp1252Exact(std::uint8_t b) {
  // Only 0x80 to 0x9F differ from Unicode; any other byte is its own code point, control bytes
  // included.
  if (b >= 0x80 && b <= 0x9F) return kCp1252High[b - 0x80];
  return b;
}

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t b) {
  if (b < 0x20) return kCp437Low[b];
  // 0x7F lies between the two tables, so it is answered on its own.
  if (b == 0x7F) return 0x2302;
  if (b >= 0x80) return kCp437High[b - 0x80];
  return b;
}

char32_t Cp1252ToUnicode(std::uint8_t b) {
  // This test comes before the lookup because Cp1252Exact hands control bytes back unchanged.
  if (b < 0x20 || b == 0x7F) return U'.';
  char32_t c = Cp1252Exact(b);
  return c == 0 ? U'.' : c;
}

int UnicodeToCp1252(char32_t c) {
  // U+0080 to U+009F are left out here on purpose: they go on to the table, match nothing and give
  // -1.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == c && c != 0) return 0x80 + i;
  return -1;
}

std::u32string Utf8ToCodePoints(std::string_view s) {
  std::u32string out;
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many bytes follow: 0xE2 gives 2. A continuation byte (0x80 to 0xBF)
    // or 0xF8 and up gives 0 and so counts as stray.
    std::size_t extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xC0 && c < 0xE0 ? 1 : 0;
    char32_t value = extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    bool valid = extra > 0;
    for (std::size_t k = 1; valid && k <= extra; ++k) {
      // The length is tested first, so a sequence cut off by the end of the text is never read
      // past it.
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
        valid = false;
      } else {
        // For E2 82 AC the value goes from 2 to 0x82 to 0x20AC.
        value = (value << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
      }
    }
    if (c < 0x80) {
      out += c;
      ++i;
    } else if (valid) {
      out += value;
      i += extra + 1;
    } else {  // a stray byte: take it as code page 1252
      // A lone 0x80 becomes U+20AC; 0x81, undefined in the code page, keeps its own value.
      char32_t e = Cp1252Exact(c);
      out += e ? e : c;
      // Only the lead byte is used up, so the bytes after a broken sequence are examined afresh.
      ++i;
    }
  }
  return out;
}

std::string CodePointsToUtf8(std::u32string_view points) {
  std::string out;
  for (char32_t c : points) AppendUtf8(out, c);
  return out;
}

std::string Utf8ToCp1252(std::string_view utf8) {
  std::string out;
  for (char32_t c : Utf8ToCodePoints(utf8)) {
    int b = UnicodeToCp1252(c);
    // Each code point gives exactly one byte, so the result is as long as the text has code
    // points.
    out += static_cast<char>(b < 0 ? '?' : b);
  }
  return out;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    // A plain char may be signed; without this cast bytes from 0x80 up could turn into huge code
    // points.
    auto b = static_cast<std::uint8_t>(ch);
    char32_t c = Cp1252Exact(b);
    AppendUtf8(out, c ? c : b);
  }
  return out;
}

}  // namespace tabulon::text
