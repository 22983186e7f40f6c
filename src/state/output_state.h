// SPDX-License-Identifier: GPL-3.0-or-later
// What the output commands remember between uses.
#pragma once

#include <cstdint>
#include <string>

#include "state/pattern_format.h"
#include "state/range_state.h"

namespace tabulon {

// The memory of one command's save dialog: whether it was used, and the path it ended with.
struct SaveDialogMemory {
  bool used = false;
  std::string lastPath;
};

enum class Delimiter { Space, Comma, Tab };

struct ExportOptions {
  std::int32_t skip = 0;
  EntryRadix skipEntry = EntryRadix::Decimal;
  PatternFormat format = kFormatS8;  // one of the eight value formats
  Delimiter delimiter = Delimiter::Space;
  bool exportIndex = false;
  bool addOffsetToIndex = false;
  int valueUnit = 1;
};

struct PortOptions {
  std::string portName;       // at most 39 characters
  bool transferring = false;  // a transfer is running: the accelerator keys do nothing meanwhile
};

}  // namespace tabulon
