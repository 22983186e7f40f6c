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

void SearchCommand(Program& program);   // 201
void ReplaceCommand(Program& program);  // 204
// 203 is SearchNext (search/engine.h).

}  // namespace tabulon
