// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a file as the document, as the File commands and the start do it: a read that takes long
// shows its progress and can be cancelled, and every failure is told.
#pragma once

#include <string>

namespace tabulon {

struct Program;

// False, with the document as it was, when the file could not be loaded or the user cancelled.
bool LoadDocument(Program& program, const std::string& path);
// Tells once, after the command that found it, that a read found the document's file changed by
// another program.
void TellChangedOnDisk(Program& program);

}  // namespace tabulon
