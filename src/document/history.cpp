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
  if (h.open.Cost() + extra + sizeof(RecordedChange) <= HistoryBound(program)) return true;
  Abandon(program);
  return false;
}

bool Recording(const Program& program) {
  return !program.history.suspended && !program.history.abandoned;
}

// The pool index of `count` bytes: those of `previous` when they are the same, else a new copy.
std::uint32_t Keep(Bytes& pool, const std::uint8_t* bytes, std::uint32_t count, std::optional<std::uint32_t> previous) {
  if (previous && (count == 0 || std::memcmp(pool.data() + *previous, bytes, count) == 0)) return *previous;
  const auto at = static_cast<std::uint32_t>(pool.size());
  pool.insert(pool.end(), bytes, bytes + count);
  return at;
}

// Which way a change moves the bytes behind it: -1 left, 0 not, 1 right.
int Way(const RecordedChange& c) {
  return c.inserted > c.removed ? 1 : c.inserted < c.removed ? -1 : 0;
}

std::int64_t Delta(const RecordedChange& c) {
  return std::int64_t{c.inserted} - std::int64_t{c.removed};
}

std::int64_t DeltaIn(const UndoStep& step, const RecordedChange& c) {
  if (c.kind != RecordedChange::kRun) return Delta(c);
  const ReplaceRun& run = step.runs[c.oldAt];
  return static_cast<std::int64_t>(run.hits.size()) *
         (static_cast<std::int64_t>(run.replacement.size()) - static_cast<std::int64_t>(run.pattern.size()));
}

// Whether the hits of a run stand apart in the document it left: each after the replacement of the one
// before (forward) or wholly below it (backward), so that one rebuild can take them all back.
bool HitsApart(const ReplaceRun& run) {
  const std::uint64_t n = run.pattern.size();
  const std::uint64_t m = run.replacement.size();
  for (std::size_t k = 1; k < run.hits.size(); ++k) {
    const std::uint64_t h = run.hits[k];
    const std::uint64_t before = run.hits[k - 1];
    if (run.backward ? h + n > before : h < before + m) return false;
  }
  return true;
}

// Takes a run back: in one rebuild when its hits stand apart, else hit by hit, the last first.
void UndoRun(Program& program, const ReplaceRun& run) {
  const auto n = static_cast<std::uint32_t>(run.pattern.size());
  const auto m = static_cast<std::uint32_t>(run.replacement.size());
  const std::size_t count = run.hits.size();
  auto removedAt = [&](std::size_t k) { return run.removed.empty() ? run.pattern.data() : run.removed.data() + k * n; };
  if (!HitsApart(run)) {
    for (std::size_t k = count; k-- > 0;) ReplaceBytes(program, run.hits[k], m, {removedAt(k), n});
    return;
  }
  std::vector<ByteEdit> edits;
  edits.reserve(count);
  if (!run.backward) {
    // A later hit never moved an earlier one: each stands where it was made.
    for (std::size_t k = 0; k < count; ++k) edits.push_back({run.hits[k], m, removedAt(k), n});
  } else {
    // Each hit moved the ones made before it, which lie above it.
    const std::int64_t delta = std::int64_t{m} - std::int64_t{n};
    for (std::size_t k = count; k-- > 0;) {
      const std::int64_t at = std::int64_t{run.hits[k]} + delta * static_cast<std::int64_t>(count - 1 - k);
      edits.push_back({static_cast<std::uint32_t>(at), m, removedAt(k), n});
    }
  }
  RebuildBytes(program, edits);
}

// Changes in[first, end) that each lie past the last one's result (Forward: a forward replace run) or
// wholly before it (Backward); either way they are apart and can be made in one pass.
struct Segment {
  std::size_t first;
  std::size_t end;
  enum Kind { Single, Forward, Backward } kind;
};

// The changes from `first` on that each stand apart from the one before, in the given direction, and
// never move the bytes both ways, so that a rebuild of them needs no second block.
std::size_t ExtentFrom(const std::vector<RecordedChange>& changes, std::size_t first, bool forward) {
  int way = Way(changes[first]);
  std::size_t j = first + 1;
  for (; j < changes.size(); ++j) {
    const RecordedChange& c = changes[j];
    const RecordedChange& last = changes[j - 1];
    if (c.kind != RecordedChange::kBytes) break;
    if (Way(c) != 0 && way != 0 && Way(c) != way) break;
    const bool apart = forward ? c.offset >= std::uint64_t{last.offset} + last.inserted
                               : std::uint64_t{c.offset} + c.removed <= last.offset;
    if (!apart) break;
    if (way == 0) way = Way(c);
  }
  return j;
}

std::vector<Segment> SegmentsOf(const std::vector<RecordedChange>& changes) {
  std::vector<Segment> segments;
  for (std::size_t i = 0; i < changes.size();) {
    std::size_t j = i + 1;
    Segment::Kind kind = Segment::Single;
    if (changes[i].kind == RecordedChange::kBytes) {
      j = ExtentFrom(changes, i, true);
      if (j - i >= 2) {
        kind = Segment::Forward;
      } else {
        j = ExtentFrom(changes, i, false);
        if (j - i >= 2) kind = Segment::Backward;
      }
    }
    segments.push_back({i, j, kind});
    i = j;
  }
  return segments;
}

// The bytes a change kept in the step's pool.
const std::uint8_t* Kept(const UndoStep& step, std::uint32_t at) {
  return step.pool.empty() ? nullptr : step.pool.data() + at;
}

void UndoChange(Program& program, const UndoStep& step, const RecordedChange& c) {
  switch (c.kind) {
    case RecordedChange::kBytes:
      ReplaceBytes(program, c.offset, c.inserted, {Kept(step, c.oldAt), c.removed});
      break;
    case RecordedChange::kInvert:
      InvertBytes(program, c.offset, c.removed);
      break;
    case RecordedChange::kFill:
      WriteBytes(program, c.offset, {Kept(step, c.oldAt), c.removed});
      break;
    case RecordedChange::kRun:
      UndoRun(program, step.runs[c.oldAt]);
      break;
  }
}

// False when the change could not be made (a run whose new block could not be had): then it changed
// nothing.
bool RedoChange(Program& program, const UndoStep& step, const RecordedChange& c) {
  switch (c.kind) {
    case RecordedChange::kBytes:
      return ReplaceBytes(program, c.offset, c.removed, {Kept(step, c.newAt), c.inserted});
    case RecordedChange::kInvert:
      InvertBytes(program, c.offset, c.removed);
      return true;
    case RecordedChange::kFill:
      FillPattern(program, Kept(step, c.newAt), c.patternLength, c.offset,
                  c.removed / std::max<std::uint32_t>(c.patternLength, 1));
      return true;
    case RecordedChange::kRun:
      return ReplaceHits(program, step.runs[c.oldAt]);
  }
  return true;
}

// A segment of several changes as the edits of one rebuild, in the offsets of the document as it
// stands after the segment (undo) or before it (redo).
std::vector<ByteEdit> EditsOf(const UndoStep& step, const Segment& s, bool undo) {
  std::vector<ByteEdit> edits;
  edits.reserve(s.end - s.first);
  const std::uint8_t* pool = step.pool.data();
  auto add = [&](const RecordedChange& c, std::int64_t at) {
    if (undo)
      edits.push_back({static_cast<std::uint32_t>(at), c.inserted, pool + c.oldAt, c.removed});
    else
      edits.push_back({static_cast<std::uint32_t>(at), c.removed, pool + c.newAt, c.inserted});
  };
  std::int64_t shift = 0;
  if (s.kind == Segment::Forward) {
    // A later change never moves an earlier one; each moved the ones after it.
    for (std::size_t k = s.first; k < s.end; ++k) {
      const RecordedChange& c = step.changes[k];
      add(c, undo ? c.offset : c.offset - shift);
      shift += Delta(c);
    }
  } else {
    // Each change moved the earlier ones, which lie behind it.
    for (std::size_t k = s.end; k-- > s.first;) {
      const RecordedChange& c = step.changes[k];
      add(c, undo ? c.offset + shift : c.offset);
      shift += Delta(c);
    }
  }
  return edits;
}

}  // namespace

bool TravelBytes(Program& program, bool undo) {
  UndoHistory& h = program.history;
  if (undo ? !CanUndo(program) : !CanRedo(program)) return false;
  const UndoStep& step = h.steps[undo ? h.applied - 1 : h.applied];
  if (!program.document.modified) h.saved = Position(h);

  // The block grows first to the largest size on the way, so no change half-way can fail.
  std::int64_t size = undo ? step.sizeAfter : step.sizeBefore;
  std::int64_t peak = size;
  for (std::size_t k = 0; k < step.changes.size(); ++k) {
    const RecordedChange& c = step.changes[undo ? step.changes.size() - 1 - k : k];
    size += undo ? -DeltaIn(step, c) : DeltaIn(step, c);
    peak = std::max(peak, size);
  }
  if (peak > program.document.size && !EnsureCapacity(program, static_cast<std::uint32_t>(peak))) return false;

  const std::vector<Segment> segments = SegmentsOf(step.changes);
  h.suspended = true;
  for (std::size_t n = 0; n < segments.size(); ++n) {
    const Segment& s = segments[undo ? segments.size() - 1 - n : n];
    if (s.kind != Segment::Single) {
      const std::vector<ByteEdit> edits = EditsOf(step, s, undo);
      RebuildBytes(program, edits);
    } else if (undo) {
      UndoChange(program, step, step.changes[s.first]);
    } else if (!RedoChange(program, step, step.changes[s.first]) && n == 0) {
      // Only a run can fail, and a run is a step of its own: nothing has changed.
      h.suspended = false;
      return false;
    }
  }
  h.suspended = false;

  if (undo)
    --h.applied;
  else
    ++h.applied;
  program.document.modified = !(h.saved && *h.saved == Position(h));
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
  h.open.changes.shrink_to_fit();
  h.open.pool.shrink_to_fit();
  DropRedoSteps(h);
  h.recorded += h.open.Cost();
  h.steps.push_back(std::move(h.open));
  h.open = UndoStep{};
  ++h.applied;
  DropOldestBeyond(h, HistoryBound(program));
  ShowUndoState(program);
}

std::uint64_t RecordedSize(std::uint64_t removed, std::uint64_t inserted) {
  return removed + inserted + sizeof(RecordedChange);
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

void RecordReplace(Program& program, std::uint32_t at, std::uint32_t removed, std::span<const std::uint8_t> inserted) {
  if (!Recording(program)) return;
  const auto count = static_cast<std::uint32_t>(inserted.size());
  if (!Fits(program, std::uint64_t{removed} + count)) return;
  UndoStep& step = program.history.open;
  // A replace run removes and inserts the same bytes at every hit: one copy of each serves them all.
  std::optional<std::uint32_t> sameOld;
  std::optional<std::uint32_t> sameNew;
  if (!step.changes.empty() && step.changes.back().kind == RecordedChange::kBytes) {
    const RecordedChange& last = step.changes.back();
    if (last.removed == removed) sameOld = last.oldAt;
    if (last.inserted == count) sameNew = last.newAt;
  }
  RecordedChange change;
  change.offset = at;
  change.removed = removed;
  change.inserted = count;
  change.oldAt = Keep(step.pool, program.document.bytes() + at, removed, sameOld);
  change.newAt = Keep(step.pool, inserted.data(), count, sameNew);
  step.changes.push_back(change);
}

void RecordRun(Program& program, const ReplaceRun& run) {
  if (!Recording(program)) return;
  const std::uint64_t bytes =
      run.hits.size() * sizeof(std::uint32_t) + run.pattern.size() + run.replacement.size() + run.removed.size();
  if (!Fits(program, bytes)) return;
  UndoStep& step = program.history.open;
  RecordedChange change;
  change.kind = RecordedChange::kRun;
  change.offset = run.hits.empty() ? 0 : std::min(run.hits.front(), run.hits.back());
  change.oldAt = static_cast<std::uint32_t>(step.runs.size());
  step.runs.push_back(run);
  step.runBytes += bytes;
  step.changes.push_back(change);
}

void ForgetOpenStep(Program& program) {
  UndoHistory& h = program.history;
  if (h.suspended) return;
  h.open.changes.clear();
  h.open.pool.clear();
  h.open.runs.clear();
  h.open.runBytes = 0;
}

void RecordInvert(Program& program, std::uint32_t at, std::uint32_t count) {
  if (!Recording(program) || !Fits(program, 0)) return;
  RecordedChange change;
  change.kind = RecordedChange::kInvert;
  change.offset = at;
  change.removed = count;
  change.inserted = count;
  program.history.open.changes.push_back(change);
}

void RecordFill(Program& program, std::uint32_t at, std::span<const std::uint8_t> pattern, std::uint32_t repeat) {
  if (!Recording(program)) return;
  const auto length = static_cast<std::uint32_t>(pattern.size());
  const std::uint32_t count = length * repeat;
  if (!Fits(program, std::uint64_t{count} + length)) return;
  UndoStep& step = program.history.open;
  RecordedChange change;
  change.kind = RecordedChange::kFill;
  change.offset = at;
  change.removed = count;
  change.inserted = count;
  change.oldAt = Keep(step.pool, program.document.bytes() + at, count, std::nullopt);
  change.newAt = Keep(step.pool, pattern.data(), length, std::nullopt);
  change.patternLength = static_cast<std::uint16_t>(length);
  step.changes.push_back(change);
}

}  // namespace tabulon
