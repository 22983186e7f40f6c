// SPDX-License-Identifier: GPL-3.0-or-later
// The File menu commands: New (508), Open (24332), Save (24333), Save As (24334) and Save Selection (507),
// with what they ask and tell: the file dialogs, the question before unsaved changes are lost, the
// progress of a save and its messages.
#pragma once

#include <string>

#include "document/safe_file.h"

namespace tabulon {

struct Program;

enum class OpenOutcome { Opened, Cancelled, Failed };
// Declined: the user did not want a file changed on disk written over. Cancelled: they stopped the
// write, which left the file as it was.
enum class SaveOutcome { Written, Failed, Declined, Cancelled };

void NewCommand(Program& program);
void OpenCommand(Program& program);
// Open with the file already chosen (a file dropped on the window, a recent file): the same question,
// load and view. Failed when the load failed (it has said why).
OpenOutcome OpenFileCommand(Program& program, const std::string& path);
void SaveCommand(Program& program);
void SaveAsCommand(Program& program);
void SaveSelectionCommand(Program& program);

// Writes the document to its own path. A file changed there by another program since the load or the
// last save is written over only after the user agrees; Declined when they do not. Written leaves the
// document unmodified and the history's saved mark where it stands. A failure is told.
SaveOutcome SaveDocument(Program& program);
// Yes, No or Cancel (MessageAnswer). Yes when the document is not modified. `shutdown` drops Cancel.
// A Yes whose save the user stopped, or declined to write over a changed file, answers Cancel (but at
// the end of the session, which cannot be cancelled).
int SavePrompt(Program& program, const std::string& caption, bool shutdown);
bool ChooseOpenFile(Program& program, std::string& path, std::string& name);
bool ChooseSaveFile(Program& program, std::string& path, std::string& name);
// What became of the old bytes a killed save of the file at path left aside, when there is something
// to say.
void TellRecovery(Program& program, const std::string& path, const Recovery& recovery, const std::string& caption);

}  // namespace tabulon
