// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/finder.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tabulon {
namespace {

std::uint8_t UpperAscii(std::uint8_t b) {
  return b >= 'a' && b <= 'z' ? static_cast<std::uint8_t>(b - 32) : b;
}

bool IsLetter(std::uint8_t b) {
  return UpperAscii(b) >= 'A' && UpperAscii(b) <= 'Z';
}

// How often a byte turns up in the files a hex editor meets (text, code, tables of numbers): a rough
// order, enough to pick anchors that rarely occur.
constexpr std::array<std::uint8_t, 256> kFrequency = [] {
  std::array<std::uint8_t, 256> f{};
  for (int b = 0; b < 256; ++b) f[b] = b < 0x20 ? 15 : b < 0x80 ? 12 : 10;
  for (int b = 'A'; b <= 'Z'; ++b) f[b] = 20;
  for (int b = 'a'; b <= 'z'; ++b) f[b] = 35;
  for (int b = '0'; b <= '9'; ++b) f[b] = 30;
  for (unsigned char b : {'c', 'u', 'm', 'w', 'f', 'g', 'y', 'p', 'b'}) f[b] = 45;
  for (unsigned char b : {'d', 'l'}) f[b] = 55;
  for (unsigned char b : {'s', 'h', 'r'}) f[b] = 65;
  for (unsigned char b : {'a', 'o', 'i', 'n'}) f[b] = 70;
  f['t'] = 75;
  f['e'] = 80;
  f[' '] = 90;
  f['\n'] = f['\r'] = 50;
  f[','] = f['.'] = f['-'] = 30;
  f[0x00] = 100;
  f[0xFF] = 60;
  return f;
}();

int Frequency(std::uint8_t b, bool fold) {
  if (fold && IsLetter(b)) return kFrequency[UpperAscii(b)] + kFrequency[UpperAscii(b) | 0x20];
  return kFrequency[b];
}

int CountTrailingZeros(std::uint32_t mask) {
  return __builtin_ctz(mask);
}

int HighestBit(std::uint32_t mask) {
  return 31 - __builtin_clz(mask);
}

// The test of both anchors at the windows of a scan, set up once before its loop so that the loop keeps
// the constants in registers: a window c holds them when its byte at each anchor's position, with the
// bits folding ignores set, is the byte wanted.
class Anchors {
 public:
  Anchors(const std::uint8_t* bytes, const std::uint32_t (&at)[2], const std::uint8_t (&ignore)[2],
          const std::uint8_t (&want)[2])
      : a0_(bytes + at[0]),
        a1_(bytes + at[1]),
        ignore0_(ignore[0]),
        ignore1_(ignore[1]),
        want0_(want[0]),
        want1_(want[1])
#if defined(__SSE2__)
        ,
        ignore0x16_(_mm_set1_epi8(static_cast<char>(ignore[0]))),
        ignore1x16_(_mm_set1_epi8(static_cast<char>(ignore[1]))),
        want0x16_(_mm_set1_epi8(static_cast<char>(want[0]))),
        want1x16_(_mm_set1_epi8(static_cast<char>(want[1])))
#endif
  {
  }

  bool At(std::int64_t c) const {
    return (a0_[c] | ignore0_) == want0_ && (a1_[c] | ignore1_) == want1_;
  }

#if defined(__SSE2__)
  // Bit k set when the window c + k holds both anchors, for k in 0..31.
  std::uint32_t Mask32(std::int64_t c) const {
    return Mask16(c) | Mask16(c + 16) << 16;
  }
#endif

 private:
#if defined(__SSE2__)
  std::uint32_t Mask16(std::int64_t c) const {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a0_ + c));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a1_ + c));
    const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(x, ignore0x16_), want0x16_),
                                       _mm_cmpeq_epi8(_mm_or_si128(y, ignore1x16_), want1x16_));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(both));
  }
#endif

  const std::uint8_t* a0_;
  const std::uint8_t* a1_;
  std::uint8_t ignore0_, ignore1_, want0_, want1_;
#if defined(__SSE2__)
  __m128i ignore0x16_, ignore1x16_, want0x16_, want1x16_;
#endif
};

}  // namespace

Finder::Finder(const std::uint8_t* pattern, std::uint32_t length, bool fold)
    : pattern_(pattern), length_(length), fold_(fold) {
  for (std::uint32_t k = 0; k < length; ++k) folded_pattern_[k] = fold ? UpperAscii(pattern[k]) : pattern[k];
  // The rarest byte first, then the rarest other position, preferring another byte value.
  std::uint32_t first = 0;
  for (std::uint32_t k = 1; k < length; ++k)
    if (Frequency(pattern[k], fold) < Frequency(pattern[first], fold)) first = k;
  std::uint32_t second = first;
  int best = 1 << 20;
  for (std::uint32_t k = 0; k < length; ++k) {
    if (k == first) continue;
    const int score = Frequency(pattern[k], fold) * 2 + (folded_pattern_[k] == folded_pattern_[first] ? 1000 : 0);
    if (score < best) {
      best = score;
      second = k;
    }
  }
  const std::uint32_t anchors[2] = {first, second};
  for (int a = 0; a < 2; ++a) {
    const std::uint8_t b = pattern[anchors[a]];
    at_[a] = anchors[a];
    ignore_[a] = fold && IsLetter(b) ? 0x20 : 0;
    want_[a] = static_cast<std::uint8_t>(b | ignore_[a]);
  }
}

bool Finder::Matches(const std::uint8_t* window) const {
  return MatchesStart(window, length_);
}

bool Finder::MatchesStart(const std::uint8_t* bytes, std::uint32_t count) const {
  if (!fold_) return std::memcmp(bytes, pattern_, count) == 0;
  for (std::uint32_t k = 0; k < count; ++k)
    if (UpperAscii(bytes[k]) != folded_pattern_[k]) return false;
  return true;
}

std::int64_t Finder::Forward(const std::uint8_t* bytes, std::int64_t first, std::int64_t last) const {
  if (first > last) return -1;
  if (length_ == 1 && ignore_[0] == 0) {
    const void* found = std::memchr(bytes + first, pattern_[0], static_cast<std::size_t>(last - first + 1));
    return found ? static_cast<const std::uint8_t*>(found) - bytes : -1;
  }
  const Anchors anchors(bytes, at_, ignore_, want_);
  std::int64_t c = first;
#if defined(__SSE2__)
  for (; c + 31 <= last; c += 32) {
    std::uint32_t mask = anchors.Mask32(c);
    // Most blocks hold no window with both anchors: that path stays the loop's straight line.
    if (mask == 0) [[likely]]
      continue;
    for (; mask != 0; mask &= mask - 1) {
      const std::int64_t at = c + CountTrailingZeros(mask);
      if (Matches(bytes + at)) return at;
    }
  }
#endif
  for (; c <= last; ++c)
    if (anchors.At(c) && Matches(bytes + c)) return c;
  return -1;
}

std::int64_t Finder::Backward(const std::uint8_t* bytes, std::int64_t first, std::int64_t last) const {
  if (first < last) return -1;
  if (length_ == 1 && ignore_[0] == 0) {
    const void* found = memrchr(bytes + last, pattern_[0], static_cast<std::size_t>(first - last + 1));
    return found ? static_cast<const std::uint8_t*>(found) - bytes : -1;
  }
  const Anchors anchors(bytes, at_, ignore_, want_);
  std::int64_t c = first;
#if defined(__SSE2__)
  for (; c - 31 >= last; c -= 32) {
    const std::int64_t base = c - 31;
    std::uint32_t mask = anchors.Mask32(base);
    if (mask == 0) [[likely]]
      continue;
    while (mask != 0) {
      const int k = HighestBit(mask);
      if (Matches(bytes + base + k)) return base + k;
      mask &= ~(1u << k);
    }
  }
#endif
  for (; c >= last; --c)
    if (anchors.At(c) && Matches(bytes + c)) return c;
  return -1;
}

}  // namespace tabulon
