// SPDX-License-Identifier: GPL-3.0-or-later
// The edited file, held whole in one contiguous block, and the primitives that change its bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "state/document_state.h"

namespace tabulon {

struct Program;

// The primitives are the only code that changes the document's bytes; they keep ViewState::lineCount
// in step with the size, mark the document changed (Document::modified) and all report through
// Document::onChange. A primitive that changes nothing marks nothing; while undo or redo replays a
// step the history sets the mark. None of them checks the Insert Mode flag, redraws or moves the
// cursor. A range each is given must lie within the document: the sanitizer and fuzz builds stop at
// a call outside it (TABULON_ASSERT).

// A kilobyte of zeros in place of the document, which is not a change of its bytes.
bool NewDocument(Program& program);

// The block grows in whole units, and always to the next multiple strictly above the size it must
// hold, so that the bytes loaded or made have room left to grow in. A capacity beyond 32 bits is
// refused by its caller.
inline constexpr std::uint32_t kBlockUnit = 1024;
constexpr std::uint64_t CapacityFor(std::uint64_t size) {
  return (size / kBlockUnit + 1) * kBlockUnit;
}
// Grows the block to CapacityFor(required) when it holds fewer bytes; false, with nothing changed,
// when it cannot.
bool EnsureCapacity(Program& program, std::uint32_t required);
// Overwrites bytes in place; the range must lie within the document.
void WriteBytes(Program& program, std::uint32_t at, std::span<const std::uint8_t> bytes);
// False, with nothing changed, when the block cannot grow.
bool InsertBytes(Program& program, std::uint32_t at, std::uint32_t count, const std::uint8_t* source);
void DeleteBytes(Program& program, std::uint32_t at, std::uint32_t count);
// The `removed` bytes at `at` give way to `bytes` in one step. False, with nothing changed, when
// the block cannot grow to the new size.
bool ReplaceBytes(Program& program, std::uint32_t at, std::uint32_t removed, std::span<const std::uint8_t> bytes);
// Every bit of count bytes from `at` flipped; the range must lie within the document.
void InvertBytes(Program& program, std::uint32_t at, std::uint32_t count);
// `repeat` copies of the pattern from `at`; the range must lie within the document.
void FillPattern(Program& program, const std::uint8_t* pattern, std::uint32_t length, std::uint32_t at,
                 std::uint32_t repeat);
// Makes the whole run in one pass over the document: in place when the replacement is not longer than
// the pattern, else into one new block of the final size (its capacity CapacityFor the new size, never
// below the old one). False, with nothing changed, when that block cannot be had or the hits do
// not describe a run over this document.
bool ReplaceHits(Program& program, const ReplaceRun& run);

// One replacement within a rebuild: at `at`, `removed` bytes give way to `inserted` bytes from `bytes`.
struct ByteEdit {
  std::uint32_t at = 0;
  std::uint32_t removed = 0;
  const std::uint8_t* bytes = nullptr;  // not within the document
  std::uint32_t inserted = 0;
};
// Makes many replacements in one pass over the bytes, told as one change that spans them all. The
// edits stand in the document's current offsets, sorted and apart. False, with nothing changed, when
// the block cannot grow to the new size.
bool RebuildBytes(Program& program, std::span<const ByteEdit> edits);

// The save side. The ranges whose bytes may differ from the document's file as last loaded or saved,
// sorted and apart, when since then only writes in place were made (the size unchanged, every other
// byte still the file's own at its own offset); none otherwise, or when the document has no file.
std::optional<std::vector<ByteRange>> OverwrittenRanges(const Document& document);
// Called before those ranges of the file are written over in place: whatever still reads the file
// there (the document or its undo history) is given those bytes in memory first, so that an undo still
// gives the exact old bytes.
void KeepOldFileBytes(Document& document, std::span<const ByteRange> ranges);
// After a save wrote the document's exact bytes to the file open at fd (in place or renamed over it):
// the document reads that file from now on; the undo history keeps what it reads. fd stays the caller's.
void ReadFromSavedFile(Document& document, int fd);

}  // namespace tabulon
