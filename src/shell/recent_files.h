// SPDX-License-Identifier: GPL-3.0-or-later
// File > Open Recent: the files opened or saved last, newest first, kept in the settings file.
#pragma once

#include <string>

namespace tabulon {

struct Program;

// Puts the file (made a full path) first in the list, once, and shows the list.
void RememberRecentFile(Program& program, const std::string& path);
// Gives the submenu's items the list's texts; Clear List is greyed while the list is empty.
void ShowRecentFiles(Program& program);
// Opens the file of the list at an index as Open would; a file that is gone leaves the list.
void OpenRecentCommand(Program& program, int index);
void ClearRecentFilesCommand(Program& program);

// The item text of the entry at an index: its number as the mnemonic, the path with the home folder as
// "~", its middle left out when it is long, control characters as '?', bytes that are not UTF-8 read as
// code page 1252.
std::string RecentFileLabel(int index, const std::string& path, const std::string& home);

}  // namespace tabulon
