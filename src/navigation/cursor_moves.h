// SPDX-License-Identifier: GPL-3.0-or-later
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

enum class Move {
  Right,
  Left,
  Up,
  Down,
  PageUp,
  PageDown,
  Start,
  End,
  To,    // put the cursor on an offset with its line at the top
  Goto,  // to GotoOptions::target
};

// What a move reads besides the view.
struct MoveBounds {
  Offset size = 0;                 // bytes in the document
  std::uint32_t bytesPerLine = 1;  // at least 1
  std::int32_t page = 1;           // lines of a page move, at least 1
  Offset gotoTarget = 0;           // where Move::Goto goes
};

bool IsPageMove(Move move);
// The moves that repaint the whole window.
bool IsJump(Move move);

// Applies a move to cursorOffset and topLine of a document with at least one byte; `offset` is
// Move::To's target. Returns whether the move is a jump. cursorColumn and cursorRow are left for
// PlaceCursor.
bool ApplyMove(ViewState& view, const MoveBounds& bounds, Move move, Offset offset);

// The scroll bar's range is 0 to this. Up to 4 GiB it is 10000, the thumb a proportion of the lines;
// past it, as many steps as there are lines, up to 2^30, so that the thumb of a file of billions of
// lines still reaches the line the user drags it to within a step of lineCount / 2^30 lines.
int ThumbScale(Offset size, Line lineCount);
inline constexpr int kThumbScale = 10000;
inline constexpr int kMaxThumbScale = 1 << 30;

// The dragged thumb (0 to the scroll bar's range, view.thumbScale; at 10000 read as 16 bits signed) puts
// the top line there and the cursor on it in its column: always a jump.
void ApplyThumb(ViewState& view, const MoveBounds& bounds, int thumb);
// The scroll bar's arrows and page areas move the cursor as the keys do, and the view follows it;
// the other requests but the dragged thumb move nothing.
std::optional<Move> MoveOfScroll(int scrollCode);
// cursorColumn and cursorRow of cursorOffset.
void PlaceCursor(ViewState& view, std::uint32_t bytesPerLine);

enum class WindowShift { None, Up, Down };
// Moves topLine just far enough that the cursor row is one of the `page` lines the window shows,
// and says which way it went: Up when the cursor was above the window, Down when below.
WindowShift FollowCursor(ViewState& view, std::int32_t page);

// The scroll bar's thumb for the top line: at the scale 10000, (topLine / lineCount) * 10000 in double,
// truncated; at a larger scale topLine * scale / lineCount truncated, which ApplyThumb takes back to the
// same line. 0 without lines.
int ThumbOf(const ViewState& view, int scale = kThumbScale);

// The offset of byte `column` of the line on window row `windowRow`, or nothing when no byte of the
// document is there.
std::optional<Offset> OffsetAtCell(const ViewState& view, const MoveBounds& bounds, int column, int windowRow);

// The byte a click lands on: its index within its line and its window row; nothing off the bytes.
struct HitCell {
  int byte;
  int windowRow;
  friend bool operator==(const HitCell&, const HitCell&) = default;
};
std::optional<HitCell> HitTest(const CellGeometry& geometry, const BaseLayout& layout, int visibleLines, int x, int y);

}  // namespace tabulon
