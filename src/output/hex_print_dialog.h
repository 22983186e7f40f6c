// SPDX-License-Identifier: GPL-3.0-or-later
// The HexPrint range dialog, run by Print and by Print to File with one remembered range.
#pragma once

namespace tabulon {

struct Program;

// Runs the dialog over program.hexPrint; true after an accepted OK.
bool RunHexPrintDialog(Program& program);

}  // namespace tabulon
