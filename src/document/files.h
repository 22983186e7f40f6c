// SPDX-License-Identifier: GPL-3.0-or-later
// Moving the document between memory and disk, the file dialogs and the unsaved-changes question.
#pragma once

#include <cstdint>
#include <string>

#include "document/safe_file.h"
#include "platform/long_work.h"
#include "platform/types.h"
#include "state/document_state.h"
#include "state/file_state.h"

namespace tabulon {

struct Program;

enum class SaveOutcome { Written, Failed, Declined };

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
// Whether a read found the document's file changed by another program since this was last asked.
bool DocumentChangedOnDisk(Document& document);
// Writes the whole document over the file at path. `caption` names the operation in a failure message.
bool WriteDocument(Program& program, const std::string& path, const std::string& caption = "Tabulon Save File");
// Writes the document to its own path. A file changed there by another program since the load or the
// last save is written over only after the user agrees; Declined when they do not. Written leaves the
// document unmodified and the history's saved mark where it stands.
SaveOutcome SaveDocument(Program& program);
// The document's path was just written (Save As) or has no file of ours any more (New).
void DocumentFileWritten(Program& program);
void ForgetDocumentFile(Program& program);
bool WriteSelection(Program& program, const std::string& path);
bool ChooseOpenFile(Program& program, std::string& path, std::string& name);
bool ChooseSaveFile(Program& program, std::string& path, std::string& name);
// Yes, No or Cancel (MessageAnswer). Yes when the document is not modified. `shutdown` drops Cancel.
int SavePrompt(Program& program, const std::string& caption, bool shutdown);
// What an open file is now (unknown when it cannot be asked), to tell later whether it changed.
FileIdentity IdentityOfDescriptor(int fd);

}  // namespace tabulon
