#include "navigation/cursor.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "shell/main_window.h"
#include "shell/program.h"
#include "view/base_layout.h"
#include "view/inspector.h"
#include "view/paint.h"

namespace tabulon {
namespace {

// A drawing context for a redraw outside a paint, with the metrics read anew.
std::unique_ptr<DrawingContext> OpenContext(Program& program) {
  auto dc = program.host.GetDrawingContext();
  if (dc) ReadTextMetrics(program, *dc);
  return dc;
}

bool RowInWindow(const ViewState& view, std::int32_t fileLine) {
  const std::int64_t row = std::int64_t{fileLine} - view.topLine;
  return row >= 0 && row < view.visibleLines;
}

std::uint32_t CursorPosition(const Program& program) {
  const auto bytesPerLine = static_cast<std::uint32_t>(program.layout().bytesPerLine);
  return static_cast<std::uint32_t>(program.view.cursorRow) * bytesPerLine +
         static_cast<std::uint32_t>(program.view.cursorColumn);
}

// The cursor byte, where the window shows it.
void DrawCursor(Program& program, DrawingContext& dc) {
  const ViewState& view = program.view;
  if (RowInWindow(view, view.cursorRow))
    DrawByteCells(program, dc, CursorPosition(program), view.cursorRow - view.topLine, view.cursorColumn, true);
}

// What every partial redraw ends with.
void FinishRedraw(Program& program, std::unique_ptr<DrawingContext> dc) {
  DrawCursor(program, *dc);
  SetThumb(program);
  DrawStatusLine(program, *dc);
  dc.reset();
  RefreshInspector(program);
  program.host.SetFocus({Focus::Dump});
}

// The offset column, the digit area and the character area, each moved one line up or down.
void ShiftAreas(Program& program, DrawingContext& dc, bool down) {
  const BaseLayout& layout = program.layout();
  const int lh = program.window.lineHeight;
  const int cw = program.window.charWidth;
  const int height = (program.view.visibleLines - 1) * lh;
  const int upper = lh / 3;
  const int lower = lh / 3 + lh;
  const int sourceY = down ? upper : lower;
  const int destinationY = down ? lower : upper;
  const int areas[3][2] = {{cw, layout.offsetWidth * cw},
                           {(layout.offsetWidth + 4) * cw, layout.digitsWidth * cw},
                           {(layout.offsetWidth + layout.digitsWidth + 7) * cw, layout.asciiWidth * cw}};
  for (const auto& area : areas) dc.BlockCopy(Rect{area[0], sourceY, area[1], height}, Point{area[0], destinationY});
}

void PageBack(Program& program, std::int32_t page) {
  ViewState& view = program.view;
  const std::int64_t bytesPerLine = program.layout().bytesPerLine;
  std::int64_t top = std::int64_t{view.topLine} - page;
  std::int64_t cursor = std::int64_t{view.cursorOffset} - page * bytesPerLine;
  while (cursor < 0) {
    cursor += bytesPerLine;
    ++top;
  }
  view.topLine = static_cast<std::int32_t>(std::max<std::int64_t>(top, 0));
  view.cursorOffset = static_cast<std::uint32_t>(cursor);
}

void PageForward(Program& program, std::int32_t page) {
  ViewState& view = program.view;
  const std::int64_t bytesPerLine = program.layout().bytesPerLine;
  const std::int64_t last = std::int64_t{program.document.size} - 1;
  std::int64_t top = std::int64_t{view.topLine} + page;
  std::int64_t cursor = std::int64_t{view.cursorOffset} + page * bytesPerLine;
  while (cursor > last) {
    cursor -= bytesPerLine;
    --top;
  }
  top = std::min<std::int64_t>(top, std::int64_t{view.lineCount} - 1);
  view.topLine = static_cast<std::int32_t>(std::max<std::int64_t>(top, 0));
  view.cursorOffset = static_cast<std::uint32_t>(cursor);
}

void ThumbPosition(Program& program, int thumb) {
  ViewState& view = program.view;
  const std::int64_t bytesPerLine = program.layout().bytesPerLine;
  const std::int64_t last = std::int64_t{program.document.size} - 1;
  // In double, as the scroll arithmetic always was: exact for thumbs 0 to 10000.
  const double scaled = static_cast<double>(static_cast<std::int16_t>(thumb)) * view.lineCount * 0.0001;
  std::int64_t row = static_cast<std::int64_t>(scaled);
  if (row > std::int64_t{view.lineCount} - 1) row = std::int64_t{view.lineCount} - 1;
  if (row < 0) row = 0;
  view.topLine = static_cast<std::int32_t>(row);
  const std::int64_t cursor = row * bytesPerLine + view.cursorColumn;
  view.cursorOffset = static_cast<std::uint32_t>(std::min(cursor, last));
}

// Applies a move code to cursorOffset and topLine of a document with at least one byte. Returns
// whether the move is a jump that repaints the window.
bool ApplyMove(Program& program, int code, std::uint32_t offset, int thumb, std::int32_t page) {
  ViewState& view = program.view;
  const std::uint32_t bytesPerLine = static_cast<std::uint32_t>(program.layout().bytesPerLine);
  const std::uint32_t last = program.document.size - 1;
  switch (code) {
    case kMoveRight:
      if (view.cursorOffset < last) ++view.cursorOffset;
      return false;
    case kMoveLeft:
      if (view.cursorOffset > 0) --view.cursorOffset;
      return false;
    case kMoveUp:
    case kScrollLineUp:
      if (view.cursorOffset >= bytesPerLine) view.cursorOffset -= bytesPerLine;
      return false;
    case kMoveDown:
    case kScrollLineDown:
      if (std::uint64_t{view.cursorOffset} + bytesPerLine <= last) view.cursorOffset += bytesPerLine;
      return false;
    case kMovePageUp:
    case kScrollPageUp:
      PageBack(program, page);
      return false;
    case kMovePageDown:
    case kScrollPageDown:
      PageForward(program, page);
      return false;
    case kScrollThumbTrack:
      ThumbPosition(program, thumb);
      return true;
    case kMoveStart:
      view.cursorOffset = 0;
      view.topLine = 0;
      return true;
    case kMoveEnd:
      view.cursorOffset = last;
      view.topLine = std::max(view.lineCount - page, 0);
      return true;
    case kMoveTo:
    case kMoveGoto:
      // An offset past the end would leave the cursor without a byte: it stops on the last one.
      view.cursorOffset = std::min(code == kMoveTo ? offset : program.gotoOptions.target, last);
      view.topLine = static_cast<std::int32_t>(view.cursorOffset / bytesPerLine);
      return true;
    default:
      return false;
  }
}

bool IsPageMove(int code) {
  return code == kMovePageUp || code == kMovePageDown || code == kScrollPageUp || code == kScrollPageDown;
}

bool IsJump(int code) {
  return code == kScrollThumbTrack || code == kMoveStart || code == kMoveEnd || code == kMoveTo || code == kMoveGoto;
}

}  // namespace

void SetThumb(Program& program) {
  const ViewState& view = program.view;
  int position = 0;
  if (view.lineCount != 0)
    position = static_cast<int>(static_cast<double>(view.topLine) / static_cast<double>(view.lineCount) * 10000.0);
  program.host.SetScrollPosition(position);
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
  const std::int32_t v = program.view.visibleLines;
  DrawDumpLine(program, *dc, program.view.topLine + v - 1, v - 1, true);
  FinishRedraw(program, std::move(dc));
}

void RedrawWindowLines(Program& program) {
  auto dc = OpenContext(program);
  if (!dc) return;
  for (std::int32_t row = 0; row < program.view.visibleLines; ++row)
    DrawDumpLine(program, *dc, program.view.topLine + row, row, true);
  FinishRedraw(program, std::move(dc));
}

void Reposition(Program& program, int code, std::uint32_t offset, int thumb) {
  ViewState& view = program.view;
  const BaseLayout& layout = program.layout();
  const std::uint32_t bytesPerLine = static_cast<std::uint32_t>(layout.bytesPerLine);
  const std::int32_t visible = view.visibleLines;
  // A window too small for any line still moves the cursor as if it showed one.
  const std::int32_t page = std::max(visible, 1);

  ResetPendingDigits(program.pending, layout);
  auto dc = OpenContext(program);
  const std::int32_t oldTop = view.topLine;
  const std::uint32_t oldOffset = view.cursorOffset;
  // Only a cursor the window shows can be redrawn in place or scrolled after by one line; one left
  // outside a window that was made smaller takes a repaint.
  const bool wasInside = RowInWindow(view, view.cursorRow);
  if (code != kMoveTo && wasInside && dc)
    DrawByteCells(program, *dc, CursorPosition(program), view.cursorRow - view.topLine, view.cursorColumn, false);

  bool repaint = IsJump(code);
  if (program.document.size > 0) {
    repaint = ApplyMove(program, code, offset, thumb, page);
  } else {
    // An empty document has no byte to move to: the cursor and the window stay at the start.
    view.cursorOffset = 0;
    view.topLine = 0;
    repaint = repaint || oldOffset != 0 || oldTop != 0;
  }
  view.cursorColumn = static_cast<std::int32_t>(view.cursorOffset % bytesPerLine);
  view.cursorRow = static_cast<std::int32_t>(view.cursorOffset / bytesPerLine);

  if (dc) {
    if (RowInWindow(view, view.cursorRow)) {
      DrawByteCells(program, *dc, CursorPosition(program), view.cursorRow - view.topLine, view.cursorColumn, true);
      SetThumb(program);
    }
    DrawStatusLine(program, *dc);
    dc.reset();
  }
  RefreshInspector(program);

  bool scrollUp = false, scrollDown = false;
  if (view.cursorRow < view.topLine) {
    view.topLine = view.cursorRow;
    scrollUp = true;
  } else if (std::int64_t{view.cursorRow} > std::int64_t{view.topLine} + page - 1) {
    view.topLine = view.cursorRow - page + 1;
    scrollDown = true;
  }
  if (view.topLine != oldTop) SetThumb(program);

  if (repaint) {
    RepaintWindow(program);
  } else if (visible <= 0) {
    // No dump line on screen: nothing to scroll or redraw.
  } else if (IsPageMove(code)) {
    RedrawWindowLines(program);
  } else if (scrollUp) {
    if (wasInside && view.topLine == oldTop - 1)
      ScrollUpOneLine(program);
    else
      RepaintWindow(program);
  } else if (scrollDown) {
    if (wasInside && view.topLine == oldTop + 1)
      ScrollDownOneLine(program);
    else
      RepaintWindow(program);
  }
  program.host.SetFocus({Focus::Dump});
}

void MoveCursorToCell(Program& program, int column, int windowRow, bool mark, int whichEnd) {
  ViewState& view = program.view;
  const std::int64_t bytesPerLine = program.layout().bytesPerLine;
  const std::int64_t target = (std::int64_t{view.topLine} + windowRow) * bytesPerLine + column;
  if (column < 0 || column >= bytesPerLine || target < 0 || target > std::int64_t{program.document.size} - 1) return;

  auto dc = OpenContext(program);
  if (mark) {
    if (whichEnd == 0)
      program.selection.start = static_cast<std::uint32_t>(target);
    else
      program.selection.end = static_cast<std::uint32_t>(target);
    RepaintWindow(program);
  }
  if (dc && RowInWindow(view, view.cursorRow))
    DrawByteCells(program, *dc, CursorPosition(program), view.cursorRow - view.topLine, view.cursorColumn, false);
  view.cursorColumn = column;
  view.cursorRow = view.topLine + windowRow;
  view.cursorOffset = static_cast<std::uint32_t>(target);
  if (dc) DrawCursor(program, *dc);
  SetThumb(program);
  if (dc) DrawStatusLine(program, *dc);
  dc.reset();
  RefreshInspector(program);
  program.host.SetFocus({Focus::Dump});
}

void HandleMouseDown(Program& program, MouseButton button, int x, int y, bool ctrl) {
  const int whichEnd = button == MouseButton::Right ? 1 : 0;
  ResetPendingDigits(program.pending, program.layout());
  const int cw = program.window.charWidth;
  const int lh = program.window.lineHeight;
  if (cw <= 0 || lh <= 0) return;
  // Truncating toward zero: a click left of the first column or above the first row counts as 0.
  const int column = (x - cw) / cw;
  const int row = (y - lh / 3) / lh;
  if (row >= program.view.visibleLines) return;
  const std::optional<int> j = ByteAtColumn(program.layout(), column);
  if (!j) return;
  MoveCursorToCell(program, *j, row, ctrl, whichEnd);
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
