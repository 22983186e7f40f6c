// SPDX-License-Identifier: GPL-3.0-or-later
// Every dialog template of the program, as data.
#pragma once

#include "platform/dialog.h"

namespace tabulon::resources {

const DialogTemplate& AboutDialog();            // "About"
const DialogTemplate& SetDisplayWidthDialog();  // "SetDisplayWidth"
const DialogTemplate& GotoDialog();             // "Goto"
const DialogTemplate& BlockFillDialog();        // "BlockFill"
const DialogTemplate& BlockDeleteDialog();      // "BlockDelete"
const DialogTemplate& HexPrintDialog();         // "HexPrint"
const DialogTemplate& SendPortDialog();         // "SendPort"
const DialogTemplate& AsciiExportDialog();      // "ASCII_Export"
const DialogTemplate& ExportExistsDialog();     // "Export_Exists"
const DialogTemplate& FindDialog();             // "Find"
const DialogTemplate& ReplaceDialog();          // "Replace"
const DialogTemplate& DifferencesDialog();      // "Differences"

}  // namespace tabulon::resources
