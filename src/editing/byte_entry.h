// SPDX-License-Identifier: GPL-3.0-or-later
// Typing bytes into the dump and the commands that change single bytes or the edit state.
#pragma once

namespace tabulon {

struct Program;

// A character typed while the dump has the focus (a code page 1252 byte; only the low 8 bits count).
void TypeCharacter(Program& program, int character);
void BackspaceCommand(Program& program);
void ToggleEditMode(Program& program);
void InsertByteCommand(Program& program);
void DeleteByteCommand(Program& program);
void FixedLengthCommand(Program& program);

}  // namespace tabulon
