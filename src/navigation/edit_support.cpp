// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/edit_support.h"

#include <cstdint>

#include "navigation/cursor.h"
#include "state/program.h"

namespace tabulon {

bool FixedLengthRefuses(Program& program, LengthChange change) {
  if (program.document.insertMode != InsertMode::FixedLength) return false;
  program.host.Beep(BeepKind::Warning);
  program.host.MessageBox(change == LengthChange::Insertion ? "File is FIXED length,\nno insertion allowed!"
                                                            : "File is FIXED length,\nno deletion allowed!",
                          "Tabulon", kWarningOk);
  return true;
}

void ClampSelection(Program& program) {
  Selection& selection = program.selection;
  const Offset size = program.document.size;
  if (size == 0) {
    selection.start = 0;
    selection.end = 0;
    return;
  }
  const Offset last = size - 1;
  if (selection.start > last) selection.start = last;
  if (selection.end > last) selection.end = last;
}

void ClampCursor(Program& program, ClampView view) {
  ViewState& state = program.view;
  const Offset size = program.document.size;
  if (size == 0) {
    state.cursorOffset = 0;
    state.cursorColumn = 0;
    state.cursorRow = 0;
    state.topLine = 0;
    RepaintWindow(program);
    return;
  }
  const Offset last = size - 1;
  if (state.cursorOffset <= last) {
    RepaintWindow(program);
    return;
  }
  // On the last byte first, so that the move draws no cell past the end; the top line may lie past
  // the new last line, and the move places the window again.
  const auto perLine = static_cast<Offset>(program.layout().bytesPerLine);
  state.cursorOffset = last;
  state.cursorColumn = static_cast<std::int32_t>(last % perLine);
  state.cursorRow = static_cast<Line>(last / perLine);
  Reposition(program, view == ClampView::FileEnd ? Move::End : Move::To, last);
}

}  // namespace tabulon
