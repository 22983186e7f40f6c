// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/cursor_moves.h"

#include <algorithm>

namespace tabulon {
namespace {

// A page back: the cursor a page of lines up, or as many whole lines as it has above it, the top line
// with it. In whole lines, without a loop, so that a page costs the same at any offset.
void PageBack(ViewState& view, const MoveBounds& bounds) {
  const Offset bytesPerLine = bounds.bytesPerLine;
  const Offset page = static_cast<Offset>(bounds.page);
  const Offset linesAbove = view.cursorOffset / bytesPerLine;
  const Offset lines = std::min(page, linesAbove);
  const Line top = view.topLine - bounds.page + static_cast<Line>(page - lines);
  view.topLine = std::max<Line>(top, 0);
  view.cursorOffset -= lines * bytesPerLine;
}

void PageForward(ViewState& view, const MoveBounds& bounds) {
  const Offset bytesPerLine = bounds.bytesPerLine;
  const Offset page = static_cast<Offset>(bounds.page);
  const Offset last = bounds.size - 1;
  // The whole lines the cursor can go down and still stand on a byte.
  const Offset linesBelow = view.cursorOffset > last ? 0 : (last - view.cursorOffset) / bytesPerLine;
  const Offset lines = std::min(page, linesBelow);
  Line top = view.topLine + bounds.page - static_cast<Line>(page - lines);
  top = std::min<Line>(top, view.lineCount - 1);
  view.topLine = std::max<Line>(top, 0);
  view.cursorOffset += lines * bytesPerLine;
}

}  // namespace

bool IsPageMove(Move move) {
  return move == Move::PageUp || move == Move::PageDown;
}

bool IsJump(Move move) {
  return move == Move::Start || move == Move::End || move == Move::To || move == Move::Goto;
}

bool ApplyMove(ViewState& view, const MoveBounds& bounds, Move move, Offset offset) {
  const Offset bytesPerLine = bounds.bytesPerLine;
  const Offset last = bounds.size - 1;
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
      if (view.cursorOffset <= last && last - view.cursorOffset >= bytesPerLine) view.cursorOffset += bytesPerLine;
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
      view.topLine = std::max<Line>(view.lineCount - bounds.page, 0);
      break;
    case Move::To:
    case Move::Goto:
      // An offset past the end would leave the cursor without a byte: it stops on the last one.
      view.cursorOffset = std::min(move == Move::To ? offset : bounds.gotoTarget, last);
      view.topLine = static_cast<Line>(view.cursorOffset / bytesPerLine);
      break;
  }
  return IsJump(move);
}

int ThumbScale(Offset size, Line lineCount) {
  if (size < kWideOffsetSize) return kThumbScale;
  return static_cast<int>(std::clamp<Line>(lineCount, kThumbScale, kMaxThumbScale));
}

void ApplyThumb(ViewState& view, const MoveBounds& bounds, int thumb) {
  // The thumb counts in the range the scroll bar was given.
  const int scale = view.thumbScale;
  Line row;
  if (scale == kThumbScale) {
    // In double, as the scroll arithmetic always was: exact for thumbs 0 to 10000.
    const double scaled =
        static_cast<double>(static_cast<std::int16_t>(thumb)) * static_cast<double>(view.lineCount) * 0.0001;
    row = static_cast<Line>(scaled);
  } else {
    // Rounded up, so that ThumbOf of the line is the thumb again (the scale is at most the line count).
    const auto product =
        static_cast<unsigned __int128>(std::max(thumb, 0)) * static_cast<unsigned __int128>(view.lineCount);
    row = static_cast<Line>((product + static_cast<unsigned>(scale) - 1) / static_cast<unsigned>(scale));
  }
  if (row > view.lineCount - 1) row = view.lineCount - 1;
  if (row < 0) row = 0;
  view.topLine = row;
  const Offset cursor = static_cast<Offset>(row) * bounds.bytesPerLine + static_cast<Offset>(view.cursorColumn);
  view.cursorOffset = std::min(cursor, bounds.size - 1);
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
  view.cursorRow = static_cast<Line>(view.cursorOffset / bytesPerLine);
}

WindowShift FollowCursor(ViewState& view, std::int32_t page) {
  if (view.cursorRow < view.topLine) {
    view.topLine = view.cursorRow;
    return WindowShift::Up;
  }
  if (view.cursorRow > view.topLine + page - 1) {
    view.topLine = view.cursorRow - page + 1;
    return WindowShift::Down;
  }
  return WindowShift::None;
}

int ThumbOf(const ViewState& view, int scale) {
  if (view.lineCount <= 0) return 0;
  if (scale == kThumbScale)
    return static_cast<int>(static_cast<double>(view.topLine) / static_cast<double>(view.lineCount) * 10000.0);
  const auto product =
      static_cast<unsigned __int128>(std::max<Line>(view.topLine, 0)) * static_cast<unsigned __int128>(scale);
  return static_cast<int>(product / static_cast<unsigned __int128>(view.lineCount));
}

std::optional<Offset> OffsetAtCell(const ViewState& view, const MoveBounds& bounds, int column, int windowRow) {
  const Line bytesPerLine = bounds.bytesPerLine;
  const Line line = view.topLine + windowRow;
  if (column < 0 || column >= bytesPerLine || line < 0) return std::nullopt;
  const Offset target = static_cast<Offset>(line) * static_cast<Offset>(bytesPerLine) + static_cast<Offset>(column);
  if (bounds.size == 0 || target > bounds.size - 1) return std::nullopt;
  return target;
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
