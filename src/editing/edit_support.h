// Steps the editing commands share after they change the document's length.
#pragma once

namespace tabulon {

struct Program;

// Sets a selection bound that lies past the new last byte to that byte; an emptied document has no
// last byte, and both bounds go to 0.
void ClampSelection(Program& program);

// Puts a cursor that lies past the new last byte on that byte. With `toEnd` the view then goes to the
// end of the file; otherwise, and when the cursor stayed, the window is repainted. In an emptied
// document the cursor and the top line are 0.
void ClampCursor(Program& program, bool toEnd);

}  // namespace tabulon
