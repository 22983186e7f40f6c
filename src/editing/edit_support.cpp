/*
 * Brings the selection and the cursor back inside the document after its length has changed; both
 * functions read document.size, so the new size must be in place first.
 */
#include "editing/edit_support.h"

#include <cstdint>

#include "navigation/cursor.h"
#include "state/program.h"

namespace tabulon {

void ClampSelection(Program& program) {
  Selection& selection = program.selection;
  const std::uint32_t size = program.document.size;
  if (size == 0) {
    selection.start = 0;
    selection.end = 0;
    return;
  }
  const std::uint32_t last = size - 1;
  if (selection.start > last) selection.start = last;
  if (selection.end > last) selection.end = last;
}

void ClampCursor(Program& program, bool toEnd) {
  ViewState& view = program.view;
  const std::uint32_t size = program.document.size;
  if (size == 0) {
    view.cursorOffset = 0;
    view.cursorColumn = 0;
    view.cursorRow = 0;
    view.topLine = 0;
    RepaintWindow(program);
    return;
  }
  const std::uint32_t last = size - 1;
  if (view.cursorOffset <= last) {
    RepaintWindow(program);
    return;
  }
  const auto perLine = static_cast<std::uint32_t>(program.layout().bytesPerLine);
  // Offset, column and row are set together because Reposition first redraws the old cursor cell
  // from row and column. With 33 bytes and 16 per line, last is 32: column 0, row 2.
  view.cursorOffset = last;
  view.cursorColumn = static_cast<std::int32_t>(last % perLine);
  view.cursorRow = static_cast<std::int32_t>(last / perLine);
  if (toEnd) {
    Reposition(program, Move::End, last);
  } else {
    RepaintWindow(program);
  }
}

}  // namespace tabulon
