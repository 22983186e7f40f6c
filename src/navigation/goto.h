// Goto offset (command 240).
#pragma once

#include <cstdint>
#include <string>

namespace tabulon {

struct Program;

struct GotoOptions {
  std::string text;
  int baseChoice = 105;  // 104 Decimal, 105 the radix of the current base
  int modeChoice = 107;  // 107 Absolute, 108 Relative
  std::uint32_t target = 0;
};

}  // namespace tabulon
