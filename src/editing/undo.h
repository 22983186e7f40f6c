// Edit > Undo and Redo: the steps of the document's history (document/history.h) taken back and made
// again, with the cursor and selection of their time.
#pragma once

namespace tabulon {

struct Program;

void UndoCommand(Program& program);  // 520
void RedoCommand(Program& program);  // 521

}  // namespace tabulon
