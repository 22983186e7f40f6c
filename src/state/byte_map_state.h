// SPDX-License-Identifier: GPL-3.0-or-later
// The byte map window while it is open: its procedure, which keeps the computation and the picture.
#pragma once

#include <memory>

#include "platform/tool_windows.h"

namespace tabulon {

struct ByteMapState {
  std::unique_ptr<ByteMapProcedure> window;  // null while the byte map is closed
};

}  // namespace tabulon
