// SPDX-License-Identifier: GPL-3.0-or-later
// The About box.
#pragma once

namespace tabulon {

struct Program;

// Runs the "About" dialog owned by the main window until Close or the close box.
void AboutCommand(Program& program);

}  // namespace tabulon
