// SPDX-License-Identifier: GPL-3.0-or-later
// The offset and count entry shared by the range dialogs (HexPrint, SendPort, BlockDelete, BlockFill,
// ASCII_Export): how the two fields are shown and read, the "@" end form, "Entire File", the checks and
// their messages, and what each dialog remembers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/dialog.h"
#include "resources/dialog_ids.h"
#include "state/range_state.h"

namespace tabulon {

struct Program;

struct RangeDialogKind {
  bool unitCount = false;                   // the count is in units (ASCII_Export, BlockFill), else in bytes
  bool entireFileBox = false;               // HexPrint and SendPort
  bool fromSelection = true;                // the opening takes a selection as the range (not SendPort)
  int offsetFieldId = ids::range::kOffset;  // ids::ascii_export::kOffset in ASCII_Export
  std::string rangeMessage;                 // "Print range exceeds\nthe size of the file."
  std::string countMessage;
  std::string caption;  // "Tabulon Print"
};

// The range part of one open dialog. A dialog procedure calls Open from its opening, OnCommand for
// every command it gets (it handles the "Entire File" click), and Accept on OK.
class RangeFields {
 public:
  RangeFields(Program& program, RangeEntry& entry, RangeDialogKind kind);

  void Open(DialogHandle& dialog);
  void OnCommand(DialogHandle& dialog, int id);
  // Reads both fields (and the box) into the entry, applies the end form with this unit, runs the
  // checks. False, after the message, when a check fails; the dialog then stays open. The owning
  // dialog procedure ends the dialog.
  bool Accept(DialogHandle& dialog, Offset unit = 1);
  // Only reads and stores the fields, as Accept does before its checks: for a dialog that refuses its OK
  // for a reason of its own, so that what was typed is still remembered.
  void Read(DialogHandle& dialog, Offset unit = 1);

 private:
  void EnableFields(DialogHandle& dialog, bool enabled) const;
  Offset UnitSize(Offset unit) const;

  Program& program_;
  RangeEntry& entry_;
  RangeDialogKind kind_;
};

// The procedure of a range dialog: its range fields, an OK that accepts them and Cancel, each ending the
// dialog with its id. A dialog with controls of its own shows them in OnOpen and reads them in Accept.
class RangeDialogProcedure : public AcceptingProcedure {
 public:
  RangeDialogProcedure(Program& program, RangeEntry& entry, RangeDialogKind kind)
      : program_(program), fields_(program, entry, std::move(kind)) {}
  void OnInit(DialogHandle& dialog) final;

 protected:
  virtual void OnOpen(DialogHandle&) {}
  // Reads the dialog's own controls and accepts the range; false keeps the dialog open.
  bool Accept(DialogHandle& dialog) override { return fields_.Accept(dialog); }
  void OnControl(DialogHandle& dialog, int id) final { fields_.OnCommand(dialog, id); }

  Program& program_;
  RangeFields fields_;
};

// Runs a range dialog; true when it ended with an accepted OK.
bool RunRangeDialog(Program& program, const DialogTemplate& dialog, RangeDialogProcedure& procedure);

// Shows a number as a range field shows it: the entry format of the base for the radix button,
// unsigned decimal otherwise.
std::string ShowRangeNumber(const Program& program, Offset value, bool radix);
// Reads a range field's text back in the same radix (signed decimal for Decimal, a negative number taken
// modulo 2^64). `value` is left as it was when the text holds no digit at its start.
void ReadRangeNumber(const Program& program, std::string_view text, bool radix, Offset& value);

}  // namespace tabulon
