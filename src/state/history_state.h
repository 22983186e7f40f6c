// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history's records: what each user command changed in the document's bytes (never a copy
// of the document) and the cursor and selection on either side of it. The history's procedures are
// in document/history.h.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/types.h"
#include "state/document_state.h"
#include "state/view_state.h"

namespace tabulon {

// One primitive change as the history keeps it: at `offset`, `removed` bytes gave way to `inserted`.
// The bytes lie in the step's pool; a run of changes that removed or inserted the same bytes shares
// one copy of them, so a replace run costs its hit list and the two patterns.
struct RecordedChange {
  enum Kind : std::uint8_t {
    kBytes,   // old bytes at oldAt, new bytes at newAt
    kInvert,  // every bit flipped: nothing kept, flipping again undoes it
    kFill,    // old bytes at oldAt, the pattern (patternLength bytes, repeated) at newAt
    kRun,     // a replace run, kept whole as its hit list: runs[oldAt] of the step
  };
  std::uint32_t offset = 0;
  std::uint32_t removed = 0;
  std::uint32_t inserted = 0;
  std::uint32_t oldAt = 0;
  std::uint32_t newAt = 0;
  std::uint16_t patternLength = 0;
  Kind kind = kBytes;
};

// Where the cursor, the window and the selection stood.
struct ViewMark {
  Offset cursorOffset = 0;
  Line topLine = 0;
  Selection selection;
};

// What one user command changed, in the order it changed it.
struct UndoStep {
  std::vector<RecordedChange> changes;
  Bytes pool;
  std::vector<ReplaceRun> runs;
  std::uint64_t runBytes = 0;  // what the runs hold
  ViewMark before;
  ViewMark after;
  std::uint32_t sizeBefore = 0;
  std::uint32_t sizeAfter = 0;

  // The memory the step holds for its record.
  std::uint64_t Cost() const { return pool.size() + changes.size() * sizeof(RecordedChange) + runBytes; }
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
