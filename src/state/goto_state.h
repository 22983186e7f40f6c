// SPDX-License-Identifier: GPL-3.0-or-later
// What the Goto dialog remembers between uses.
#pragma once

#include <cstdint>
#include <string>

#include "state/range_state.h"

namespace tabulon {

// Absolute goes to the offset typed, Relative that far from the cursor.
enum class GotoMode { Absolute, Relative };

struct GotoOptions {
  std::string text;
  EntryRadix baseChoice = EntryRadix::BaseRadix;
  GotoMode modeChoice = GotoMode::Absolute;
  Offset target = 0;  // gotoTarget: the offset worked out at the last OK, also a refused one
};

}  // namespace tabulon
