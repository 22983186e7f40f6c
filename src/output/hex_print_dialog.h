// The HexPrint range dialog, run by Print and by Print to File with one remembered range.
#pragma once

namespace tabulon {

struct Program;

// Runs the dialog over program.hexPrint; sets program.dialogResult (1 after an accepted OK, 2 after
// Cancel) and returns whether it is 1.
bool RunHexPrintDialog(Program& program);

}  // namespace tabulon
