// The File menu commands: New (508), Open (24332), Save (24333), Save As (24334) and Save Selection (507).
#pragma once

#include <string>

namespace tabulon {

struct Program;

void NewCommand(Program& program);
void OpenCommand(Program& program);
// Open with the file already chosen (a file dropped on the window): the same question, load and view.
void OpenFileCommand(Program& program, const std::string& path);
void SaveCommand(Program& program);
void SaveAsCommand(Program& program);
void SaveSelectionCommand(Program& program);

}  // namespace tabulon
