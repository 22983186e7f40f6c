// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/block.h"

#include <algorithm>
#include <string>

#include "document/document.h"
#include "document/history.h"
#include "document/spans.h"
#include "navigation/cursor.h"
#include "navigation/edit_support.h"
#include "navigation/range_entry.h"
#include "resources/dialog_ids.h"
#include "resources/dialogs.h"
#include "state/program.h"
#include "text/codepage.h"
#include "text/format.h"
#include "values/byte_patterns.h"
#include "view/base_layout.h"
#include "view/inspector.h"

namespace tabulon {
namespace {

// The byte at an offset, 0 past the document's end.
std::uint32_t ByteOrZero(const Program& program, std::uint64_t offset) {
  return offset < program.document.size ? ByteAt(program.document, offset) : 0u;
}

class BlockFillProcedure : public RangeDialogProcedure {
 public:
  explicit BlockFillProcedure(Program& program)
      : RangeDialogProcedure(
            program, program.blockFill,
            RangeDialogKind{true, false, true, ids::range::kOffset, "Block Fill range exceeds\nthe size of the file.",
                            "Block Fill Count is negative or was\nspecified as an offset less than "
                            "the\nstarting offset.",
                            "Tabulon Block Fill"}) {}

  // The pattern built by the last accepted OK.
  Bytes pattern;

 private:
  void OnOpen(DialogHandle& dialog) override {
    dialog.SetText(ids::block_fill::kText, text::Cp1252ToUtf8(program_.fill.text));
    CheckRadioOf(dialog, ids::format::kFirst, kPatternFormatCount, program_.fill.format);
    dialog.SetText(ids::format::kDigits, program_.layout().baseName);
  }

  bool Accept(DialogHandle& dialog) override {
    FillOptions& fill = program_.fill;
    std::string typed = text::Utf8ToCp1252(dialog.GetText(ids::block_fill::kText));
    fill.format = CheckedRadioOf(dialog, ids::format::kFirst, kPatternFormatCount, fill.format);

    if (fill.format == kFormatDigits) {
      pattern = DigitTextToBytes(typed, DigitGroupsOf(program_.layout()));  // rewrites the text: no blanks, whole bytes
    } else if (fill.format == kFormatText) {
      pattern.assign(typed.begin(), typed.end());
    } else {
      pattern = ValueTextToBytes(typed, ValueFormatOf(fill.format), ValueByteOrder(program_));
    }
    fill.text = typed;

    // A pattern of no bytes would fill nothing however often it is repeated.
    if (pattern.empty()) {
      fields_.Read(dialog);
      program_.host.MessageBox("Block Fill text is empty.", "Tabulon Block Fill", kWarningOk);
      return false;
    }
    return fields_.Accept(dialog, static_cast<std::uint32_t>(pattern.size()));
  }
};

class BlockDeleteProcedure : public RangeDialogProcedure {
 public:
  explicit BlockDeleteProcedure(Program& program)
      : RangeDialogProcedure(program, program.blockDelete,
                             RangeDialogKind{false, false, true, ids::range::kOffset,
                                             "Block Delete range exceeds\nthe size of the file.",
                                             "Block Delete Count is negative or was\nspecified as an offset less "
                                             "than the\nstarting offset.",
                                             "Tabulon Block Delete"}) {}
};

}  // namespace

void BlockFillCommand(Program& program) {
  BlockFillProcedure procedure(program);
  if (RunRangeDialog(program, resources::BlockFillDialog(), procedure)) {
    const auto length = static_cast<std::uint32_t>(procedure.pattern.size());
    // A fill costs its pattern, whatever its length, and so does its undo: nothing to ask.
    if (!FillPattern(program, procedure.pattern.data(), length, program.blockFill.offset, program.blockFill.count)) {
      program.host.Beep(BeepKind::Warning);
      program.host.MessageBox("Not enough memory available!", "Tabulon Block Fill",
                              {MessageIcon::Warning, MessageButtons::Ok, true});
    }
  }
  Reposition(program, Move::To, program.view.cursorOffset);
}

void BlockDeleteCommand(Program& program) {
  if (FixedLengthRefuses(program, LengthChange::Deletion)) return;
  BlockDeleteProcedure procedure(program);
  // The deleted bytes stay in the pieces the history keeps: any length can be undone.
  if (RunRangeDialog(program, resources::BlockDeleteDialog(), procedure))
    DeleteBytes(program, program.blockDelete.offset, program.blockDelete.count);
  ClampSelection(program);
  ClampCursor(program);
}

Checksums ComputeChecksums(const Program& program, std::uint32_t start, std::uint32_t end) {
  Checksums sums;
  if (end < start) return sums;
  // Words that begin past the document's end hold only zeros and add nothing.
  const std::uint64_t stop = std::min<std::uint64_t>(end, std::uint64_t{program.document.size});
  for (std::uint64_t at = start; at <= stop; at += 4) {
    sums.sum32 += ByteOrZero(program, at) | ByteOrZero(program, at + 1) << 8 | ByteOrZero(program, at + 2) << 16 |
                  ByteOrZero(program, at + 3) << 24;
  }
  for (std::uint64_t at = start; at <= stop; at += 2)
    sums.sum16 = static_cast<std::uint16_t>(sums.sum16 + (ByteOrZero(program, at) | ByteOrZero(program, at + 1) << 8));
  for (std::uint64_t at = start; at <= stop; ++at)
    sums.sum8 = static_cast<std::uint8_t>(sums.sum8 + ByteOrZero(program, at));
  return sums;
}

void ChecksumCommand(Program& program) {
  const Checksums sums = ComputeChecksums(program, program.selection.start, program.selection.end);
  const std::string message = text::Format("32 bit Checksum = %lu\n16 bit Checksum = %u\n 8 bit Checksum = %u\n",
                                           {sums.sum32, std::uint32_t{sums.sum16}, std::uint32_t{sums.sum8}});
  program.host.MessageBox(message, "Tabulon Checksum", MessageBoxStyle{MessageIcon::None, MessageButtons::Ok, true});
}

void BooleanNotCommand(Program& program) {
  const Selection& selection = program.selection;
  Document& document = program.document;
  if (selection.start > selection.end || selection.start >= document.size) return;
  // A selection left reaching past the end (a deletion shortened the document) inverts what is there.
  const Offset last = std::min<Offset>(selection.end, document.size - 1);
  InvertBytes(program, selection.start, last - selection.start + 1);
  RepaintWindow(program);
}

}  // namespace tabulon
