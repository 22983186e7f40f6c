// SPDX-License-Identifier: GPL-3.0-or-later
// The Search and Search & Replace commands and their dialogs.
#pragma once

#include "search/engine.h"

namespace tabulon {

struct Program;

// The Search dialog over the remembered options; true after OK, which stores them.
bool RunFindDialog(Program& program);
// The Search & Replace dialog; true after OK. Under FIXED length it refuses, for the digit and text
// formats, two texts of different lengths.
bool RunReplaceDialog(Program& program);

// What the Search & Replace dialog and Search Next say when a replacement would change the length of a
// FIXED length file.
inline constexpr const char* kFixedLengthRefusal =
    "Length of search text must equal length\nof replace text in FIXED length files!";

void SearchCommand(Program& program);
void ReplaceCommand(Program& program);
// 203: SearchNext, unless a pending replace run would change the length of a file that has been made
// FIXED length since its dialog was confirmed; then it refuses as the dialog does and changes nothing.
void SearchNextCommand(Program& program);

}  // namespace tabulon
