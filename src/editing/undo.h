// SPDX-License-Identifier: GPL-3.0-or-later
// Edit > Undo and Redo: the steps of the document's history (document/history.h) taken back and made
// again, with the cursor and selection of their time.
#pragma once

namespace tabulon {

struct Program;

void UndoCommand(Program& program);
void RedoCommand(Program& program);

}  // namespace tabulon
