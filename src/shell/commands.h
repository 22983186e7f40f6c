// SPDX-License-Identifier: GPL-3.0-or-later
// The command table: every menu item and accelerator reaches the program as a command.
#pragma once

#include "platform/types.h"
#include "state/command.h"

namespace tabulon {

struct Program;

struct CommandEntry {
  Command command;
  void (*run)(Program&);
};

// The table's row of a command, or null for a command the program does not know.
const CommandEntry* FindCommand(Command command);

// Hands a command to the procedure of its owner; a command that is not in the table does nothing.
void DispatchCommand(Program& program, Command command);

// The display options that belong to no other subsystem.
void BytesSwappedCommand(Program& program);
void DecimalOffsetCommand(Program& program);
void LineNumberCommand(Program& program);
void ChooseFontCommand(Program& program, FontKind font);  // OEM or ANSI Font

}  // namespace tabulon
