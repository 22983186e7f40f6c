// The command table: every menu item and accelerator reaches the program as a command number.
#pragma once

namespace tabulon {

struct Program;

void DispatchCommand(Program& program, int command);

}  // namespace tabulon
