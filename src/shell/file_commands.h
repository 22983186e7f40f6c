// SPDX-License-Identifier: GPL-3.0-or-later
// The File menu commands: New (508), Open (24332), Save (24333), Save As (24334) and Save Selection (507).
#pragma once

#include <string>

namespace tabulon {

struct Program;

enum class OpenOutcome { Opened, Cancelled, Failed };

void NewCommand(Program& program);
void OpenCommand(Program& program);
// Open with the file already chosen (a file dropped on the window, a recent file): the same question,
// load and view. Failed when the load failed (it has said why).
OpenOutcome OpenFileCommand(Program& program, const std::string& path);
void SaveCommand(Program& program);
void SaveAsCommand(Program& program);
void SaveSelectionCommand(Program& program);

}  // namespace tabulon
