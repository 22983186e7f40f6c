// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/hex_print_dialog.h"

#include "navigation/range_entry.h"
#include "resources/dialog_ids.h"
#include "resources/dialogs.h"
#include "state/program.h"

namespace tabulon {
namespace {

// Lets the user set program.hexPrint, the range that PrintCommand and PrintToFileCommand read once
// RunHexPrintDialog returns true. The field handling is left to RangeDialogProcedure; this class
// adds only the remembered range, the dialog's flags and its message texts.
class HexPrintProcedure : public RangeDialogProcedure {
 public:
  explicit HexPrintProcedure(Program& program)
      : RangeDialogProcedure(
            program, program.hexPrint,
            RangeDialogKind{false, true, true, ids::range::kOffset, "Print range exceeds\nthe size of the file.",
                            "Print Count is negative or was\nspecified as an offset less than the\nstarting offset.",
                            "Tabulon Print"}) {}
};

}  // namespace

bool RunHexPrintDialog(Program& program) {
  HexPrintProcedure procedure(program);
  return RunRangeDialog(program, resources::HexPrintDialog(), procedure);
}

}  // namespace tabulon
