// What the Goto dialog remembers between uses.
#pragma once

#include <cstdint>
#include <string>

namespace tabulon {

struct GotoOptions {
  std::string text;
  int baseChoice = 105;      // 104 Decimal, 105 the radix of the current base
  int modeChoice = 107;      // 107 Absolute, 108 Relative
  std::uint32_t target = 0;  // gotoTarget: the offset worked out at the last OK, also a refused one
};

}  // namespace tabulon
