// SPDX-License-Identifier: GPL-3.0-or-later
// Moving the cursor on screen: each move redrawn the cheapest way that leaves what a repaint would
// show, the scroll bar, the mouse and the selection marks. The arithmetic is in cursor_moves.h.
#pragma once

#include <cstdint>

#include "navigation/cursor_moves.h"
#include "platform/types.h"

namespace tabulon {

struct Program;

// Every move of the cursor but a click: the move applied, then the window redrawn the cheapest way.
void Reposition(Program& program, Move move, Offset offset = 0);
// A request of the scroll bar (a ScrollCode): its arrows and page areas move the cursor as the keys
// do, the dragged thumb moves the window and the cursor with it, the others move nothing but redraw
// the cursor's place all the same.
void ScrollView(Program& program, int scrollCode, int thumb);
void MoveCursorToCell(Program& program, int column, int windowRow, bool mark, int whichEnd);
// A press moves the cursor to the byte under it (and with Ctrl marks an end); a plain left press on a
// byte may begin a drag.
void HandleMouseDown(Program& program, MouseButton button, int x, int y, bool ctrl);
// The mouse with the left button held: once it has left the pressed byte, the cursor follows it and
// the selection runs from the pressed byte to the one under the mouse, both included. Above or below
// the dump's lines the window scrolls a line toward the mouse; returns true when it did, so that the
// host repeats the call while the mouse stays there.
bool HandleMouseDrag(Program& program, int x, int y);
// The left button released: the drag ends at the byte under the release.
void HandleMouseUp(Program& program, MouseButton button, int x, int y);

// Shift and a move: the cursor moves, and the selection runs from where the cursor stood when Shift
// was first used up to the byte before the new cursor; back at that byte the marks are 0 and 0.
void SelectByMove(Program& program, Move move);
// The run of Shift moves ends: the next Shift move starts from where the cursor then stands.
void EndShiftSelection(Program& program);
// The whole document selected: start 0, end the last byte.
void SelectAll(Program& program);
// The selection's start or end on the cursor's byte; the cursor stays.
void MarkSelectionStart(Program& program);
void MarkSelectionEnd(Program& program);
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
