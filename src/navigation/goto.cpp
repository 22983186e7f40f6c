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
constexpr std::size_t kMaxText = 255;

class GotoProcedure : public DialogProcedure {
 public:
  explicit GotoProcedure(Program& program) : program_(program) {}

  void OnInit(DialogHandle& dialog) override {
    const GotoOptions& options = program_.gotoOptions;
    dialog.SetText(kOffsetField, options.text);
    dialog.CheckRadio(kDecimalButton, kRadix, ButtonOf(options.baseChoice));
    CheckRadioOf(dialog, kAbsolute, 2, options.modeChoice);
    dialog.SetText(kRadix, program_.layout().radixName);
  }

  void OnCommand(DialogHandle& dialog, int id) override {
    if (id == ids::kOk) {
      Accept(dialog);
    } else if (id == ids::kCancel) {
      program_.dialogResult = ids::kCancel;
      dialog.End(ids::kCancel);
    }
  }

 private:
  void Accept(DialogHandle& dialog) {
    GotoOptions& options = program_.gotoOptions;
    // Remembered before the check, so the dialog opened again shows what a refused OK held.
    options.text = dialog.GetText(kOffsetField).substr(0, kMaxText);
    const int base = CheckedRadio(dialog, kDecimalButton, kRadix, ButtonOf(options.baseChoice));
    options.baseChoice = base == kDecimalButton ? EntryRadix::Decimal : EntryRadix::BaseRadix;
    options.modeChoice = CheckedRadioOf(dialog, kAbsolute, 2, options.modeChoice);

    text::Radix radix = options.baseChoice == EntryRadix::Decimal ? text::Radix::Decimal
                                                                  : text::RadixOfFormat(program_.layout().entryFormat);
    std::optional<std::uint32_t> read = text::ScanInteger(options.text, radix);
    if (read) {
      options.target = *read;
      if (options.modeChoice == GotoMode::Relative) options.target += program_.view.cursorOffset;
    }
    // A text that names no number is no offset either: refused like one outside the file, rather than
    // jumping to an old target.
    if (!read || options.target >= program_.document.size) {
      program_.host.MessageBox("Goto Index is not within\nthe size of the file.", "Tabulon Goto Offset",
                               {MessageIcon::Warning, MessageButtons::Ok, true});
      return;
    }
    program_.dialogResult = 1;
    dialog.End(ids::kOk);
  }

  Program& program_;
};

}  // namespace

void GotoCommand(Program& program) {
  GotoProcedure procedure(program);
  program.dialogResult = 2;
  program.host.RunDialog(resources::GotoDialog(), procedure);
  if (program.dialogResult == 1) Reposition(program, Move::Goto);
}

}  // namespace tabulon
