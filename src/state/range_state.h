// What each range dialog remembers between uses: its offset, its count and their radix buttons.
#pragma once

#include <cstdint>

namespace tabulon {

inline constexpr int kNoChoice = 0;

struct RangeEntry {
  std::uint32_t offset = 0;
  std::uint32_t count = 1;
  int offsetChoice = 104;  // the radix button (104) or Decimal (105), or kNoChoice
  int countChoice = 107;   // the radix button (106) or Decimal (107), or kNoChoice
  bool entireFile = false;
};

}  // namespace tabulon
