// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/goto.h"

#include <string>

#include "navigation/cursor.h"
#include "resources/dialog_ids.h"
#include "resources/dialogs.h"
#include "state/program.h"
#include "text/format.h"

namespace tabulon {

namespace {

constexpr int kOffsetField = ids::go_to::kOffset;
constexpr int kDecimalButton = ids::go_to::kDecimal;
constexpr int kRadix = ids::go_to::kRadix;
constexpr int kAbsolute = ids::go_to::kAbsolute;

// The Decimal button comes before the radix button here.
int ButtonOf(EntryRadix radix) {
  return radix == EntryRadix::Decimal ? kDecimalButton : kRadix;
}

class GotoProcedure : public AcceptingProcedure {
 public:
  explicit GotoProcedure(Program& program) : program_(program) {}

  void OnInit(DialogHandle& dialog) override {
    const GotoOptions& options = program_.gotoOptions;
    dialog.SetText(kOffsetField, options.text);
    dialog.CheckRadio(kDecimalButton, kRadix, ButtonOf(options.baseChoice));
    CheckRadioOf(dialog, kAbsolute, 2, options.modeChoice);
    dialog.SetText(kRadix, program_.layout().radixName);
  }

 private:
  bool Accept(DialogHandle& dialog) override {
    GotoOptions& options = program_.gotoOptions;
    // Remembered before the check, so the dialog opened again shows what a refused OK held.
    options.text = dialog.GetText(kOffsetField);
    const int base = CheckedRadio(dialog, kDecimalButton, kRadix, ButtonOf(options.baseChoice));
    options.baseChoice = base == kDecimalButton ? EntryRadix::Decimal : EntryRadix::BaseRadix;
    options.modeChoice = CheckedRadioOf(dialog, kAbsolute, 2, options.modeChoice);

    text::Radix radix = options.baseChoice == EntryRadix::Decimal ? text::Radix::Decimal
                                                                  : text::RadixOfFormat(program_.layout().entryFormat);
    // Any offset of a file of any size can be typed; a relative one wraps as the document's numbers
    // do (RangeEntry's rule), and what lands outside the file is refused below.
    const bool narrow = NarrowEntry(program_.document.size);
    std::optional<Offset> read = text::ScanInteger64(options.text, radix);
    if (read) {
      options.target = WrapEntry(*read, narrow);
      if (options.modeChoice == GotoMode::Relative)
        options.target = WrapEntry(options.target + program_.view.cursorOffset, narrow);
    }
    // A text that names no number is no offset either: refused like one outside the file, rather than
    // jumping to an old target.
    if (!read || options.target >= program_.document.size) {
      program_.host.MessageBox("Goto Index is not within\nthe size of the file.", "Tabulon Goto Offset",
                               {MessageIcon::Warning, MessageButtons::Ok, true});
      return false;
    }
    return true;
  }

  Program& program_;
};

}  // namespace

void GotoCommand(Program& program) {
  GotoProcedure procedure(program);
  if (program.host.RunDialog(resources::GotoDialog(), procedure) == ids::kOk) Reposition(program, Move::Goto);
}

}  // namespace tabulon
