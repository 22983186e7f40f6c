// SPDX-License-Identifier: GPL-3.0-or-later
// The commands that change the dump's line layout while the program runs: the four bases and the
// display width of the current base.
#pragma once

namespace tabulon {

struct Program;

// Commands 401 to 404 with base = command - 401. Runs in full also when the base is already current.
void SwitchBase(Program& program, int base);
// Checks menu item 401 + the current base and clears the other three.
void CheckBaseMenu(Program& program);
// Command 503: the "SetDisplayWidth" dialog, then the re-fitted window.
void SetDisplayWidthCommand(Program& program);

}  // namespace tabulon
