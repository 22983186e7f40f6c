// SPDX-License-Identifier: GPL-3.0-or-later
// Command 301, "Export binary to ASCII...": typed values of the document as a column of a text file,
// new, replaced, appended below, or merged side by side with the file's lines.
#pragma once

#include <cstdint>
#include <string>

#include "platform/long_work.h"
#include "state/document_state.h"
#include "state/pattern_format.h"

namespace tabulon {

struct Program;

enum ExportMode : int { kExportReplace = 101, kExportAppendBelow = 102, kExportSideBySide = 103 };

// The ASCII_Export dialog over program.asciiExport and program.exportOptions; true after an accepted OK.
bool RunAsciiExportDialog(Program& program);
// The Export_Exists question: the ExportMode chosen, or ids::kCancel.
int RunExportExistsDialog(Program& program);

// Appends the text of the value of the chosen format (one of the eight value formats) at pos; bytes past the end
// read as 0.
void AppendExportValueText(const Program& program, Offset pos, PatternFormat format, std::string& out);

// Writes the export into the file by the mode, as long work with the progress box and Cancel.
void WriteExport(Program& program, const std::string& path, int mode);
// The same, telling `progress` the values written after each piece of text; it stops, leaving the file
// as it was, when `progress` says so. False then, or when it failed (and said so).
bool WriteExport(Program& program, const std::string& path, int mode, const ProgressHook& progress);

void ExportCommand(Program& program);

}  // namespace tabulon
