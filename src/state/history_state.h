// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history's records: what each user command changed in the document's bytes (the pieces on
// either side of it, never a copy of its bytes) and the cursor and selection on either side of it. The history's
// procedures are in document/history.h.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/types.h"
#include "state/document_state.h"
#include "state/view_state.h"

namespace tabulon {

// Where the cursor, the window and the selection stood.
struct ViewMark {
  Offset cursorOffset = 0;
  Line topLine = 0;
  Selection selection;
};

// What one user command changed: the document's pieces on either side of it (which share all but
// what the command changed), and the changes as the change point told them, to tell them again.
struct UndoStep {
  std::vector<ByteChange> changes;  // in the order they were made, without their runs
  PieceTree piecesBefore;
  PieceTree piecesAfter;
  std::uint64_t added = 0;  // the bytes the step added to the document's memory, which it keeps
  ViewMark before;
  ViewMark after;
  Offset sizeBefore = 0;
  Offset sizeAfter = 0;

  // The memory the step holds for its record.
  std::uint64_t Cost() const { return added + changes.size() * sizeof(ByteChange); }
};

struct UndoHistory {
  // The history holds at most the larger of this and the document's size in recorded data.
  static constexpr std::uint64_t kDefaultFloor = std::uint64_t{1} << 30;
  std::uint64_t floor = kDefaultFloor;

  std::deque<UndoStep> steps;  // oldest first
  std::size_t applied = 0;     // steps[0, applied) are in the document; the rest can be redone
  std::uint64_t dropped = 0;   // steps dropped from the front, so that positions stay comparable
  std::uint64_t recorded = 0;  // the Cost of every kept step
  // The position (dropped + applied) whose bytes are those of the last load or save; none once that
  // state was dropped from the history or never reached by it.
  std::optional<std::uint64_t> saved;

  // The step being recorded while a command runs.
  int depth = 0;
  bool abandoned = false;  // the running command is not recorded: the history was cleared for it
  bool suspended = false;  // an undo or redo is changing the bytes
  UndoStep open;

  // What the Undo and Redo items last showed, so the menu is told only of a change.
  std::optional<bool> shownUndo;
  std::optional<bool> shownRedo;
};

}  // namespace tabulon
