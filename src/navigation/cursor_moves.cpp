// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/cursor_moves.h"

#include <algorithm>

namespace tabulon {
namespace {

void PageBack(ViewState& view, const MoveBounds& bounds) {
  const std::int64_t bytesPerLine = bounds.bytesPerLine;
  std::int64_t top = std::int64_t{view.topLine} - bounds.page;
  std::int64_t cursor = std::int64_t{view.cursorOffset} - bounds.page * bytesPerLine;
  while (cursor < 0) {
    cursor += bytesPerLine;
    ++top;
  }
  view.topLine = static_cast<std::int32_t>(std::max<std::int64_t>(top, 0));
  view.cursorOffset = static_cast<std::uint32_t>(cursor);
}

void PageForward(ViewState& view, const MoveBounds& bounds) {
  const std::int64_t bytesPerLine = bounds.bytesPerLine;
  const std::int64_t last = std::int64_t{bounds.size} - 1;
  std::int64_t top = std::int64_t{view.topLine} + bounds.page;
  std::int64_t cursor = std::int64_t{view.cursorOffset} + bounds.page * bytesPerLine;
  while (cursor > last) {
    cursor -= bytesPerLine;
    --top;
  }
  top = std::min<std::int64_t>(top, std::int64_t{view.lineCount} - 1);
  view.topLine = static_cast<std::int32_t>(std::max<std::int64_t>(top, 0));
  view.cursorOffset = static_cast<std::uint32_t>(cursor);
}

}  // namespace

bool IsPageMove(Move move) {
  return move == Move::PageUp || move == Move::PageDown;
}

bool IsJump(Move move) {
  return move == Move::Start || move == Move::End || move == Move::To || move == Move::Goto;
}

bool ApplyMove(ViewState& view, const MoveBounds& bounds, Move move, std::uint32_t offset) {
  const std::uint32_t bytesPerLine = bounds.bytesPerLine;
  const std::uint32_t last = bounds.size - 1;
  switch (move) {
    case Move::Right:
      if (view.cursorOffset < last) ++view.cursorOffset;
      break;
    case Move::Left:
      if (view.cursorOffset > 0) --view.cursorOffset;
      break;
    case Move::Up:
      if (view.cursorOffset >= bytesPerLine) view.cursorOffset -= bytesPerLine;
      break;
    case Move::Down:
      if (std::uint64_t{view.cursorOffset} + bytesPerLine <= last) view.cursorOffset += bytesPerLine;
      break;
    case Move::PageUp:
      PageBack(view, bounds);
      break;
    case Move::PageDown:
      PageForward(view, bounds);
      break;
    case Move::Start:
      view.cursorOffset = 0;
      view.topLine = 0;
      break;
    case Move::End:
      view.cursorOffset = last;
      view.topLine = std::max(view.lineCount - bounds.page, 0);
      break;
    case Move::To:
    case Move::Goto:
      // An offset past the end would leave the cursor without a byte: it stops on the last one.
      view.cursorOffset = std::min(move == Move::To ? offset : bounds.gotoTarget, last);
      view.topLine = static_cast<std::int32_t>(view.cursorOffset / bytesPerLine);
      break;
  }
  return IsJump(move);
}

void ApplyThumb(ViewState& view, const MoveBounds& bounds, int thumb) {
  const std::int64_t last = std::int64_t{bounds.size} - 1;
  // In double, as the scroll arithmetic always was: exact for thumbs 0 to 10000.
  const double scaled = static_cast<double>(static_cast<std::int16_t>(thumb)) * view.lineCount * 0.0001;
  std::int64_t row = static_cast<std::int64_t>(scaled);
  if (row > std::int64_t{view.lineCount} - 1) row = std::int64_t{view.lineCount} - 1;
  if (row < 0) row = 0;
  view.topLine = static_cast<std::int32_t>(row);
  const std::int64_t cursor = row * std::int64_t{bounds.bytesPerLine} + view.cursorColumn;
  view.cursorOffset = static_cast<std::uint32_t>(std::min(cursor, last));
}

std::optional<Move> MoveOfScroll(int scrollCode) {
  switch (scrollCode) {
    case kScrollLineUp:
      return Move::Up;
    case kScrollLineDown:
      return Move::Down;
    case kScrollPageUp:
      return Move::PageUp;
    case kScrollPageDown:
      return Move::PageDown;
    default:
      return std::nullopt;
  }
}

void PlaceCursor(ViewState& view, std::uint32_t bytesPerLine) {
  view.cursorColumn = static_cast<std::int32_t>(view.cursorOffset % bytesPerLine);
  view.cursorRow = static_cast<std::int32_t>(view.cursorOffset / bytesPerLine);
}

WindowShift FollowCursor(ViewState& view, std::int32_t page) {
  if (view.cursorRow < view.topLine) {
    view.topLine = view.cursorRow;
    return WindowShift::Up;
  }
  if (std::int64_t{view.cursorRow} > std::int64_t{view.topLine} + page - 1) {
    view.topLine = view.cursorRow - page + 1;
    return WindowShift::Down;
  }
  return WindowShift::None;
}

int ThumbOf(const ViewState& view) {
  if (view.lineCount == 0) return 0;
  return static_cast<int>(static_cast<double>(view.topLine) / static_cast<double>(view.lineCount) * 10000.0);
}

std::optional<std::uint32_t> OffsetAtCell(const ViewState& view, const MoveBounds& bounds, int column, int windowRow) {
  const std::int64_t bytesPerLine = bounds.bytesPerLine;
  const std::int64_t target = (std::int64_t{view.topLine} + windowRow) * bytesPerLine + column;
  if (column < 0 || column >= bytesPerLine || target < 0 || target > std::int64_t{bounds.size} - 1) return std::nullopt;
  return static_cast<std::uint32_t>(target);
}

std::optional<HitCell> HitTest(const CellGeometry& geometry, const BaseLayout& layout, int visibleLines, int x, int y) {
  if (geometry.charWidth() <= 0 || geometry.lineHeight() <= 0) return std::nullopt;
  // Rows count down from the first window line: a point above it (the window system may report one
  // outside the client area) is no cell of the window.
  if (y < 0) return std::nullopt;
  const int row = geometry.RowAt(y);
  if (row >= visibleLines) return std::nullopt;
  const std::optional<int> byte = ByteAtColumn(layout, geometry.ColumnAt(x));
  if (!byte) return std::nullopt;
  return HitCell{*byte, row};
}

}  // namespace tabulon
