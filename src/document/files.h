// SPDX-License-Identifier: GPL-3.0-or-later
// Moving the document between memory and disk. Nothing here asks or shows anything: each call says
// what happened, and the File commands (shell/file_commands) tell the user.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "document/safe_file.h"
#include "platform/long_work.h"
#include "platform/types.h"
#include "state/document_state.h"
#include "state/file_state.h"

namespace tabulon {

struct Program;

// What a load came to; the command above tells the user (document/ shows nothing).
struct LoadResult {
  enum Kind { Loaded, OpenFailed, ReadFailed, NoMemory, Cancelled } kind = OpenFailed;
  int error = 0;      // the system's reason, 0 when it has none
  Recovery recovery;  // what became of the bytes a killed save left aside
};
// The file at path as the document: a plain file with a size is read on demand, anything else (a pipe,
// a device, a file of /proc) is read whole, `progress` told between its slices. Anything but Loaded
// leaves the document as it was.
LoadResult ReadDocumentFile(Program& program, const std::string& path, const ProgressHook& progress);
// The same read of a file already open at fd, which it takes (closed, or kept by the document that
// reads it on demand), whatever kind of file it is: the caller has judged that. `path` is where it
// was found, watched for another file taking its place; empty for one known by no path (standard
// input). Nothing of a killed save is put back.
LoadResult ReadOpenFile(Program& program, int fd, const std::string& path, const ProgressHook& progress);
// Whether a read found the document's file changed by another program since this was last asked.
bool DocumentChangedOnDisk(Document& document);

using SaveProgress = WriteProgress;

// What a write of the document's bytes did.
struct SaveResult {
  bool written = false;
  WriteFailure failure;  // when not written: where and why (Cancelled when the user gave it up)
  Recovery recovery;     // what it did about the copy of old bytes a killed save had left
  bool inPlace = false;  // only the changed ranges were written, over the file itself
  explicit operator bool() const { return written; }
};

// Writes the whole document over the file at path: only the changed ranges in place when the path is
// the document's own unchanged file and only bytes were written over since it was loaded or saved,
// else every byte into a new file put in place of the old one. After it the document reads the
// written file. Nothing of the document changes when it fails.
SaveResult WriteDocument(Program& program, const std::string& path, const SaveProgress& progress = {});
// The selected bytes (selection start to end, cut at the document's end) over the file at path.
SaveResult WriteSelection(Program& program, const std::string& path, const SaveProgress& progress = {});
// Whether the document's own file was changed by another program since it was loaded or last saved
// (false when it is gone or is no plain file: the write itself finds that).
bool DocumentFileChanged(const Program& program);
// After a write of the document to its own path: it now holds what its file holds.
void DocumentSaved(Program& program);
// The document's path was just written (Save As, `written` when that succeeded) or has no file of ours
// any more (New).
void DocumentFileWritten(Program& program, bool written);
void ForgetDocumentFile(Program& program);
// What an open file is now (unknown when it cannot be asked), to tell later whether it changed.
FileIdentity IdentityOfDescriptor(int fd);

}  // namespace tabulon
