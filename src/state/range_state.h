// SPDX-License-Identifier: GPL-3.0-or-later
// What each range dialog remembers between uses: its offset, its count and their radix buttons.
#pragma once

#include <cstdint>

namespace tabulon {

// How an offset or a count is typed: in the radix of the current base or in decimal.
enum class EntryRadix { BaseRadix, Decimal };

struct RangeEntry {
  std::uint32_t offset = 0;
  std::uint32_t count = 1;
  EntryRadix offsetChoice = EntryRadix::BaseRadix;
  EntryRadix countChoice = EntryRadix::Decimal;
  bool entireFile = false;
};

}  // namespace tabulon
