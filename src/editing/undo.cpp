// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/undo.h"

#include <algorithm>

#include "document/history.h"
#include "editing/inspector_edit.h"
#include "navigation/cursor.h"
#include "navigation/edit_support.h"
#include "state/program.h"
#include "view/base_layout.h"
#include "view/inspector.h"

namespace tabulon {
namespace {

// The cursor, the window and the selection as the step left or found them.
void Restore(Program& program, const ViewMark& mark) {
  ViewState& view = program.view;
  const Offset size = program.document.size;
  program.selection = mark.selection;
  view.cursorOffset = size == 0 ? 0 : std::min<Offset>(mark.cursorOffset, size - 1);
  view.topLine = std::clamp<Line>(mark.topLine, 0, std::max<Line>(view.lineCount - 1, 0));
  // The width may have changed since: the cursor's line is kept on screen.
  PlaceCursor(view, static_cast<std::uint32_t>(program.layout().bytesPerLine));
  FollowCursor(view, std::max(view.visibleLines, 1));
  SetThumb(program);
  RefreshInspector(program);
  RepaintWindow(program);
  program.host.SetFocus({Focus::Dump});
}

void Travel(Program& program, bool undo) {
  if (undo ? !CanUndo(program) : !CanRedo(program)) return;
  // From the menu while a value field has the focus: its typed text is abandoned, as Escape does.
  if (program.host.GetFocus().kind == Focus::Field) EscapeCommand(program);
  ResetPendingDigits(program.pending, program.layout());

  const UndoHistory& h = program.history;
  const UndoStep& step = h.steps[undo ? h.applied - 1 : h.applied];
  const Offset from = undo ? step.sizeAfter : step.sizeBefore;
  const Offset to = undo ? step.sizeBefore : step.sizeAfter;
  if (from != to && FixedLengthRefuses(program, to > from ? LengthChange::Insertion : LengthChange::Deletion)) {
    RedrawCursorArea(program);
    return;
  }
  const ViewMark mark = undo ? step.before : step.after;
  if (!TravelBytes(program, undo)) {
    program.host.Beep(BeepKind::Warning);
    program.host.MessageBox("Not enough memory available!", "Tabulon Undo", kWarningOk);
    return;
  }
  Restore(program, mark);
}

}  // namespace

void UndoCommand(Program& program) {
  Travel(program, true);
}

void RedoCommand(Program& program) {
  Travel(program, false);
}

}  // namespace tabulon
