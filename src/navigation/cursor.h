// Every cursor move, the scroll bar, the mouse and the selection marks.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace tabulon {

struct Program;

enum MoveCode : int {
  kMoveRight = 101,
  kMoveLeft = 102,
  kMoveUp = 103,
  kMoveDown = 104,
  kMovePageUp = 106,
  kMovePageDown = 107,
  kMoveStart = 108,
  kMoveEnd = 109,
  kMoveTo = 199,    // put the cursor on an offset with its line at the top
  kMoveGoto = 240,  // to GotoOptions::target
};

void Reposition(Program& program, int code, std::uint32_t offset = 0, int thumb = 0);
void MoveCursorToCell(Program& program, int column, int windowRow, bool mark, int whichEnd);
void HandleMouseDown(Program& program, MouseButton button, int x, int y, bool ctrl);
void MarkSelectionStart(Program& program);  // command 511
void MarkSelectionEnd(Program& program);    // command 512
// The whole client area is drawn again, after erasing.
void RepaintWindow(Program& program);
// The scroll bar's thumb for topLine: (topLine / lineCount) * 10000 in double, truncated; 0 without lines.
void SetThumb(Program& program);
// The partial redraws after a move: the window shifted one line down (the cursor left it at the top)
// or up (at the bottom) with three block copies and one new line, or every window line drawn over.
// Each ends with the cursor byte, the thumb, the status line, the inspector and the focus on the dump.
void ScrollUpOneLine(Program& program);
void ScrollDownOneLine(Program& program);
void RedrawWindowLines(Program& program);

}  // namespace tabulon
