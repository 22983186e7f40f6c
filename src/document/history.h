// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history: what each user command changed in the document's bytes, recorded at the change
// point as the document's pieces before and after each step (the records are state/history_state.h). Undoing and
// redoing the steps is editing/undo.h.
#pragma once

#include <cstdint>
#include <span>

#include "state/document_state.h"
#include "state/history_state.h"

namespace tabulon {

struct Program;

std::uint64_t HistoryBound(const Program& program);
bool CanUndo(const Program& program);
bool CanRedo(const Program& program);

// One user command one step: the changes made between the outermost Begin and End form one step,
// which drops the steps that could be redone. A change made outside any step forms its own.
void BeginStep(Program& program);
void EndStep(Program& program);
class StepScope {
 public:
  explicit StepScope(Program& program) : program_(program) { BeginStep(program_); }
  ~StepScope() { EndStep(program_); }
  StepScope(const StepScope&) = delete;
  StepScope& operator=(const StepScope&) = delete;

 private:
  Program& program_;
};

// Before a change whose recorded size is known runs: when that alone exceeds the bound, asks
// whether to run it unrecorded. Yes clears the history and leaves the running command unrecorded;
// No (false) means the command must leave everything as it was.
bool AllowUnrecordableChange(Program& program, std::uint64_t recordedBytes);
// What a change of `removed` old bytes to `inserted` new ones records: the new ones only, since the old
// ones stay in the pieces of the state before it.
std::uint64_t RecordedSize(std::uint64_t removed, std::uint64_t inserted);

// The running command took back everything it changed: it leaves no step.
void ForgetOpenStep(Program& program);
// Only a successful New or Open ends the history.
void ClearHistory(Program& program);
// The document now holds what its file holds.
void MarkSaved(Program& program);
// Greys the Undo and Redo items when there is nothing to take back or do again.
void ShowUndoState(Program& program);

// Takes the last done step back (undo) or makes the next one again (redo): the bytes, the size and
// the Mod mark; the cursor and selection are the caller's to set from the step's marks. The pieces of
// the step's other side come back whole, whatever its size; the change point hears its changes again.
// False when there is no such step.
bool TravelBytes(Program& program, bool undo);

// Called by the document's primitives before they change the bytes: the change as it will be told,
// and the bytes it adds to the document's memory, which the step keeps.
void RecordChange(Program& program, const ByteChange& change, std::uint64_t added);

}  // namespace tabulon
