// SPDX-License-Identifier: GPL-3.0-or-later
// The edited file, held as pieces (document/pieces.h), and the primitives that change its bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/long_work.h"
#include "state/document_state.h"

namespace tabulon {

struct Program;

// The primitives are the only code that changes the document's bytes; they keep ViewState::lineCount
// in step with the size, mark the document changed (Document::modified) and all report through
// Document::onChange. A primitive that changes nothing marks nothing; while undo or redo replays a
// step the history sets the mark. None of them checks the Insert Mode flag, redraws or moves the
// cursor. A range each is given must lie within the document: the sanitizer and fuzz builds stop at
// a call outside it (TABULON_ASSERT).

// A kilobyte of zeros in place of the document, which is not a change of its bytes; false, with
// nothing changed, when the memory cannot be had.
bool NewDocument(Program& program);
// The document becomes a copy of these bytes in memory, as a load leaves it (for a program built
// without a file: the benchmarks); false when the memory cannot be had.
bool HoldBytes(Program& program, std::span<const std::uint8_t> bytes);
// ViewState::lineCount from the document's size.
void UpdateLineCount(Program& program);
// The document's bytes become these pieces (not a change of its bytes: the load and the history).
void SetPieces(Document& document, PieceTree pieces);

// The primitives that add bytes (WriteBytes, InsertBytes, ReplaceBytes, FillPattern, ReplaceHits,
// RebuildBytes) return false, with nothing changed, when the memory for them cannot be had.
// Overwrites bytes in place; the range must lie within the document.
bool WriteBytes(Program& program, Offset at, std::span<const std::uint8_t> bytes);
bool InsertBytes(Program& program, Offset at, Offset count, const std::uint8_t* source);
void DeleteBytes(Program& program, Offset at, Offset count);
// The `removed` bytes at `at` give way to `bytes` in one step.
bool ReplaceBytes(Program& program, Offset at, Offset removed, std::span<const std::uint8_t> bytes);
// Every bit of count bytes from `at` flipped; the range must lie within the document.
void InvertBytes(Program& program, Offset at, Offset count);
// `repeat` copies of the pattern from `at`, costing the pattern whatever the length; the range must lie
// within the document.
bool FillPattern(Program& program, const std::uint8_t* pattern, std::uint32_t length, Offset at, Offset repeat);
// Makes the whole run at once: the stretch it changed written once into the added bytes (the long
// stretches between its hits kept as they were, a long row of replacements end to end a piece over the
// replacement repeated). False, with nothing changed, when the memory cannot be had, the hits do not
// describe a run over this document, or `progress` (told the hits made so far) said stop.
bool ReplaceHits(Program& program, const ReplaceRun& run, const ProgressHook& progress = {});

// One replacement within a rebuild: at `at`, `removed` bytes give way to `inserted` bytes from `bytes`.
struct ByteEdit {
  Offset at = 0;
  Offset removed = 0;
  const std::uint8_t* bytes = nullptr;
  Offset inserted = 0;
};
// Makes many replacements at once, told as one change that spans them all. The edits stand in the
// document's current offsets, sorted and apart.
bool RebuildBytes(Program& program, std::span<const ByteEdit> edits);
// Adds [at, at+count) to sorted, apart ranges, joining those it meets or touches.
void AddOverwritten(std::vector<ByteRange>& ranges, Offset at, Offset count);

// The save side. The ranges whose bytes may differ from the document's file as last loaded or saved,
// sorted and apart, when since then only writes in place were made (the size unchanged, every other
// byte still the file's own at its own offset); none otherwise, or when the document has no file.
std::optional<std::vector<ByteRange>> OverwrittenRanges(const Document& document);
// Called before those ranges of the file are written over in place: whatever still reads the file
// there (the document or its undo history) is given those bytes first (in memory, or in a temporary
// file beyond 64 MiB), so that an undo still gives the exact old bytes. False, with errno, when they
// could not be kept: then the write must not go on.
bool KeepOldFileBytes(Document& document, std::span<const ByteRange> ranges);
class FileSource;
// While it lives, a save of the program's own writes the file at `path`: where the document or its
// history reads that file, the changes of its size and time that reads meet are the save's, not
// another program's; after `Written()` the file as it then stands is what they expect.
class OwnWriteOfFile {
 public:
  OwnWriteOfFile(Document& document, const std::string& path);
  ~OwnWriteOfFile();
  void Written() { written_ = true; }
  OwnWriteOfFile(const OwnWriteOfFile&) = delete;
  OwnWriteOfFile& operator=(const OwnWriteOfFile&) = delete;

 private:
  std::vector<std::shared_ptr<FileSource>> files_;
  bool written_ = false;
};
// After a save wrote the document's exact bytes to the file open at fd (in place or renamed over it):
// the document reads that file from now on; the undo history keeps what it reads. fd stays the caller's.
void ReadFromSavedFile(Document& document, int fd);
// The same for a file written at `path`, which the document's path is about to become.
void ReadFromSavedFile(Document& document, int fd, const std::string& path);

}  // namespace tabulon
