// SPDX-License-Identifier: GPL-3.0-or-later
// The edited file in memory: its bytes as pieces, its name and its flags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/checks.h"
#include "state/hit_list.h"

namespace tabulon {

// A position in, or a count of bytes of, the document: 64 bits, so that a file of any size has one.
using Offset = std::uint64_t;

// A stretch of the document's bytes: `count` bytes from `at`.
struct ByteRange {
  Offset at = 0;
  Offset count = 0;
  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// What the document's own memory (the added bytes, a pattern's tile) is allocated with: malloc, or in a
// test one that fails, to reach the out-of-memory paths.
struct ByteMemory {
  static inline void* (*allocate)(std::size_t) = std::malloc;
};

// The document's pieces and what they read (document/pieces.h): a persistent tree whose nodes never
// change once made, so that a state of the bytes is kept by keeping its root.
struct PieceNode;
using PieceTree = std::shared_ptr<const PieceNode>;
struct ByteStore;

// A replace run as one change: at each hit in turn, the pattern's bytes there gave way to the
// replacement. A hit is an offset of the document as the hits before it had left it (where the cursor
// showed it): rising in a forward run, falling in a backward one, each window inside the document of
// its moment; every hit removed pattern.size() bytes and put the replacement in. (The history keeps
// the pieces from before the run, so the bytes the hits removed need no record here.)
struct ReplaceRun {
  HitList hits;
  std::vector<std::uint8_t> pattern;
  std::vector<std::uint8_t> replacement;
  bool backward = false;
};

// One change of the document's bytes: at `offset`, `removed` bytes gave way to `inserted` new ones,
// which stand at offset .. offset + inserted - 1 once the change is made. A write in place has
// removed == inserted. A replace run is told once, as the span from its lowest hit that it changed,
// with `run` naming its hits; every other change has no run.
struct ByteChange {
  Offset offset = 0;
  Offset removed = 0;
  Offset inserted = 0;
  const ReplaceRun* run = nullptr;
  friend bool operator==(const ByteChange&, const ByteChange&) = default;
};

// Whether the document's length may change: Inserting (the settings file's 1) lets bytes be inserted
// and deleted; FixedLength (0) is the FIXED of the status line.
enum class InsertMode { FixedLength, Inserting };

struct Document {
  PieceTree pieces;  // the bytes, offsets 0..size-1, read through document/spans.h
  std::shared_ptr<ByteStore> store;
  Offset size = 0;
  // Unique in the process to each state of `pieces`, so that a reader's memory of where it read last
  // is never taken for another state's.
  std::uint64_t stamp = 0;
  std::string path;  // the file Save writes
  std::string name;  // its file name without directory
  bool modified = false;
  InsertMode insertMode = InsertMode::FixedLength;
  // Told of every change the primitives below make, right after it is made; changes of nothing are
  // not told. Loading or making a new document replaces the pieces and is not a change of bytes.
  std::function<void(const ByteChange&)> onChange;
  // Grows with every change of the bytes and every load or new document, so that a view computed from
  // the bytes can tell it is out of date.
  std::uint64_t revision = 0;
  // The ranges written in place since the last load or save of the document's file, sorted and
  // apart; none once the size changed or when there is no file. What a save may write in place.
  std::optional<std::vector<ByteRange>> overwritten;
};

}  // namespace tabulon
