// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/history.h"

#include <algorithm>
#include <cstring>

#include "document/document.h"
#include "state/program.h"

namespace tabulon {
namespace {

ViewMark MarkOf(const Program& program) {
  return ViewMark{program.view.cursorOffset, program.view.topLine, program.selection};
}

std::uint64_t Position(const UndoHistory& h) {
  return h.dropped + h.applied;
}

void Forget(UndoHistory& h) {
  h.steps.clear();
  h.applied = 0;
  h.dropped = 0;
  h.recorded = 0;
  h.saved.reset();
}

// The steps past the current one can no longer be redone once something new is done.
void DropRedoSteps(UndoHistory& h) {
  while (h.steps.size() > h.applied) {
    h.recorded -= h.steps.back().Cost();
    h.steps.pop_back();
  }
  if (h.saved && *h.saved > Position(h)) h.saved.reset();
}

void DropOldestBeyond(UndoHistory& h, std::uint64_t bound) {
  while (h.recorded > bound && !h.steps.empty()) {
    h.recorded -= h.steps.front().Cost();
    h.steps.pop_front();
    ++h.dropped;
    // A new step has just dropped the redo steps: every step left is in the document.
    if (h.applied > 0) --h.applied;
  }
  if (h.saved && *h.saved < h.dropped) h.saved.reset();
}

// Gives up recording the running command: nothing of the history could be undone consistently
// past it.
void Abandon(Program& program) {
  UndoHistory& h = program.history;
  Forget(h);
  h.open = UndoStep{};
  h.abandoned = true;
  ShowUndoState(program);
}

// False (and the step abandoned) when recording `extra` more bytes would make the step alone
// exceed the bound.
bool Fits(Program& program, std::uint64_t extra) {
  UndoHistory& h = program.history;
  if (h.abandoned) return false;
  if (h.open.Cost() + extra + sizeof(ByteChange) <= HistoryBound(program)) return true;
  Abandon(program);
  return false;
}

bool Recording(const Program& program) {
  return !program.history.suspended && !program.history.abandoned;
}

}  // namespace

bool TravelBytes(Program& program, bool undo) {
  UndoHistory& h = program.history;
  if (undo ? !CanUndo(program) : !CanRedo(program)) return false;
  const UndoStep& step = h.steps[undo ? h.applied - 1 : h.applied];
  if (!program.document.modified) h.saved = Position(h);
  Document& d = program.document;
  SetPieces(d, undo ? step.piecesBefore : step.piecesAfter);
  ++d.revision;
  UpdateLineCount(program);
  // A step of writes in place takes its ranges back in place; any other may have moved bytes.
  for (const ByteChange& c : step.changes) {
    if (!d.overwritten) break;
    if (c.removed != c.inserted)
      d.overwritten.reset();
    else
      AddOverwritten(*d.overwritten, c.offset, c.removed);
  }
  if (d.onChange) {
    h.suspended = true;
    if (undo) {
      for (std::size_t k = step.changes.size(); k-- > 0;) {
        const ByteChange& c = step.changes[k];
        d.onChange({c.offset, c.inserted, c.removed});
      }
    } else {
      for (const ByteChange& c : step.changes) d.onChange(c);
    }
    h.suspended = false;
  }
  if (undo)
    --h.applied;
  else
    ++h.applied;
  d.modified = !(h.saved && *h.saved == Position(h));
  ShowUndoState(program);
  return true;
}

std::uint64_t HistoryBound(const Program& program) {
  return std::max<std::uint64_t>(program.history.floor, program.document.size);
}

bool CanUndo(const Program& program) {
  return program.history.applied > 0;
}

bool CanRedo(const Program& program) {
  return program.history.applied < program.history.steps.size();
}

void BeginStep(Program& program) {
  UndoHistory& h = program.history;
  if (h.suspended) return;
  if (h.depth++ > 0) return;
  // An unmodified document holds what its file holds.
  if (!program.document.modified) h.saved = Position(h);
  h.open = UndoStep{};
  h.open.before = MarkOf(program);
  h.open.sizeBefore = program.document.size;
  h.open.piecesBefore = program.document.pieces;
  h.abandoned = false;
}

void EndStep(Program& program) {
  UndoHistory& h = program.history;
  if (h.suspended) return;
  if (--h.depth > 0) return;
  const bool keep = !h.abandoned && !h.open.changes.empty();
  h.abandoned = false;
  if (!keep) {
    h.open = UndoStep{};
    return;
  }
  h.open.after = MarkOf(program);
  h.open.sizeAfter = program.document.size;
  h.open.piecesAfter = program.document.pieces;
  h.open.changes.shrink_to_fit();
  DropRedoSteps(h);
  h.recorded += h.open.Cost();
  h.steps.push_back(std::move(h.open));
  h.open = UndoStep{};
  ++h.applied;
  DropOldestBeyond(h, HistoryBound(program));
  ShowUndoState(program);
}

std::uint64_t RecordedSize(std::uint64_t, std::uint64_t inserted) {
  // The removed bytes stay in the pieces of the step's first state: only what was added costs memory.
  return inserted + sizeof(ByteChange);
}

bool AllowUnrecordableChange(Program& program, std::uint64_t recordedBytes) {
  if (recordedBytes <= HistoryBound(program)) return true;
  const int answer = program.host.MessageBox("This change is too large to be undone.\nDo it anyway?", "Tabulon Undo",
                                             {MessageIcon::Question, MessageButtons::YesNo, true});
  if (answer != kAnswerYes) return false;
  Abandon(program);
  return true;
}

void ClearHistory(Program& program) {
  UndoHistory& h = program.history;
  Forget(h);
  // A step open across a load starts from what was loaded.
  h.open.changes.clear();
  h.open.added = 0;
  h.open.piecesBefore = program.document.pieces;
  h.open.sizeBefore = program.document.size;
  if (!program.document.modified) h.saved = 0;
  ShowUndoState(program);
}

void MarkSaved(Program& program) {
  program.history.saved = Position(program.history);
}

void ShowUndoState(Program& program) {
  UndoHistory& h = program.history;
  const bool undo = CanUndo(program);
  const bool redo = CanRedo(program);
  if (h.shownUndo != undo) program.host.EnableMenuItem(Command::Undo, undo);
  if (h.shownRedo != redo) program.host.EnableMenuItem(Command::Redo, redo);
  h.shownUndo = undo;
  h.shownRedo = redo;
}

void RecordChange(Program& program, const ByteChange& change, std::uint64_t added) {
  if (!Recording(program) || !Fits(program, added)) return;
  UndoStep& step = program.history.open;
  step.changes.push_back({change.offset, change.removed, change.inserted});
  step.added += added;
}

void ForgetOpenStep(Program& program) {
  UndoHistory& h = program.history;
  if (h.suspended) return;
  h.open.changes.clear();
  h.open.added = 0;
}

}  // namespace tabulon
