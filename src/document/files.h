// Moving the document between memory and disk, the file dialogs and the unsaved-changes question.
#pragma once

#include <string>

#include "platform/types.h"

namespace tabulon {

struct Program;

bool LoadDocument(Program& program, const std::string& path);
// Writes the whole document over the file at path. `caption` names the operation in a failure message.
bool WriteDocument(Program& program, const std::string& path, const std::string& caption = "Tabulon Save File");
bool WriteSelection(Program& program, const std::string& path);
bool ChooseOpenFile(Program& program, std::string& path, std::string& name);
bool ChooseSaveFile(Program& program, std::string& path, std::string& name);
// Yes, No or Cancel (MessageAnswer). Yes when the document is not modified. `shutdown` drops Cancel.
int SavePrompt(Program& program, const std::string& caption, bool shutdown);

}  // namespace tabulon
