// SPDX-License-Identifier: GPL-3.0-or-later
// Goto offset.
#pragma once

#include "state/goto_state.h"

namespace tabulon {

struct Program;

// Command 240: asks for an offset in the Goto dialog and moves the cursor there, its line at the top.
void GotoCommand(Program& program);

}  // namespace tabulon
