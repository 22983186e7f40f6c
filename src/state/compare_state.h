// SPDX-License-Identifier: GPL-3.0-or-later
// The compare of the document with a second file: where the file is, what it was when last read, and
// the runs of differing bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "state/document_state.h"
#include "state/file_state.h"

namespace tabulon {

// Bytes offset .. offset + length - 1 differ; a run is never empty, and runs neither touch nor overlap.
struct DiffRun {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  std::uint64_t end() const { return offset + length; }
  friend bool operator==(const DiffRun&, const DiffRun&) = default;
};

struct CompareState {
  bool active = false;
  std::string path;   // the second file
  std::string name;   // its file name without directory
  FileIdentity file;  // what stood at the path when it was last read
  // Sorted by offset. Over the common length they name the bytes that differ; past it, the rest of the
  // longer side is one run (joined to a run that reaches it).
  std::vector<DiffRun> runs;
  // The bytes not compared since they changed, dirtyBegin .. dirtyEnd - 1 (none when equal): their runs
  // are stale until the compare settles.
  std::uint64_t dirtyBegin = 0;
  std::uint64_t dirtyEnd = 0;
  // A settle is under way (its progress box lets the window run commands meanwhile).
  bool settling = false;
  // Counts starts and ends, so that a settle that let commands run knows whether its compare survived.
  std::uint64_t generation = 0;
  // A change of at most this many bytes is compared again at once, inside the edit; a longer one after
  // the command, with the progress box. Tests make it small to reach the progress box.
  std::uint64_t quietLimit = std::uint64_t{256} << 20;
  // The document's change hook as it was before the compare started; the compare's own calls it first.
  std::function<void(const ByteChange&)> priorHook;

  bool Dirty() const { return dirtyBegin < dirtyEnd; }
  // The index of the run holding the offset, if one does.
  std::optional<std::size_t> RunAt(std::uint64_t offset) const {
    auto it = std::upper_bound(runs.begin(), runs.end(), offset,
                               [](std::uint64_t at, const DiffRun& run) { return at < run.offset; });
    if (it == runs.begin()) return std::nullopt;
    --it;
    if (offset >= it->end()) return std::nullopt;
    return static_cast<std::size_t>(it - runs.begin());
  }
  bool Differs(std::uint64_t offset) const { return active && RunAt(offset).has_value(); }
};

}  // namespace tabulon
