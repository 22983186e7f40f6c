// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/cursor.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "state/program.h"
#include "view/base_layout.h"
#include "view/cell_geometry.h"
#include "view/inspector.h"
#include "view/paint.h"
#include "view/text_metrics.h"

namespace tabulon {
namespace {

// A drawing context for a redraw outside a paint, with the metrics read anew.
std::unique_ptr<DrawingContext> OpenContext(Program& program) {
  auto dc = program.host.GetDrawingContext();
  if (dc) ReadTextMetrics(program, *dc);
  return dc;
}

bool RowInWindow(const ViewState& view, Line fileLine) {
  const Line row = fileLine - view.topLine;
  return row >= 0 && row < view.visibleLines;
}

Offset CursorPosition(const Program& program) {
  const auto bytesPerLine = static_cast<Offset>(program.layout().bytesPerLine);
  return static_cast<Offset>(program.view.cursorRow) * bytesPerLine + static_cast<Offset>(program.view.cursorColumn);
}

// The window row of a file line the window shows.
int WindowRow(const ViewState& view, Line fileLine) {
  return static_cast<int>(fileLine - view.topLine);
}

// The cursor byte, where the window shows it.
void DrawCursor(Program& program, DrawingContext& dc) {
  const ViewState& view = program.view;
  if (RowInWindow(view, view.cursorRow))
    DrawByteCells(program, dc, CursorPosition(program), WindowRow(view, view.cursorRow), view.cursorColumn, true);
}

// What every partial redraw ends with; without a drawing context only the thumb, the inspector and
// the focus.
void FinishRedraw(Program& program, std::unique_ptr<DrawingContext> dc) {
  if (dc) DrawCursor(program, *dc);
  SetThumb(program);
  if (dc) DrawStatusLine(program, *dc);
  dc.reset();
  RefreshInspector(program);
  program.host.SetFocus({Focus::Dump});
}

// While more keys wait behind this move, or a paint owed to an earlier such move has not run yet, the
// move draws nothing and leaves the window to one whole paint: each key of a burst would otherwise
// draw a window that the next one draws over before the screen shows it.
bool DrawLater(const Program& program) {
  return program.window.paintOwed || program.host.InputPending();
}

MoveBounds BoundsOf(const Program& program) {
  MoveBounds bounds;
  bounds.size = program.document.size;
  bounds.bytesPerLine = static_cast<std::uint32_t>(program.layout().bytesPerLine);
  // A window too small for any line still moves the cursor as if it showed one.
  bounds.page = std::max(program.view.visibleLines, 1);
  bounds.gotoTarget = program.gotoOptions.target;
  return bounds;
}

// The offset column, the digit area and the character area, each moved one line up or down. The
// areas stop short of the blanks between them, which hold the rules.
void ShiftAreas(Program& program, DrawingContext& dc, bool down) {
  const BaseLayout layout = program.layout();
  const CellGeometry geometry = Geometry(program);
  const int rows = program.view.visibleLines - 1;
  const int sourceRow = down ? 0 : 1;
  const int destinationRow = down ? 1 : 0;
  const int areas[3][2] = {{0, layout.offsetWidth},
                           {layout.offsetWidth + 3, layout.digitsWidth},
                           {layout.offsetWidth + layout.digitsWidth + 6, layout.asciiWidth}};
  for (const auto& [column, width] : areas)
    dc.BlockCopy(geometry.Cells(column, sourceRow, width, rows), geometry.CellOrigin(column, destinationRow));
}

}  // namespace

void SetThumb(Program& program) {
  ViewState& view = program.view;
  const int scale = ThumbScale(program.document.size, view.lineCount);
  if (scale != view.thumbScale) {
    program.host.SetScrollRange(0, scale);
    view.thumbScale = scale;
  }
  program.host.SetScrollPosition(ThumbOf(view, scale));
}

void RepaintWindow(Program& program) {
  program.host.Invalidate(true);
}

void ScrollUpOneLine(Program& program) {
  auto dc = OpenContext(program);
  if (!dc) return;
  ShiftAreas(program, *dc, true);
  DrawDumpLine(program, *dc, program.view.topLine, 0, true);
  FinishRedraw(program, std::move(dc));
}

void ScrollDownOneLine(Program& program) {
  auto dc = OpenContext(program);
  if (!dc) return;
  ShiftAreas(program, *dc, false);
  const int v = program.view.visibleLines;
  DrawDumpLine(program, *dc, program.view.topLine + v - 1, v - 1, true);
  FinishRedraw(program, std::move(dc));
}

void RedrawWindowLines(Program& program) {
  auto dc = OpenContext(program);
  if (!dc) return;
  for (int row = 0; row < program.view.visibleLines; ++row)
    DrawDumpLine(program, *dc, program.view.topLine + row, row, true);
  FinishRedraw(program, std::move(dc));
}

namespace {

// What moves the cursor: a move, the dragged thumb, or a scroll request that moves nothing.
struct Step {
  std::optional<Move> move;
  Offset offset = 0;         // Move::To's target
  std::optional<int> thumb;  // the dragged thumb
};

void Travel(Program& program, const Step& step) {
  ViewState& view = program.view;
  const BaseLayout layout = program.layout();
  const MoveBounds bounds = BoundsOf(program);
  const std::int32_t visible = view.visibleLines;
  const bool jump = step.thumb.has_value() || (step.move && IsJump(*step.move));

  ResetPendingDigits(program.pending, layout);
  const bool later = DrawLater(program);
  auto dc = later ? nullptr : OpenContext(program);
  const Line oldTop = view.topLine;
  const Offset oldOffset = view.cursorOffset;
  // Only a cursor the window shows can be redrawn in place or scrolled after by one line; one left
  // outside a window that was made smaller takes a repaint.
  const bool wasInside = RowInWindow(view, view.cursorRow);
  if (step.move != Move::To && wasInside && dc)
    DrawByteCells(program, *dc, CursorPosition(program), WindowRow(view, view.cursorRow), view.cursorColumn, false);

  bool repaint = jump;
  if (program.document.size > 0) {
    if (step.thumb)
      ApplyThumb(view, bounds, *step.thumb);
    else if (step.move)
      ApplyMove(view, bounds, *step.move, step.offset);
  } else {
    // An empty document has no byte to move to: the cursor and the window stay at the start.
    view.cursorOffset = 0;
    view.topLine = 0;
    repaint = repaint || oldOffset != 0 || oldTop != 0;
  }
  PlaceCursor(view, bounds.bytesPerLine);

  const bool insideAfterMove = RowInWindow(view, view.cursorRow);
  if (dc) {
    if (insideAfterMove) {
      DrawByteCells(program, *dc, CursorPosition(program), WindowRow(view, view.cursorRow), view.cursorColumn, true);
      SetThumb(program);
    }
    DrawStatusLine(program, *dc);
    dc.reset();
  }
  RefreshInspector(program);

  const WindowShift shift = FollowCursor(view, bounds.page);
  if (view.topLine != oldTop) SetThumb(program);

  if (later) {
    // The thumb where the drawing path would have left it; the paint draws everything else.
    if (insideAfterMove || (!repaint && visible > 0 && step.move && IsPageMove(*step.move))) SetThumb(program);
    program.window.paintOwed = true;
    RepaintWindow(program);
  } else if (repaint) {
    RepaintWindow(program);
  } else if (visible <= 0) {
    // No dump line on screen: nothing to scroll or redraw.
  } else if (step.move && IsPageMove(*step.move)) {
    RedrawWindowLines(program);
  } else if (shift == WindowShift::Up) {
    if (wasInside && view.topLine == oldTop - 1)
      ScrollUpOneLine(program);
    else
      RepaintWindow(program);
  } else if (shift == WindowShift::Down) {
    if (wasInside && view.topLine == oldTop + 1)
      ScrollDownOneLine(program);
    else
      RepaintWindow(program);
  }
  program.host.SetFocus({Focus::Dump});
}

}  // namespace

void Reposition(Program& program, Move move, Offset offset) {
  Travel(program, Step{move, offset, std::nullopt});
}

void ScrollView(Program& program, int scrollCode, int thumb) {
  if (scrollCode == kScrollThumbTrack)
    Travel(program, Step{std::nullopt, 0, thumb});
  else
    Travel(program, Step{MoveOfScroll(scrollCode), 0, std::nullopt});
}

void MoveCursorToCell(Program& program, int column, int windowRow, bool mark, int whichEnd) {
  ViewState& view = program.view;
  const std::optional<Offset> target = OffsetAtCell(view, BoundsOf(program), column, windowRow);
  if (!target) return;

  auto dc = OpenContext(program);
  if (mark) {
    if (whichEnd == 0)
      program.selection.start = *target;
    else
      program.selection.end = *target;
    RepaintWindow(program);
  }
  if (dc && RowInWindow(view, view.cursorRow))
    DrawByteCells(program, *dc, CursorPosition(program), WindowRow(view, view.cursorRow), view.cursorColumn, false);
  view.cursorColumn = column;
  view.cursorRow = view.topLine + windowRow;
  view.cursorOffset = *target;
  FinishRedraw(program, std::move(dc));
}

void RedrawCursorArea(Program& program) {
  const ViewState& view = program.view;
  if (view.cursorOffset >= program.document.size) return;
  FinishRedraw(program, OpenContext(program));
}

void HandleMouseDown(Program& program, MouseButton button, int x, int y, bool ctrl) {
  const int whichEnd = button == MouseButton::Right ? 1 : 0;
  SelectionGesture& gesture = program.view.gesture;
  gesture.pressed.reset();
  gesture.dragging = false;
  ResetPendingDigits(program.pending, program.layout());
  const std::optional<HitCell> hit = HitTest(Geometry(program), program.layout(), program.view.visibleLines, x, y);
  if (!hit) return;
  MoveCursorToCell(program, hit->byte, hit->windowRow, ctrl, whichEnd);
  // A press that landed on a byte (the cursor stands on it now) may begin a drag; Ctrl marks only.
  if (button == MouseButton::Left && !ctrl && OffsetAtCell(program.view, BoundsOf(program), hit->byte, hit->windowRow))
    gesture.pressed = program.view.cursorOffset;
}

namespace {

// The byte a drag points at: the one under the mouse; left of the digits the line's first, right of
// the characters its last, over a gap the cursor's column; past the last byte, the last byte. A
// point above or below the dump's lines points one line beyond the window.
Offset DragTarget(const Program& program, int x, int y) {
  const ViewState& view = program.view;
  const BaseLayout layout = program.layout();
  const CellGeometry geometry = Geometry(program);
  const Offset bytesPerLine = static_cast<Offset>(layout.bytesPerLine);
  int column = view.cursorColumn;
  if (x < geometry.X(DigitColumn(layout, 0))) {
    column = 0;
  } else if (geometry.ColumnAt(x) > AsciiColumn(layout, layout.bytesPerLine - 1)) {
    column = layout.bytesPerLine - 1;
  } else if (const std::optional<int> byte = ByteAtColumn(layout, geometry.ColumnAt(x))) {
    column = *byte;
  }
  Line line;
  if (y < geometry.Y(0))
    line = view.topLine - 1;
  else
    line = view.topLine + std::min(geometry.RowAt(y), view.visibleLines);
  line = std::clamp<Line>(line, 0, std::max<Line>(view.lineCount - 1, 0));
  const Offset last = program.document.size - 1;
  return std::min(static_cast<Offset>(line) * bytesPerLine + static_cast<Offset>(column), last);
}

// Puts the cursor on a byte of the window or of the line just beyond it, scrolling one line for the
// latter.
void CursorOnto(Program& program, Offset target) {
  ViewState& view = program.view;
  const auto bytesPerLine = static_cast<Offset>(program.layout().bytesPerLine);
  const auto line = static_cast<Line>(target / bytesPerLine);
  const auto column = static_cast<int>(target % bytesPerLine);
  if (line < view.topLine) {
    // The line above the window becomes its first.
    Reposition(program, Move::To, target);
  } else if (line >= view.topLine + view.visibleLines) {
    // Down from the last window row: the line below holds the target, so the bottom row holds its column.
    MoveCursorToCell(program, column, view.visibleLines - 1, false, 0);
    Reposition(program, Move::Down);
  } else {
    MoveCursorToCell(program, column, WindowRow(view, line), false, 0);
  }
}

}  // namespace

bool HandleMouseDrag(Program& program, int x, int y) {
  ViewState& view = program.view;
  SelectionGesture& gesture = view.gesture;
  if (!gesture.pressed || program.document.size == 0 || view.visibleLines <= 0) return false;
  const CellGeometry geometry = Geometry(program);
  if (geometry.charWidth() <= 0 || geometry.lineHeight() <= 0) return false;
  const Offset target = DragTarget(program, x, y);
  if (!gesture.dragging && target == *gesture.pressed) return false;
  const Line oldTop = view.topLine;
  if (target != view.cursorOffset) CursorOnto(program, target);
  gesture.dragging = true;
  // An edit by a key during the drag may have shortened the document under the pressed byte.
  const Offset from = std::min<Offset>(*gesture.pressed, program.document.size - 1);
  const Offset to = view.cursorOffset;
  Selection next{std::min(from, to), std::max(from, to)};
  if (next.start != program.selection.start || next.end != program.selection.end) {
    program.selection = next;
    RepaintWindow(program);
  }
  return view.topLine != oldTop;
}

void HandleMouseUp(Program& program, MouseButton button, int x, int y) {
  if (button != MouseButton::Left) return;
  HandleMouseDrag(program, x, y);
  program.view.gesture.pressed.reset();
  program.view.gesture.dragging = false;
}

void SelectByMove(Program& program, Move move) {
  SelectionGesture& gesture = program.view.gesture;
  if (!gesture.anchor) gesture.anchor = program.view.cursorOffset;
  const Offset anchor = *gesture.anchor;
  Reposition(program, move);
  const Offset cursor = program.view.cursorOffset;
  Selection next;
  if (cursor != anchor) next = Selection{std::min(anchor, cursor), std::max(anchor, cursor) - 1};
  if (next.start != program.selection.start || next.end != program.selection.end) {
    program.selection = next;
    RepaintWindow(program);
  }
}

void EndShiftSelection(Program& program) {
  program.view.gesture.anchor.reset();
}

void SelectAll(Program& program) {
  const Offset size = program.document.size;
  program.selection = Selection{0, size > 0 ? size - 1 : 0};
  RepaintWindow(program);
}

void MarkSelectionStart(Program& program) {
  program.selection.start = program.view.cursorOffset;
  RepaintWindow(program);
}

void MarkSelectionEnd(Program& program) {
  program.selection.end = program.view.cursorOffset;
  RepaintWindow(program);
}

}  // namespace tabulon
