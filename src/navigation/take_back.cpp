// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/take_back.h"

#include <iterator>
#include <utility>

#include "document/history.h"
#include "state/program.h"

namespace tabulon {

bool TakeBackOpenStep(Program& program) {
  UndoHistory& h = program.history;
  if (h.depth == 0 || h.suspended || h.abandoned) return false;
  UndoStep& open = h.open;
  const ViewMark before = open.before;
  if (!open.changes.empty()) {
    // The open step goes in as the last done one, before the steps that can be redone, is undone as any
    // step is, and leaves again. A saved state among the redo steps moves one place on meanwhile.
    open.sizeAfter = program.document.size;
    const std::uint64_t position = h.dropped + h.applied;
    const bool savedAhead = h.saved && *h.saved > position;
    const auto at = h.steps.begin() + static_cast<std::ptrdiff_t>(h.applied);
    h.steps.insert(at, std::move(open));
    h.open = UndoStep{};
    ++h.applied;
    if (savedAhead) ++*h.saved;
    const bool undone = TravelBytes(program, true);
    // Undone, the step lies just past the applied ones; else it is still the last applied.
    const std::size_t index = undone ? h.applied : h.applied - 1;
    UndoStep step = std::move(h.steps[index]);
    h.steps.erase(h.steps.begin() + static_cast<std::ptrdiff_t>(index));
    if (!undone) --h.applied;
    if (savedAhead) --*h.saved;
    if (!undone) {
      h.open = std::move(step);
      return false;
    }
    ShowUndoState(program);
  }
  program.view.cursorOffset = before.cursorOffset;
  program.view.topLine = before.topLine;
  program.selection = before.selection;
  return true;
}

}  // namespace tabulon
