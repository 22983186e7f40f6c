// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/finder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/types.h"

namespace tabulon {
namespace {

// Checks Finder against a plain scan over random bytes. Each round draws a text, a pattern and a
// range of window starts, then finds the first and last equal windows with Equal. Forward and
// Backward must return those same offsets, or -1 where no window matches. Folding here changes
// only a to z.
std::uint8_t Upper(std::uint8_t b) {
  return b >= 'a' && b <= 'z' ? static_cast<std::uint8_t>(b - 32) : b;
}

bool Equal(const Bytes& bytes, std::int64_t at, const Bytes& pattern, bool fold) {
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    const std::uint8_t a = bytes[static_cast<std::size_t>(at) + k], b = pattern[k];
    if (fold ? Upper(a) != Upper(b) : a != b) return false;
  }
  return true;
}

// Runs long enough for the windows tested 32 at a time and their remainders, few letters so that
// hits are dense, and bytes next to the letters' capitals and small letters ('@', '[', '`', '{') that
// folding must not take.
TEST(Finder, FindsTheSameFirstHitAsAWindowByWindowScan) {
  // The fixed seed makes a failing case number stand for the same data on every run.
  std::mt19937 random(4242);
  auto below = [&](std::size_t limit) { return static_cast<std::int64_t>(random() % limit); };
  const std::uint8_t letters[] = {'a', 'A', 'b', 'B', '@', '[', '`', '{', 0, 0xE1};
  auto pick = [&](std::size_t count, std::size_t kinds) {
    Bytes bytes(count);
    for (auto& b : bytes) b = letters[below(kinds)];
    return bytes;
  };
  for (int i = 0; i < 20000; ++i) {
    // Takes the first 2 to 10 letters: with 2 there are only 'a' and 'A', so folding makes every
    // byte equal.
    const std::size_t kinds = 2 + static_cast<std::size_t>(below(9));
    const Bytes bytes = pick(static_cast<std::size_t>(below(160)), kinds);
    const Bytes pattern = pick(1 + static_cast<std::size_t>(below(i % 7 == 0 ? 40 : 5)), kinds);
    const bool fold = below(2) == 0;
    const auto n = static_cast<std::int64_t>(pattern.size());
    const auto lastWindow = static_cast<std::int64_t>(bytes.size()) - n;
    // A pattern longer than the text has no window, and the range below needs at least one.
    if (lastWindow < 0) continue;
    // Both ends are inclusive: 10 bytes and a pattern of 3 give starts 0 to 7, and low may equal
    // high.
    const std::int64_t low = below(static_cast<std::size_t>(lastWindow + 1));
    const std::int64_t high = low + below(static_cast<std::size_t>(lastWindow - low + 1));
    std::int64_t forward = -1, backward = -1;
    for (std::int64_t c = low; c <= high && forward < 0; ++c)
      if (Equal(bytes, c, pattern, fold)) forward = c;
    for (std::int64_t c = high; c >= low && backward < 0; --c)
      if (Equal(bytes, c, pattern, fold)) backward = c;
    const Finder finder(pattern.data(), static_cast<std::uint32_t>(n), fold);
    ASSERT_EQ(finder.Forward(bytes.data(), low, high), forward) << "case " << i;
    ASSERT_EQ(finder.Backward(bytes.data(), high, low), backward) << "case " << i;
  }
}

}  // namespace
}  // namespace tabulon
