// Moving the cursor on screen: each move redrawn the cheapest way that leaves what a repaint would
// show, the scroll bar, the mouse and the selection marks. The arithmetic is in cursor_moves.h.
#pragma once

#include <cstdint>

#include "navigation/cursor_moves.h"
#include "platform/types.h"

namespace tabulon {

struct Program;

void Reposition(Program& program, int code, std::uint32_t offset = 0, int thumb = 0);
void MoveCursorToCell(Program& program, int column, int windowRow, bool mark, int whichEnd);
void HandleMouseDown(Program& program, MouseButton button, int x, int y, bool ctrl);
void MarkSelectionStart(Program& program);  // command 511
void MarkSelectionEnd(Program& program);    // command 512
// The whole client area is drawn again, after erasing.
void RepaintWindow(Program& program);
// The scroll bar's thumb to the top line's place.
void SetThumb(Program& program);
// The cursor byte, the thumb, the status line and the inspector drawn again where the cursor stands,
// for a change they show (a typed digit, the byte order); the focus goes to the dump. Nothing
// happens while no byte of the document is under the cursor.
void RedrawCursorArea(Program& program);
// The partial redraws after a move: the window shifted one line down (the cursor left it at the top)
// or up (at the bottom) with three block copies and one new line, or every window line drawn over.
// Each ends with the cursor byte, the thumb, the status line, the inspector and the focus on the dump.
void ScrollUpOneLine(Program& program);
void ScrollDownOneLine(Program& program);
void RedrawWindowLines(Program& program);

}  // namespace tabulon
