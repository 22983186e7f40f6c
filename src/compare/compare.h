// SPDX-License-Identifier: GPL-3.0-or-later
// Comparing the document, edits included, with a second file byte by byte: the runs of differing
// bytes, kept true through edits, the moves to the next and previous run, and the list of runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "state/compare_state.h"

namespace tabulon {

struct Program;

// Appends the runs of bytes where a[0..count) and b[0..count) differ, their offsets counted from
// `base`; a run that starts where the last one of `runs` ends is joined to it.
void AppendDifferences(const std::uint8_t* a, const std::uint8_t* b, std::size_t count, std::uint64_t base,
                       std::vector<DiffRun>& runs);
// The runs from `from` to `to` - 1 give way to `fresh` (sorted, within that range); runs that touch
// across its ends are joined.
void SpliceRuns(std::vector<DiffRun>& runs, std::uint64_t from, std::uint64_t to, const std::vector<DiffRun>& fresh);
std::uint64_t DifferingBytes(const CompareState& compare);

// Starts comparing the document with the file at path (ending a compare under way). False, after
// telling the user, when the file cannot be read.
bool StartCompare(Program& program, const std::string& path, const std::string& name);
// Ends the compare, if there is one, and draws the window without its marks.
void EndCompare(Program& program);
// Compares again what changed and was not compared inside the edit (a long change), with the progress
// box. Run after each command and typed character.
void SettleCompare(Program& program);

void CompareWithCommand(Program& program);
void CompareOffCommand(Program& program);
void NextDifferenceCommand(Program& program);
void PreviousDifferenceCommand(Program& program);
void DifferencesCommand(Program& program);

}  // namespace tabulon
