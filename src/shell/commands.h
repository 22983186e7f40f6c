// The command table: every menu item and accelerator reaches the program as a command number.
#pragma once

namespace tabulon {

struct Program;

// Hands a command to the procedure of its owner; a command that is not in the table does nothing.
void DispatchCommand(Program& program, int command);

// The display options that belong to no other subsystem.
void BytesSwappedCommand(Program& program);                // 130
void DecimalOffsetCommand(Program& program);               // 405
void LineNumberCommand(Program& program);                  // 504
void ChooseFontCommand(Program& program, int fontNumber);  // 406 (1, OEM) and 407 (2, ANSI)

}  // namespace tabulon
