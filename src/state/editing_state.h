// SPDX-License-Identifier: GPL-3.0-or-later
// What the editing commands remember between uses.
#pragma once

#include <string>

#include "state/pattern_format.h"

namespace tabulon {

// The hidden key sequence Ctrl+H, Ctrl+U, Ctrl+W, Ctrl+Q and how much of it was typed.
struct HiddenKeySequence {
  int progress = 0;
};

// The remembered choices of the Block Fill dialog (its range lives in a RangeEntry).
struct FillOptions {
  std::string text;  // code page 1252 bytes
  PatternFormat format = kFormatS8;
};

}  // namespace tabulon
