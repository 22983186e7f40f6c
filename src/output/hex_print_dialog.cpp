#include "output/hex_print_dialog.h"

#include "navigation/range_entry.h"
#include "resources/dialogs.h"
#include "shell/program.h"

namespace tabulon {
namespace {

class HexPrintProcedure : public DialogProcedure {
 public:
  explicit HexPrintProcedure(Program& program)
      : program_(program),
        fields_(
            program, program.hexPrint,
            RangeDialogKind{false, true, true, 103, "Print range exceeds\nthe size of the file.",
                            "Print Count is negative or was\nspecified as an offset less than the\nstarting offset.",
                            "Tabulon Print"}) {}

  void OnInit(DialogHandle& dialog) override { fields_.Open(dialog); }

  void OnCommand(DialogHandle& dialog, int id) override {
    if (id == 1) {
      if (!fields_.Accept(dialog)) return;
      program_.dialogResult = 1;
      dialog.End(1);
    } else if (id == 2) {
      program_.dialogResult = 2;
      dialog.End(2);
    } else {
      fields_.OnCommand(dialog, id);
    }
  }

 private:
  Program& program_;
  RangeFields fields_;
};

}  // namespace

bool RunHexPrintDialog(Program& program) {
  HexPrintProcedure procedure(program);
  program.dialogResult = 2;  // a dialog the host closes without a command counts as cancelled
  program.host.RunDialog(resources::HexPrintDialog(), procedure);
  return program.dialogResult == 1;
}

}  // namespace tabulon
