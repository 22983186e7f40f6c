// The arithmetic of cursor moves, without drawing: where a move code puts the cursor and the window's
// top line, how the window follows the cursor, the thumb of a top line, and the byte under a click.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/types.h"
#include "state/view_state.h"
#include "view/base_layout.h"
#include "view/cell_geometry.h"

namespace tabulon {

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

// What a move reads besides the view.
struct MoveBounds {
  std::uint32_t size = 0;          // bytes in the document
  std::uint32_t bytesPerLine = 1;  // at least 1
  std::int32_t page = 1;           // lines of a page move, at least 1
  std::uint32_t gotoTarget = 0;    // where kMoveGoto goes
};

bool IsPageMove(int code);
// The moves that repaint the whole window.
bool IsJump(int code);

// Applies a move code (or a scroll request) to cursorOffset and topLine of a document with at least
// one byte; `offset` is kMoveTo's target, `thumb` the dragged thumb (0 to 10000). Returns whether
// the move is a jump. cursorColumn and cursorRow are left for PlaceCursor.
bool ApplyMove(ViewState& view, const MoveBounds& bounds, int code, std::uint32_t offset, int thumb);
// cursorColumn and cursorRow of cursorOffset.
void PlaceCursor(ViewState& view, std::uint32_t bytesPerLine);

enum class WindowShift { None, Up, Down };
// Moves topLine just far enough that the cursor row is one of the `page` lines the window shows,
// and says which way it went: Up when the cursor was above the window, Down when below.
WindowShift FollowCursor(ViewState& view, std::int32_t page);

// The scroll bar's thumb for the top line: (topLine / lineCount) * 10000 in double, truncated; 0
// without lines.
int ThumbOf(const ViewState& view);

// The offset of byte `column` of the line on window row `windowRow`, or nothing when no byte of the
// document is there.
std::optional<std::uint32_t> OffsetAtCell(const ViewState& view, const MoveBounds& bounds, int column, int windowRow);

// The byte a click lands on: its index within its line and its window row; nothing off the bytes.
struct HitCell {
  int byte;
  int windowRow;
  friend bool operator==(const HitCell&, const HitCell&) = default;
};
std::optional<HitCell> HitTest(const CellGeometry& geometry, const BaseLayout& layout, int visibleLines, int x, int y);

}  // namespace tabulon
